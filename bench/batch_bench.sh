#!/usr/bin/env bash
# Per-entry overhead of a batch: 50 short FLAC files (5 s each) converted to
# MP3 by one kelvora-cli convert run (the list model and the batch driver),
# against `flac -dc | lame` run for each file with the same lame switches.
# Prints the medians and the ratio kelvora / reference (lower is better).
# Then the cost of checking lossless outputs by decoding them: the same files
# to FLAC with the check on (the default) against the check off.
#   bench/batch_bench.sh [RUNS]      (default 3 runs per side)
# KELVORA_BUILD names the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
build=${KELVORA_BUILD:-build}
. bench/common.sh
bench_build "$build"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every effect off, so that both sides do the same work; the default MP3
# settings give lame "--preset standard -m f".
effects_off_ini "$work/kelv.ini"
# One entry at a time, as the reference runs (bench/parallel_bench.sh
# compares the batch on several cores).
printf '[output]\nparallel=1\n' >> "$work/kelv.ini"

echo "making inputs..."
make_flac_copies 5 50

reference() {
  local f
  for f in "${files[@]}"; do
    flac -s -dc "$f" | lame --silent --preset standard -m f - "$work/ref/$(basename "$f" .flac).mp3"
  done
}


# The two sides take turns, so that a change in the machine's load falls on both.
ks=() rs=()
for _ in $(seq "$runs"); do
  ks+=("$(seconds "$cli" convert --to mp3 --out "$work/out" --settings "$work/kelv.ini" "${files[@]}")")
  converted=$(find "$work/out" -name '*.mp3' | wc -l)
  [ "$converted" -eq 50 ] || { echo "kelvora-cli converted $converted of 50 files" >&2; exit 1; }
  rs+=("$(seconds reference)")
done
k=$(median "${ks[@]}")
r=$(median "${rs[@]}")
printf '%-38s kelvora %7.3fs  reference %7.3fs  ratio %5.2f  (target <= 1.1)\n' \
  "50 x 5 s FLAC -> MP3 vs flac|lame" "$k" "$r" "$(echo "$k / $r" | bc -l)"

# The decode check of lossless outputs, as a share of the conversion time.
sed 's/^\[output\]$/[output]\nverifypcm=0/' "$work/kelv.ini" > "$work/nocheck.ini"
cs=() ns=()
for _ in $(seq "$runs"); do
  rm -rf "$work/flac"
  cs+=("$(seconds "$cli" convert --to flac --out "$work/flac" --settings "$work/kelv.ini" "${files[@]}")")
  rm -rf "$work/flac"
  ns+=("$(seconds "$cli" convert --to flac --out "$work/flac" --settings "$work/nocheck.ini" "${files[@]}")")
done
c=$(median "${cs[@]}")
n=$(median "${ns[@]}")
printf '%-38s checked %7.3fs  unchecked %7.3fs  ratio %5.2f  (target <= 1.15)\n' \
  "50 x 5 s FLAC -> FLAC, decode check" "$c" "$n" "$(echo "$c / $n" | bc -l)"
