#!/usr/bin/env bash
# Where a run spends more than the work needs, against references doing the
# same work in the same run (medians of RUNS interleaved runs, wall and CPU,
# ratio = kelvora / reference, lower is better; every run starts with the
# disk written, so that neither pays for what the other left in the cache):
#  - the probe of 2,000 files of nine kinds (WAV, FLAC, MP3, Ogg Vorbis,
#    AAC/MP4, WMA, WavPack, AC-3, and Musepack SV8 of 10, 60 and 240 s whose
#    lengths come from the stream header) on one core, against mutagen
#    reading the same files in one python3 process;
#  - a 10-minute FLAC -> FLAC with the check of the output (STREAMINFO's MD5
#    against the samples sent, every frame's header and CRCs walked, no
#    decode) against `flac -dc | flac` without a check, and the same
#    conversion with the check off;
#  - the same source to WavPack (its check: every block's own checksum
#    against the same sums of the samples sent, no MD5, no decode) against
#    `flac -dc | wavpack`, with the check on and off,
#    and to APE (decoded whole: APE keeps no MD5 of its samples) with its
#    check on and off against `flac -dc | mac`;
#  - a 10-minute FLAC -> WAV alone (the flush to disk before the rename is
#    paid once) and batches of ten 3-minute FLAC -> WAV (each file goes to
#    disk while it is written) against ffmpeg writing the same files, one
#    after another and all at once. ffmpeg promises nothing after a power cut
#    (it leaves its files in the cache, to be written later); a Kelvora file
#    is on disk before it has its name, so the batch is measured against
#    ffmpeg with an fsync of each of its files too, and that promise's cost
#    is printed;
#  - one small WAV -> FLAC (start-up: no sound font, no synthesizer threads)
#    against `flac` alone, twenty times each (one is below the resolution of
#    the CPU times).
# A command that fails ends the script: a failing reference measures nothing.
#   bench/speed_bench.sh [RUNS]      (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
. bench/common.sh
bench_build build
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
one=$(python3 -c 'import os; print(min(os.sched_getaffinity(0)))')

# "wall cpu" seconds of one run (CPU: user + system of the whole process
# tree), after the disk has written what the runs before left in the cache.
# A failed run leaves $work/failed with its messages.
measure() {
  sync
  if ! /usr/bin/time -f '%e %U %S' -o "$work/time" "$@" >/dev/null 2>"$work/err"; then
    { echo "failed: $*"; cat "$work/err"; } >> "$work/failed"
  fi
  awk 'END {print $1, $2 + $3}' "$work/time"
}
# Interleaves the two commands (split by a lone --) $runs times and prints
# the medians "kwall kcpu rwall rcpu".
pair() {
  local k=() r=() kw=() kc=() rw=() rc=() seen=0 a w c
  for a in "$@"; do
    if [ "$a" = "--" ]; then seen=1; elif [ $seen = 0 ]; then k+=("$a"); else r+=("$a"); fi
  done
  for _ in $(seq "$runs"); do
    read -r w c < <(measure "${k[@]}"); kw+=("$w"); kc+=("$c")
    read -r w c < <(measure "${r[@]}"); rw+=("$w"); rc+=("$c")
  done
  echo "$(median "${kw[@]}") $(median "${kc[@]}") $(median "${rw[@]}") $(median "${rc[@]}")"
}
ratio() { if [ "$(echo "$2 > 0" | bc -l)" = 1 ]; then printf '%5.2f' "$(echo "$1 / $2" | bc -l)"; else printf '    -'; fi; }
row() { # name target kwall kcpu rwall rcpu
  if [ -e "$work/failed" ]; then cat "$work/failed" >&2; exit 1; fi
  printf '%-40s wall %6.3f / %6.3f s  ratio %s   cpu %6.3f / %6.3f s  ratio %s  (target %s)\n' \
    "$1" "$3" "$5" "$(ratio "$3" "$5")" "$4" "$6" "$(ratio "$4" "$6")" "$2"
}

