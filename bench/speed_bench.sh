#!/usr/bin/env bash
# Where a run spends more than the work needs, against references doing the
# same work in the same run (medians of RUNS interleaved runs, wall and CPU,
# ratio = kelvora / reference, lower is better):
#  - the probe of Musepack SV8 files of 10, 60 and 240 s (their lengths from
#    the stream header) on one core, against mutagen reading them in one process;
#  - a 10-minute FLAC -> FLAC with the check of the output (flac --verify and
#    STREAMINFO's MD5) against `flac -dc | flac` without a check, and the
#    same conversion with the check off;
#  - the same source to WavPack (its check: the MD5 wavpack -m stores and the
#    length) against `flac -dc | wavpack`, and to APE (decoded whole: APE
#    keeps no MD5 of its samples) with its check on and off against
#    `flac -dc | mac`;
#  - a 10-minute FLAC -> WAV alone (the flush to disk before the rename is
#    paid once) and batches of ten 3-minute FLAC -> WAV (each entry's flush
#    runs beside the next entry) against ffmpeg writing the same files, one
#    after another and all at once;
#  - one small WAV -> FLAC (start-up: no sound font, no synthesizer threads)
#    against `flac` alone.
#   bench/speed_bench.sh [RUNS]      (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
. bench/common.sh
bench_build build
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
one=$(python3 -c 'import os; print(min(os.sched_getaffinity(0)))')

# "wall cpu" seconds of one run (CPU: user + system of the whole process tree).
measure() {
  /usr/bin/time -f '%e %U %S' -o "$work/time" "$@" >/dev/null 2>&1 || true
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
row() { # name target kwall kcpu rwall rcpu
  printf '%-40s wall %6.3f / %6.3f s  ratio %5.2f   cpu %6.3f / %6.3f s  ratio %5.2f  (target %s)\n' \
    "$1" "$3" "$5" "$(echo "$3 / $5" | bc -l)" "$4" "$6" "$(echo "$4 / $6" | bc -l)" "$2"
}

echo "making inputs..."
mkdir -p "$work/mpc" "$work/out" "$work/ref"
for s in 10 60 240; do
  sox -r 44100 -c 2 -n -b 16 "$work/m$s.wav" synth "$s" pinknoise sine 220-880 vol 0.4
  mpcenc --silent --overwrite "$work/m$s.wav" "$work/m$s.mpc"
  for i in $(seq 1 20); do cp "$work/m$s.mpc" "$work/mpc/t$s-$i.mpc"; done
done
find "$work/mpc" -type f | sort > "$work/mpcfiles"
cat > "$work/mutagen.py" <<'PY'
import sys, mutagen
for line in open(sys.argv[1]):
    f = mutagen.File(line.rstrip("\n"))
    print(f.info.length if f else "")
PY
effects_off_ini "$work/effects.ini"
printf '[output]\noverwrite=1\n' | cat "$work/effects.ini" - > "$work/kelv.ini"
printf '[output]\noverwrite=1\nverifypcm=0\n' | cat "$work/effects.ini" - > "$work/nocheck.ini"
printf '[output]\noverwrite=1\n[ape]\nverify=0\n' | cat "$work/effects.ini" - > "$work/noape.ini"
printf '[output]\noverwrite=1\nparallel=1\n' | cat "$work/effects.ini" - > "$work/one.ini"
sox -r 44100 -c 2 -n -b 16 "$work/in10.flac" synth 600 pinknoise sine 220-880 vol 0.4
sox -r 44100 -c 2 -n -b 16 "$work/small.wav" synth 5 sine 440 vol 0.4

if /usr/bin/python3 -c 'import mutagen' 2>/dev/null; then
  read -r a b c d < <(pair taskset -c "$one" "$cli" probe "$work/mpc" -- \
                           taskset -c "$one" /usr/bin/python3 "$work/mutagen.py" "$work/mpcfiles")
  row "probe of 60 Musepack files, one core" "cpu <= 2" "$a" "$b" "$c" "$d"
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
# another and all at once.
ffone="for f in ${files[*]}; do ffmpeg -v error -y -i \$f '$work/ref/'\$(basename \$f .flac).wav; done"
ffall="for f in ${files[*]}; do ffmpeg -v error -y -i \$f '$work/ref/'\$(basename \$f .flac).wav & done; wait"
read -r a b c d < <(pair "$cli" convert --to wav --out "$work/out" --settings "$work/one.ini" "${files[@]}" -- \
                         bash -c "$ffone")
row "10 x 3 min FLAC -> WAV, one at a time" "wall <= 1.05" "$a" "$b" "$c" "$d"
read -r a b c d < <(pair "$cli" convert --to wav --out "$work/out" --settings "$work/kelv.ini" "${files[@]}" -- \
                         bash -c "$ffall")
row "10 x 3 min FLAC -> WAV, all at once" "wall <= 1.05" "$a" "$b" "$c" "$d"
read -r a b c d < <(pair "$cli" convert --to flac --out "$work/out" --settings "$work/kelv.ini" "$work/small.wav" -- \
                         flac -s -f -o "$work/ref/s.flac" "$work/small.wav")
row "5 s WAV -> FLAC (start-up)" "-" "$a" "$b" "$c" "$d"
