#!/usr/bin/env bash
# The batch on several cores: 60 FLAC files (20 s each) converted to MP3 by
# one kelvora-cli convert run with N entries at once, against the same pipes
# `flac -dc | lame` (the same lame switches) run N at once by `xargs -P N`;
# N = 1, 2 and the number of cores. Prints the medians, the ratio kelvora /
# reference (lower is better) and each side's speed-up over its own run with
# N = 1. Then a 10-track CUE image split into FLAC tracks, against the
# sequential run and against `shntool split` when it is installed, and the
# peak memory of the batch for growing N and for half the files.
#   bench/parallel_bench.sh [RUNS]   (default 3 runs per side)
# KELVORA_BUILD names the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
build=${KELVORA_BUILD:-build}
cores=$(nproc 2>/dev/null || echo 2)
. bench/common.sh
bench_build "$build"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# kelv.ini for N entries at once, every effect off (the default MP3 settings
# give lame "--preset standard -m f"; FLAC level 5 is flac's default).
ini_for() {
  effects_off_ini "$work/kelv$1.ini"
  printf '[output]\nparallel=%s\n' "$1" >> "$work/kelv$1.ini"
}

echo "making inputs..."
make_flac_copies 20 60
# The CUE image: 10 tracks of 12 s.
sox -n -r 44100 -c 2 -b 16 "$work/disc.wav" synth 120 pinknoise sine 110-1760 vol 0.4
{
  echo 'FILE "disc.wav" WAVE'
  for t in $(seq 1 10); do
    printf '  TRACK %02d AUDIO\n    TITLE "Song %02d"\n    INDEX 01 %02d:%02d:00\n' \
      "$t" "$t" $(((t - 1) * 12 / 60)) $(((t - 1) * 12 % 60))
  done
} > "$work/disc.cue"

one_pipe() { flac -s -dc "$1" | lame --silent --preset standard -m f - "$2/$(basename "$1" .flac).mp3"; }
export -f one_pipe
reference() { printf '%s\n' "${files[@]}" | xargs -P "$1" -I{} bash -c 'one_pipe "$1" "$2"' _ {} "$work/ref"; }
kelvora() { "$cli" convert --to "$2" --out "$work/out" --settings "$work/kelv$1.ini" "${@:3}"; }
shntool_split() { shntool split -q -f "$work/disc.cue" -o flac -d "$work/ref" "$work/disc.wav"; }

# peak resident memory in MiB of one kelvora-cli run with N entries at once
peak_mib() {
  rm -rf "$work/out" && mkdir -p "$work/out"
  /usr/bin/time -f %M "$cli" convert --to mp3 --out "$work/out" --settings "$work/kelv$1.ini" "${@:2}" 2>&1 >/dev/null |
    tail -1 | awk '{printf "%.1f", $1 / 1024}'
}

counts=(1 2)
[ "$cores" -gt 2 ] && counts+=("$cores")
declare -A kmed rmed
for n in "${counts[@]}"; do
  ini_for "$n"
  ks=() rs=()
  # The two sides take turns, so that a change in the machine's load falls on both.
  for _ in $(seq "$runs"); do
    ks+=("$(seconds kelvora "$n" mp3 "${files[@]}")")
    converted=$(find "$work/out" -name '*.mp3' | wc -l)
    [ "$converted" -eq 60 ] || { echo "kelvora-cli converted $converted of 60 files" >&2; exit 1; }
    rs+=("$(seconds reference "$n")")
  done
  kmed[$n]=$(median "${ks[@]}")
  rmed[$n]=$(median "${rs[@]}")
done
for n in "${counts[@]}"; do
  printf '%-34s kelvora %7.3fs  reference %7.3fs  ratio %5.2f  (target <= 1.05)\n' \
    "60 x 20 s FLAC -> MP3, N = $n" "${kmed[$n]}" "${rmed[$n]}" "$(echo "${kmed[$n]} / ${rmed[$n]}" | bc -l)"
done
for n in "${counts[@]:1}"; do
  printf '%-34s kelvora %5.2fx  reference %5.2fx  (target >= 1.8 for N = 2)\n' \
    "speed-up of N = $n over N = 1" "$(echo "${kmed[1]} / ${kmed[$n]}" | bc -l)" \
    "$(echo "${rmed[1]} / ${rmed[$n]}" | bc -l)"
done

# The CUE image: its ten tracks at once against one after another.
ini_for "$cores"
ini_for 1
cs=() ss=() hs=()
for _ in $(seq "$runs"); do
  cs+=("$(seconds kelvora "$cores" flac "$work/disc.cue")")
  tracks=$(find "$work/out" -name '*.flac' | wc -l)
  [ "$tracks" -eq 10 ] || { echo "kelvora-cli made $tracks of 10 tracks" >&2; exit 1; }
  ss+=("$(seconds kelvora 1 flac "$work/disc.cue")")
  command -v shntool >/dev/null && hs+=("$(seconds shntool_split)")
done
c=$(median "${cs[@]}")
s=$(median "${ss[@]}")
printf '%-34s kelvora %7.3fs  sequential %7.3fs  ratio %5.2f\n' \
  "10-track CUE image -> FLAC, N = $cores" "$c" "$s" "$(echo "$c / $s" | bc -l)"
if [ "${#hs[@]}" -gt 0 ]; then
  h=$(median "${hs[@]}")
  printf '%-34s kelvora %7.3fs  shntool %7.3fs  ratio %5.2f\n' \
    "10-track CUE image -> FLAC" "$c" "$h" "$(echo "$c / $h" | bc -l)"
else
  echo "shntool is not installed: the CUE image is compared with the sequential run only"
fi

# Memory: peak RSS for growing N over the 60 files, and for half the files.
line="peak RSS (MiB), 60 files:"
for n in "${counts[@]}"; do line+="  N = $n: $(peak_mib "$n" "${files[@]}")"; done
echo "$line"
n=${counts[-1]}
echo "peak RSS (MiB), N = $n:  30 files: $(peak_mib "$n" "${files[@]:0:30}")  60 files: $(peak_mib "$n" "${files[@]}")"
