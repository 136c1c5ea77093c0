#!/usr/bin/env bash
# Builds and runs the libFuzzer targets of the tag parsers.
#
#   tests/fuzz/run.sh [SECONDS] [TARGET...]
#
# Every tests/fuzz/<name>_fuzz.cpp is one target, built with clang against
# the sources of src/tags/ and run for SECONDS (default 300) on a corpus that
# starts from the seeds written by every tests/fuzz/*_seeds.py (each takes the
# seed folder and writes <name>/ files into it). Targets run in parallel, one
# worker each. Findings (crash-*, leak-*, timeout-*, oom-*) land in
# build-fuzz/findings/<name>/; a summary line per target ends the output.
# Not part of the normal test build.
set -euo pipefail

seconds=${1:-300}
shift || true
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${FUZZ_OUT:-$root/build-fuzz}

need=(clang libclang-rt-14-dev llvm pkg-config libtag1-dev libuchardet-dev)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "run.sh needs these packages (run as root to install them): ${missing[*]}" >&2
    exit 1
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$here"/*_fuzz.cpp; do
    n=$(basename "$f" _fuzz.cpp)
    targets+=("$n")
  done
fi

mkdir -p "$out/bin" "$out/seeds" "$out/corpus" "$out/findings" "$out/logs"
for s in "$here"/*_seeds.py; do
  [ -e "$s" ] && /usr/bin/python3 "$s" "$out/seeds"
done

cflags=(-std=c++20 -g -O1 -fno-sanitize-recover=undefined -I"$root/src")
# shellcheck disable=SC2207
cflags+=($(pkg-config --cflags taglib uchardet))
# shellcheck disable=SC2207
libs=($(pkg-config --libs taglib uchardet))
sources=()
for f in "$root"/src/tags/*.cpp "$root"/src/encoding/*.cpp; do
  case "$(basename "$f")" in tfrm*|*widget.cpp) continue ;; esac
  sources+=("$f")
done

# The tag sources are compiled once, a few at a time, and linked into every target.
mkdir -p "$out/obj"
echo "compiling ${#sources[@]} tag sources"
objects=()
running=0
for f in "${sources[@]}"; do
  o="$out/obj/$(basename "$f" .cpp).o"
  objects+=("$o")
  clang++ "${cflags[@]}" -fsanitize=fuzzer-no-link,address,undefined -c "$f" -o "$o" &
  running=$((running + 1))
  if [ "$running" -ge "${FUZZ_BUILD_JOBS:-4}" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait
# An archive, so that a target pulls in only the units it uses (the tag
# saver and file information units also need the rest of the engine).
rm -f "$out/obj/libtags.a"
ar rcs "$out/obj/libtags.a" "${objects[@]}"
for n in "${targets[@]}"; do
  echo "building $n"
  clang++ "${cflags[@]}" -fsanitize=fuzzer,address,undefined "$here/${n}_fuzz.cpp" "$out/obj/libtags.a" "${libs[@]}" \
    -o "$out/bin/$n"
done

pids=()
for n in "${targets[@]}"; do
  mkdir -p "$out/corpus/$n" "$out/findings/$n"
  [ -d "$out/seeds/$n" ] && cp -n "$out/seeds/$n"/* "$out/corpus/$n"/ 2>/dev/null || true
  (cd "$out/findings/$n" &&
    "$out/bin/$n" -max_total_time="$seconds" -max_len=65536 -malloc_limit_mb=64 -rss_limit_mb=1024 \
      -timeout=10 -print_final_stats=1 "$out/corpus/$n" >"$out/logs/$n.log" 2>&1) &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || status=1
done

for n in "${targets[@]}"; do
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/logs/$n.log" | grep -o '[0-9]*$' || echo "?")
  findings=$(find "$out/findings/$n" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  corpus=$(find "$out/corpus/$n" -type f | wc -l)
  echo "$n: $execs executions, corpus $corpus, findings $findings"
done
exit $status