echo "making inputs..."
mkdir -p "$work/mix" "$work/out" "$work/ref"
# The probe's mix: short files of eight kinds and Musepack files of three
# lengths, taken in turn, 2,000 in folders of 500.
sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 0.5 sine 440 vol 0.5
for k in flac mp3 ogg m4a wma wv ac3; do
  case $k in
    m4a) ffmpeg -v error -i "$work/tone.wav" -c:a aac "$work/tone.$k" ;;
    *) ffmpeg -v error -i "$work/tone.wav" "$work/tone.$k" ;;
  esac
done
for s in 10 60 240; do
  sox -r 44100 -c 2 -n -b 16 "$work/m$s.wav" synth "$s" pinknoise sine 220-880 vol 0.4
  mpcenc --silent --overwrite "$work/m$s.wav" "$work/tone.$s.mpc"
done
kinds=(wav flac mp3 ogg m4a wma wv ac3 10.mpc 60.mpc 240.mpc)
for i in $(seq 0 1999); do
  sub=$work/mix/d$((i / 500))
  [ -d "$sub" ] || mkdir "$sub"
  k=${kinds[i % ${#kinds[@]}]}
  cp "$work/tone.$k" "$sub/t$i.${k##*.}"
done
find "$work/mix" -type f | sort > "$work/mixfiles"
# Not named mutagen.py: python would import the script itself as mutagen.
cat > "$work/mutagen_probe.py" <<'PY'
import sys, mutagen
unread = 0
for line in open(sys.argv[1]):
    f = mutagen.File(line.rstrip("\n"))
    if f is None or not f.info.length:
        unread += 1
    else:
        print(f.info.length, f.info.sample_rate, getattr(f.info, "channels", ""))
sys.exit(1 if unread else 0)
PY
effects_off_ini "$work/effects.ini"
printf '[output]\noverwrite=1\n' | cat "$work/effects.ini" - > "$work/kelv.ini"
printf '[output]\noverwrite=1\nverifypcm=0\n' | cat "$work/effects.ini" - > "$work/nocheck.ini"
printf '[output]\noverwrite=1\n[ape]\nverify=0\n' | cat "$work/effects.ini" - > "$work/noape.ini"
printf '[output]\noverwrite=1\nparallel=1\n' | cat "$work/effects.ini" - > "$work/one.ini"
sox -r 44100 -c 2 -n -b 16 "$work/in10.flac" synth 600 pinknoise sine 220-880 vol 0.4
sox -r 44100 -c 2 -n -b 16 "$work/small.wav" synth 5 sine 440 vol 0.4

if /usr/bin/python3 -c 'import mutagen' 2>/dev/null; then
  # Both read every file of the mix.
  [ "$("$cli" probe "$work/mix" | wc -l)" = 2000 ] || { echo "kelvora-cli probe leaves files out" >&2; exit 1; }
  read -r a b c d < <(pair taskset -c "$one" "$cli" probe "$work/mix" -- \
                           taskset -c "$one" /usr/bin/python3 "$work/mutagen_probe.py" "$work/mixfiles")
  row "probe of 2,000 mixed files, one core" "cpu <= 2" "$a" "$b" "$c" "$d"
else
  echo "(no probe row: /usr/bin/python3 has no mutagen)"
fi
flacpipe="flac -s -dc '$work/in10.flac' | flac -s -f -o '$work/ref/r.flac' -"
read -r a b c d < <(pair "$cli" convert --to flac --out "$work/out" --settings "$work/kelv.ini" "$work/in10.flac" -- \
                         bash -c "$flacpipe")
row "10 min FLAC -> FLAC, check on" "wall <= 1.05, cpu <= 1.15" "$a" "$b" "$c" "$d"
read -r a b c d < <(pair "$cli" convert --to flac --out "$work/out" --settings "$work/nocheck.ini" "$work/in10.flac" -- \
                         bash -c "$flacpipe")
row "10 min FLAC -> FLAC, check off" "-" "$a" "$b" "$c" "$d"
wvpipe="flac -s -dc '$work/in10.flac' | wavpack -q -y -i - -o '$work/ref/r.wv'"
read -r a b c d < <(pair "$cli" convert --to wavpack --out "$work/out" --settings "$work/kelv.ini" "$work/in10.flac" -- \
                         bash -c "$wvpipe")
row "10 min FLAC -> WavPack, check on" "wall <= 1.05, cpu <= 1.15" "$a" "$b" "$c" "$d"
read -r a b c d < <(pair "$cli" convert --to wavpack --out "$work/out" --settings "$work/nocheck.ini" "$work/in10.flac" -- \
                         bash -c "$wvpipe")
row "10 min FLAC -> WavPack, check off" "-" "$a" "$b" "$c" "$d"
# Kelvora runs the mac built beside it: the reference runs the same one.
mac=$(dirname "$cli")/bin/mac
[ -x "$mac" ] || mac=mac
apepipe="flac -s -dc '$work/in10.flac' | '$mac' - '$work/ref/r.ape' -c3000 >/dev/null"
read -r a b c d < <(pair "$cli" convert --to ape --out "$work/out" --settings "$work/kelv.ini" "$work/in10.flac" -- \
                         bash -c "$apepipe")
row "10 min FLAC -> APE, check on" "cpu <= 1.3" "$a" "$b" "$c" "$d"
read -r a b c d < <(pair "$cli" convert --to ape --out "$work/out" --settings "$work/noape.ini" "$work/in10.flac" -- \
                         bash -c "$apepipe")
row "10 min FLAC -> APE, APE check off" "cpu <= 1.3" "$a" "$b" "$c" "$d"
read -r a b c d < <(pair "$cli" convert --to wav --out "$work/out" --settings "$work/kelv.ini" "$work/in10.flac" -- \
                         ffmpeg -v error -y -i "$work/in10.flac" "$work/ref/in10.wav")
row "10 min FLAC -> WAV, one file" "-" "$a" "$b" "$c" "$d"
make_flac_copies 180 10
# ffmpeg writes its files as they are (no flush): the same ten, one after
# another and all at once; then all at once, each file fsynced once written.
ffone="for f in ${files[*]}; do ffmpeg -v error -y -i \$f '$work/ref/'\$(basename \$f .flac).wav; done"
ffall="for f in ${files[*]}; do ffmpeg -v error -y -i \$f '$work/ref/'\$(basename \$f .flac).wav & done; wait"
ffsync="for f in ${files[*]}; do o='$work/ref/'\$(basename \$f .flac).wav; (ffmpeg -v error -y -i \$f \$o && sync \$o) & done; wait"
read -r a b c d < <(pair "$cli" convert --to wav --out "$work/out" --settings "$work/one.ini" "${files[@]}" -- \
                         bash -c "$ffone")
row "10 x 3 min FLAC -> WAV, one at a time" "wall <= 1.05" "$a" "$b" "$c" "$d"
read -r a b c d < <(pair "$cli" convert --to wav --out "$work/out" --settings "$work/kelv.ini" "${files[@]}" -- \
                         bash -c "$ffall")
row "10 x 3 min FLAC -> WAV, all at once" "wall <= 1.05" "$a" "$b" "$c" "$d"
unsynced=$c
read -r a b c d < <(pair "$cli" convert --to wav --out "$work/out" --settings "$work/kelv.ini" "${files[@]}" -- \
                         bash -c "$ffsync")
row "  the same against ffmpeg + fsync" "wall <= 1.05" "$a" "$b" "$c" "$d"
printf '  (the fsync of its ten files costs ffmpeg %.3f s of wall: what outputs that survive a power cut cost here)\n' \
  "$(echo "$c - $unsynced" | bc -l)"
kstart="for i in \$(seq 20); do '$cli' convert --to flac --out '$work/out' --settings '$work/kelv.ini' '$work/small.wav' || exit 1; done"
fstart="for i in \$(seq 20); do flac -s -f -o '$work/ref/s.flac' '$work/small.wav' || exit 1; done"
read -r a b c d < <(pair bash -c "$kstart" -- bash -c "$fstart")
row "20 x 5 s WAV -> FLAC (start-up)" "-" "$a" "$b" "$c" "$d"
