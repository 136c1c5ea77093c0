#!/usr/bin/env bash
# Adding a large folder: FILES generated short files of eight kinds (WAV,
# FLAC, MP3, Ogg Vorbis, AAC/MP4, WMA, WavPack, AC-3) added through the
# background scan (`kelvora-cli probe FOLDER`: the scan's lister, its probing
# workers and the file list, CUE handling included), against ffprobe reading
# the same facts of the same files, one process per file, run one after
# another and N at once (xargs -P N, N = the usable cores). Then the probe
# alone on one core against the probe of the base commit (before the faster
# probe), over the same files, whose outputs must be identical, and against
# a header-only reader in one process (mutagen, where python3-mutagen is there).
# Prints the times and the ratios kelvora / reference (lower is better).
#   bench/probe_bench.sh [FILES]      (default 10000)
# KELVORA_BUILD names the build folder (default: build); KELVORA_PROBE_BASE
# the base commit (default d2ca972), built once into build-probe-base.
# The sequential ffprobe run takes about 60 ms a file: 10 minutes for 10,000;
# KELVORA_PROBE_NO_FFPROBE=1 leaves the ffprobe rows out (the one-core rows
# against the base commit stay).
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-10000}
build=${KELVORA_BUILD:-build}
base=${KELVORA_PROBE_BASE:-d2ca972}
. bench/common.sh
bench_build "$build"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The base commit's kelvora-cli, built from an export of that commit.
basebuild=$PWD/build-probe-base
if [ "$(cat "$basebuild/.commit" 2>/dev/null)" != "$(git rev-parse "$base")" ]; then
  echo "building the base commit $base..."
  rm -rf "$basebuild" && mkdir -p "$basebuild/src"
  git archive "$base" | tar -x -C "$basebuild/src"
  cmake -S "$basebuild/src" -B "$basebuild/out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$basebuild/out" --target kelvora-cli >/dev/null
  git rev-parse "$base" > "$basebuild/.commit"
fi
basecli=$basebuild/out/kelvora-cli

cpus=$(python3 -c 'import os; print(" ".join(map(str, sorted(os.sched_getaffinity(0)))))')
set -- $cpus
cores=$#
first=$1
twocores="$1,${2:-$1}"

echo "making $count files..."
sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 0.5 sine 440 vol 0.5
kinds="wav flac mp3 ogg m4a wma wv ac3"
for k in $kinds; do
  case $k in
    wav) ;;
    m4a) ffmpeg -v error -i "$work/tone.wav" -c:a aac "$work/tone.$k" ;;
    *) ffmpeg -v error -i "$work/tone.wav" "$work/tone.$k" ;;
  esac
done
mkdir -p "$work/in"
set -- $kinds
per=$(( (count + $# - 1) / $# ))
made=0
for i in $(seq 1 "$per"); do
  for k in $kinds; do
    [ "$made" -lt "$count" ] || break
    sub=$work/in/d$(( made / 1000 ))
    [ -d "$sub" ] || mkdir -p "$sub"
    cp "$work/tone.$k" "$sub/t$i.$k"
    made=$((made + 1))
  done
done
find "$work/in" -type f | sort > "$work/files"

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
ffprobe_each() {
  xargs -P "$1" -n 1 ffprobe -v error -show_entries stream=sample_rate,channels,bits_per_raw_sample,duration \
    -of csv=p=0 < "$work/files"
}
row() { printf '%-46s kelvora %8.3fs  %-22s %8.3fs  ratio %6.3f%s\n' "$1" "$2" "$3" "$4" "$(echo "$2 / $4" | bc -l)" "${5:-}"; }

rows=$("$cli" probe "$work/in" | wc -l)
[ "$rows" -eq "$count" ] || { echo "the scan added $rows of $count files" >&2; exit 1; }

scan_all=$(seconds "$cli" probe "$work/in")
scan_two=$(seconds taskset -c "$twocores" "$cli" probe "$work/in")
if [ -z "${KELVORA_PROBE_NO_FFPROBE:-}" ]; then
  ref_par=$(seconds ffprobe_each "$cores")
  ref_seq=$(seconds ffprobe_each 1)
  row "$count files, scan on $cores cores" "$scan_all" "ffprobe xargs -P $cores" "$ref_par"
  row "$count files, scan on $cores cores" "$scan_all" "ffprobe one by one" "$ref_seq"
  row "$count files, scan on 2 cores" "$scan_two" "ffprobe xargs -P $cores" "$ref_par"
fi
printf '%-46s %8.3fs  (target < 10 s)\n' "$count files, scan on 2 cores ($twocores)" "$scan_two"

# The probe itself on one core, file by file, against the base commit's.
xargs "$basecli" probe < "$work/files" > "$work/base.txt" || true
xargs "$cli" probe < "$work/files" > "$work/new.txt" || true
cmp -s "$work/base.txt" "$work/new.txt" || { echo "the probe's results differ from the base's:" >&2; diff "$work/base.txt" "$work/new.txt" | head >&2; exit 1; }
# Each one-core time is the best of three runs taken in turn with the
# base's, so that load from elsewhere on the machine weighs on neither.
one_core() { seconds taskset -c "$first" xargs "$1" probe < "$2"; }
best_pair() {
  local n o i t
  n=999999; o=999999
  for i in 1 2 3; do
    t=$(one_core "$cli" "$1"); n=$(echo "if ($t < $n) $t else $n" | bc -l)
    t=$(one_core "$basecli" "$1"); o=$(echo "if ($t < $o) $t else $o" | bc -l)
  done
  echo "$n $o"
}
read -r probe_new probe_old < <(best_pair "$work/files")
scan_one=999999
for i in 1 2 3; do
  t=$(seconds taskset -c "$first" "$cli" probe "$work/in"); scan_one=$(echo "if ($t < $scan_one) $t else $scan_one" | bc -l)
done
row "probe of $count files on one core" "$probe_new" "base commit's probe" "$probe_old" "  (target <= 0.25)"
row "scan of $count files on one core" "$scan_one" "base commit's probe" "$probe_old"
# A header-only reader in one process: mutagen (Debian's python3-mutagen)
# reading the length, rate and channels of every file, on the same core.
mutagen_all() {
  taskset -c "$first" /usr/bin/python3 -c '
import sys, mutagen
for line in open(sys.argv[1]):
    f = mutagen.File(line.rstrip("\n"))
    i = f.info if f else None
    print(getattr(i, "length", ""), getattr(i, "sample_rate", ""), getattr(i, "channels", ""))
' "$work/files"
}
if /usr/bin/python3 -c 'import mutagen' 2>/dev/null; then
  ref_hdr=999999
  for i in 1 2 3; do
    t=$(seconds mutagen_all); ref_hdr=$(echo "if ($t < $ref_hdr) $t else $ref_hdr" | bc -l)
  done
  row "probe of $count files on one core" "$probe_new" "mutagen, one process" "$ref_hdr"
fi
for k in $kinds; do
  grep "\.$k\$" "$work/files" > "$work/files.$k"
  read -r kn ko < <(best_pair "$work/files.$k")
  n=$(wc -l < "$work/files.$k")
  printf '  %-5s %5d files: %7.3f ms a file, base %7.3f ms, ratio %6.3f\n' "$k" "$n" \
    "$(echo "$kn * 1000 / $n" | bc -l)" "$(echo "$ko * 1000 / $n" | bc -l)" "$(echo "$kn / $ko" | bc -l)"
done
