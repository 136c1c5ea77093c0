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
