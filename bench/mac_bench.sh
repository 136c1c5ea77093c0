#!/bin/sh
# Encoding speed of the mac encoder at every level against flac -5 on the
# same input, on one core. Usage: bench/mac_bench.sh [BUILD_DIR] [SECONDS]
# Prints, per level, the real-time factor, the time relative to flac -5 and
# the compressed size.
set -eu
build=${1:-build}
seconds=${2:-120}
mac="$build/bin/mac"
[ -x "$mac" ] || { echo "no $mac (build the mac target first)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# CD-format music-like material: two sweeping tones, a chord and pink noise.
sox -R -n -r 44100 -c 2 -b 16 "$work/in.wav" synth "$seconds" sine 110-880 sine 330 pinknoise \
    remix 1,3 2,3 tremolo 4 60 vol 0.5

now() { date +%s.%N; }
elapsed() { # command... -> seconds on stdout
    start=$(now)
    taskset -c 0 "$@" >/dev/null 2>&1
    end=$(now)
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }

flac_time=$(elapsed flac -5 -f -s -o "$work/out.flac" "$work/in.wav")
flac_size=$(stat -c %s "$work/out.flac")
printf '%-10s %10s %12s %12s %12s\n' level seconds x-realtime "time/flac-5" bytes
printf '%-10s %10.2f %12.1f %12.2f %12d\n' flac-5 "$flac_time" "$(ratio "$seconds" "$flac_time")" 1 "$flac_size"
for level in 1000 2000 3000 4000 5000; do
    t=$(elapsed "$mac" "$work/in.wav" "$work/out.ape" "-c$level")
    size=$(stat -c %s "$work/out.ape")
    printf '%-10s %10.2f %12.1f %12.2f %12d\n' "-c$level" "$t" "$(ratio "$seconds" "$t")" \
        "$(ratio "$t" "$flac_time")" "$size"
done
