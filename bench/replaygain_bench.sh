#!/usr/bin/env bash
# What the ReplayGain tags cost a conversion: convert --replaygain album
# against the same conversion without it, measured in the same run. Prints
# the medians and the ratio with / without (target <= 1.10), of the wall
# clock and of the processor time (which a busy machine does not blur).
#   bench/replaygain_bench.sh [RUNS]      (default 5 runs per command)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
. bench/common.sh
bench_build build
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

effects_off_ini "$work/kelv.ini"

echo "making inputs..."
mkdir -p "$work/album"
for n in 1 2 3; do
  sox -n -r 44100 -c 2 -b 16 "$work/album/$n.flac" synth 200 pinknoise sine 220-880 vol 0.$((n + 2))
done

# The median processor seconds (user + system) of a command run $runs
# times: what the work costs whatever else the machine is doing.
median_cpu() {
  local times=()
  for _ in $(seq "$runs"); do
    /usr/bin/time -f '%U + %S' -o "$work/cpu" "$@" >/dev/null 2>&1
    times+=("$(tail -n 1 "$work/cpu" | bc -l)")
  done
  median "${times[@]}"
}

for target in flac mp3; do
  plain=$(median_time "$cli" convert --to "$target" --out "$work/plain" --settings "$work/kelv.ini" "$work/album")
  tagged=$(median_time "$cli" convert --to "$target" --out "$work/tagged" --settings "$work/kelv.ini" \
    --replaygain album "$work/album")
  printf '%-44s with %7.3fs  without %7.3fs  ratio %5.2f  (target <= 1.10)\n' \
    "10 min album FLAC -> ${target^^}, --replaygain album" "$tagged" "$plain" "$(echo "$tagged / $plain" | bc -l)"
  plain=$(median_cpu "$cli" convert --to "$target" --out "$work/plain" --settings "$work/kelv.ini" "$work/album")
  tagged=$(median_cpu "$cli" convert --to "$target" --out "$work/tagged" --settings "$work/kelv.ini" \
    --replaygain album "$work/album")
  printf '%-44s with %7.3fs  without %7.3fs  ratio %5.2f  (processor time)\n' "" "$tagged" "$plain" \
    "$(echo "$tagged / $plain" | bc -l)"
done
