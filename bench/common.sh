# Shared by the benchmark scripts (sourced, not run).

# Builds kelvora-cli into build folder $1 and sets $cli to it.
bench_build() {
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$1" --target kelvora-cli >/dev/null
  cli=$PWD/$1/kelvora-cli
}

# Writes a kelv.ini with every effect off, so that Kelvora does the same work
# as the reference tools.
effects_off_ini() {
  cat > "$1" <<'INI'
[dsp]
normalize=0
lowpass=0
highpass=0
bandpass=0
[equ]
enbale=0
gain=0
INI
}

# The median of the numbers given.
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# The median wall-clock seconds of a command run $runs times.
median_time() {
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    times+=("$(echo "$end - $start" | bc -l)")
  done
  median "${times[@]}"
}

# Makes $2 copies of a FLAC file of $1 seconds (stereo noise and a sweep) as
# $work/in/trackNN.flac and lists them in the array `files`.
make_flac_copies() {
  mkdir -p "$work/in"
  sox -n -r 44100 -c 2 -b 16 "$work/tone.flac" synth "$1" pinknoise sine 220-880 vol 0.4
  files=()
  local i
  for i in $(seq -w 1 "$2"); do
    cp "$work/tone.flac" "$work/in/track$i.flac"
    files+=("$work/in/track$i.flac")
  done
}

# Wall-clock seconds of one run of a command, into fresh output folders
# $work/out and $work/ref.
seconds() {
  rm -rf "$work/out" "$work/ref" && mkdir -p "$work/out" "$work/ref"
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
