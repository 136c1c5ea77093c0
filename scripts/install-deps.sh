#!/usr/bin/env bash
# Installs every Debian 12 package needed to build, run and test Kelvora.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps.sh must run as root (it calls apt-get)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
packages=(
  # build
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  # the window texts' translations: lupdate/lrelease, their CMake functions, and Qt's own German texts
  qt6-l10n-tools qt6-tools-dev qt6-translations-l10n
  # SVG icons (the program's and the toolbar's) at run time
  libqt6svg6
  libavformat-dev libavcodec-dev libavutil-dev
  libsoxr-dev libsdl2-dev libfluidsynth-dev libopenmpt-dev
  libcdio-dev libcdio-paranoia-dev libtag1-dev libfftw3-dev libuchardet-dev libxxhash-dev libebur128-dev libopusenc-dev
  libgtest-dev libgmock-dev
  # sound fonts for MIDI
  timgm6mb-soundfont
  # encoder programs
  lame vorbis-tools flac wavpack musepack-tools
  # fixtures and independent checks
  sox ffmpeg speex python3 python3-mutagen
  # the desktop entry's and the AppStream description's checks
  desktop-file-utils appstream
  # the desktop's light or dark wish over the session bus (the portal's stand-in in the tests)
  dbus-daemon
  # the CUE split reference of the benchmarks
  shntool
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
