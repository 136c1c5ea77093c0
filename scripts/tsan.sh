#!/usr/bin/env bash
# Builds the engine's tests with ThreadSanitizer into ./build-tsan and runs
# the tests of the code that runs on several threads: the parallel batch and
# its drivers, the session's batch, and the folder probe. Any report of a
# race in our code fails the run. FFmpeg's and FluidSynth's own threads are
# suppressed (scripts/tsan.supp): those libraries are not instrumented.
#
#   scripts/tsan.sh                 the default test selection
#   scripts/tsan.sh 'Pattern*'      a gtest filter of its own, for every program
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)
flags="-fsanitize=thread -g -O1 -fno-omit-frame-pointer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build build-tsan -j "$jobs" --target test_conversion test_session test_catalogue kelvora-cli

export TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp halt_on_error=1 second_deadlock_stack=1 history_size=4"
# The programs and the filter each runs; a filter given on the command line
# replaces them all.
runs=(
    "test_conversion:ParallelBatch.*:BatchDriver.*:Join*:Split*:Cut*:Pipeline*"
    "test_session:*"
    "test_catalogue:*Probe*:*Folder*"
)
status=0
for run in "${runs[@]}"; do
    program=${run%%:*}
    filter=${1:-${run#*:}}
    echo "== $program --gtest_filter=$filter"
    if ! (cd build-tsan && "./$program" --gtest_filter="$filter"); then
        status=1
    fi
done
exit $status
