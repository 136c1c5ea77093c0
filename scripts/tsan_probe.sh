#!/usr/bin/env bash
# The background scan under ThreadSanitizer: builds the catalogue tests and
# kelvora-cli with -fsanitize=thread into build-tsan, runs the scan's tests
# and a scan of a generated folder of 3,500 files of seven kinds (the probes
# keep decoders per thread for some of them). Exits
# non-zero on any race report outside the suppressed libraries.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build build-tsan --target test_catalogue kelvora-cli >/dev/null
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 suppressions=$PWD/scripts/tsan.supp"
build-tsan/test_catalogue --gtest_filter='FolderScan*:FileProbe*:FileListTest*'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 0.3 sine 440
kinds="wav flac mp3 ogg m4a wma ac3"
for k in flac mp3 ogg wma ac3; do ffmpeg -v error -i "$work/tone.wav" "$work/tone.$k"; done
ffmpeg -v error -i "$work/tone.wav" -c:a aac "$work/tone.m4a"
for d in 1 2 3 4; do
  mkdir -p "$work/in/d$d"
  for i in $(seq 1 125); do for k in $kinds; do cp "$work/tone.$k" "$work/in/d$d/t$i.$k"; done; done
done
rows=$(build-tsan/kelvora-cli probe "$work/in" | wc -l)
[ "$rows" -eq 3500 ] || { echo "the scan added $rows of 3500 files" >&2; exit 1; }
echo "no race reported"
