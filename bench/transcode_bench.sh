#!/usr/bin/env bash
# Transcoding speed and memory of kelvora-cli against reference tools doing the
# same work, measured in the same run. Prints medians and the ratio
# kelvora / reference for each case (lower is better).
#   bench/transcode_bench.sh [RUNS]      (default 5 runs per command)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
command -v /usr/bin/time >/dev/null || apt-get install -y -qq time >/dev/null
. bench/common.sh
bench_build build
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

effects_off_ini "$work/kelv.ini"

echo "making inputs..."
sox -n -r 44100 -c 2 -b 16 "$work/in10.flac" synth 600 pinknoise sine 220-880 vol 0.4
sox -n -r 48000 -c 2 -b 16 "$work/in48.wav" synth 600 pinknoise sine 220-880 vol 0.4

report() { # name kelvora reference target
  printf '%-38s kelvora %7.3fs  reference %7.3fs  ratio %5.2f  (target <= %s)\n' \
    "$1" "$2" "$3" "$(echo "$2 / $3" | bc -l)" "$4"
}

out=$work/out
mkdir -p "$out"

k=$(median_time "$cli" convert --to wav --out "$out" --settings "$work/kelv.ini" "$work/in10.flac")
r=$(median_time ffmpeg -v error -y -i "$work/in10.flac" "$out/ref.wav")
report "(a) 10 min FLAC -> WAV vs ffmpeg" "$k" "$r" 1.2

k=$(median_time "$cli" convert --to mp3 --out "$out" --settings "$work/kelv.ini" "$work/in10.flac")
r=$(median_time bash -c "flac -s -dc '$work/in10.flac' | lame --silent --preset standard -m f - '$out/ref.mp3'")
report "(b) 10 min FLAC -> MP3 vs flac|lame" "$k" "$r" 1.05

# FLAC -> FLAC with the check of the output (a full decode) included, on
# every core and on one.
k=$(median_time "$cli" convert --to flac --out "$out" --settings "$work/kelv.ini" "$work/in10.flac")
r=$(median_time bash -c "flac -s -dc '$work/in10.flac' | flac -s -f -o '$out/ref.flac' -")
report "(g) 10 min FLAC -> FLAC vs flac|flac" "$k" "$r" 1.0
one=$(python3 -c 'import os; print(min(os.sched_getaffinity(0)))')
k=$(median_time taskset -c "$one" "$cli" convert --to flac --out "$out" --settings "$work/kelv.ini" "$work/in10.flac")
r=$(median_time taskset -c "$one" bash -c "flac -s -dc '$work/in10.flac' | flac -s -f -o '$out/ref.flac' -")
report "(g) the same on one core" "$k" "$r" 1.0

cat > "$work/resample.ini" <<'INI'
[dsp]
normalize=0
[wave]
sample=5
INI
k=$(median_time "$cli" convert --to wav --out "$out" --settings "$work/resample.ini" "$work/in48.wav")
r=$(median_time sox "$work/in48.wav" -r 44100 "$out/ref48.wav")
report "(c) 48 kHz -> 44.1 kHz WAV vs sox" "$k" "$r" 1.5
r=$(median_time ffmpeg -v error -y -i "$work/in48.wav" -af aresample=resampler=soxr -ar 44100 "$out/ref48.wav")
report "(c) 48 kHz -> 44.1 kHz WAV vs ffmpeg soxr" "$k" "$r" 1.0

# 96 kHz/24-bit: kept at 24 bits, and resampled to 44.1 kHz/16 bits (soxr's
# 20-bit quality on both sides: ffmpeg's default precision is SOXR_HQ).
sox -n -r 96000 -c 2 -b 24 "$work/in96.wav" synth 300 pinknoise sine 220-880 vol 0.4
printf '[wave]\nsample=7\nbit=2\n' | cat "$work/kelv.ini" - > "$work/hi.ini"
printf '[wave]\nsample=5\nbit=1\n' | cat "$work/kelv.ini" - > "$work/cd.ini"
k=$(median_time "$cli" convert --to wav --out "$out" --settings "$work/hi.ini" "$work/in96.wav")
r=$(median_time ffmpeg -v error -y -i "$work/in96.wav" -c:a pcm_s24le "$out/ref96.wav")
report "(e) 96 kHz/24-bit WAV -> WAV vs ffmpeg" "$k" "$r" 1.0
k=$(median_time "$cli" convert --to wav --out "$out" --settings "$work/cd.ini" "$work/in96.wav")
r=$(median_time ffmpeg -v error -y -i "$work/in96.wav" -af aresample=resampler=soxr -ar 44100 -c:a pcm_s16le \
  "$out/ref96.wav")
report "(f) 96/24 -> 44.1 kHz/16 vs ffmpeg soxr" "$k" "$r" 1.0

echo "making a 60-minute input..."
sox "$work/in10.flac" "$work/in10.flac" "$work/in10.flac" "$work/in10.flac" "$work/in10.flac" "$work/in10.flac" "$work/in60.flac"
peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1; }
m10=$(peak "$cli" convert --to wav --out "$out" --settings "$work/kelv.ini" "$work/in10.flac")
m60=$(peak "$cli" convert --to wav --out "$out" --settings "$work/kelv.ini" "$work/in60.flac")
printf '%-38s 10 min %6d KiB  60 min %6d KiB  ratio %5.2f  (target within 10%%)\n' \
  "(d) peak memory FLAC -> WAV" "$m10" "$m60" "$(echo "$m60 / $m10" | bc -l)"
