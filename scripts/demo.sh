#!/usr/bin/env bash
# Builds Kelvora, makes a 10-second sample and converts it with kelvora-cli
# into every target format under ./out; then, where a display exists, opens
# the sample in the Kelvora window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
mkdir -p out
sox -n -r 44100 -c 2 -b 16 out/sample.flac synth 10 sine 220-880 sine 330-1320 vol 0.5
build/kelvora-cli probe out/sample.flac
for target in wav mp3 wma ogg ape flac wavpack mpc aac; do
  build/kelvora-cli convert --to "$target" --out out out/sample.flac
done
build/kelvora-cli probe out/sample.*
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/kelvora out/sample.flac
fi
