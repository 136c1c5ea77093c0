#!/usr/bin/env bash
# FLAC output sizes of kelvora-cli against flac encoding the same samples
# under a header that gives their length (`flac -dc OUT | flac`), at the
# same level, for the outputs whose length flac is not given exactly: joined
# images, everything but a selection, resampled files. Prints both sizes,
# the ratio (goal: within 1 %) and the seek points of each.
#   bench/flacsize_bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
bench_build build
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
effects_off_ini "$work/kelv.ini"
level=--compression-level-2 # the FLAC target's default level

sox -n -r 44100 -c 2 -b 16 "$work/short.flac" synth 0.1 pinknoise vol 0.4
sox -n -r 44100 -c 2 -b 16 "$work/other.flac" synth 1 pinknoise vol 0.4
sox -n -r 44100 -c 2 -b 16 "$work/track.flac" synth 20 pinknoise sine 220-880 vol 0.4
sox -n -r 48000 -c 2 -b 16 "$work/track48.wav" synth 20 pinknoise sine 220-880 vol 0.4

# "N points, P B padding"
layout() {
  metaflac --list --block-type=SEEKTABLE,PADDING "$1" |
    awk '/type: 1/ {pad = 1} /length:/ && pad {p += $2} /seek points:/ {n = $3} END {printf "%d points, %d B padding", n, p}'
}
compare() { # name kelvora-output
  flac -s -dc "$2" | flac -s -f $level -o "$work/ref.flac" -
  local k r
  k=$(stat -c %s "$2")
  r=$(stat -c %s "$work/ref.flac")
  printf '%-38s kelvora %8d B (%s)  flac %8d B (%s)  ratio %6.4f  (target within 1%%)\n' \
    "$1" "$k" "$(layout "$2")" "$r" "$(layout "$work/ref.flac")" "$(echo "$k / $r" | bc -l)"
}

out=$work/out
mkdir -p "$out"
"$cli" convert --to flac --out "$out" --settings "$work/kelv.ini" --join "$out/joined.flac" \
  "$work/short.flac" "$work/other.flac" >/dev/null 2>&1
compare "0.1 s file joined with a 1 s one" "$out/joined.flac"
"$cli" convert --to flac --out "$out" --settings "$work/kelv.ini" --join "$out/joined48.flac" \
  "$work/track.flac" "$work/track48.wav" >/dev/null 2>&1
compare "20 s joined with 20 s at 48 kHz" "$out/joined48.flac"
"$cli" convert --to flac --out "$out" --settings "$work/kelv.ini" --start 0.05 --end 0.08 --invert \
  "$work/short.flac" >/dev/null 2>&1
compare "0.1 s file but 0.03 s of it" "$out/short.flac"
rm -f "$out/track.flac"
"$cli" convert --to flac --out "$out" --settings "$work/kelv.ini" --start 5 --end 7 --invert \
  "$work/track.flac" >/dev/null 2>&1
compare "20 s track but 2 s of it" "$out/track.flac"
printf '[flac]\nsample=5\n' | cat "$work/kelv.ini" - > "$work/cd.ini"
"$cli" convert --to flac --out "$out" --settings "$work/cd.ini" "$work/track48.wav" >/dev/null 2>&1
compare "20 s at 48 kHz resampled to 44.1 kHz" "$out/track48.flac"
