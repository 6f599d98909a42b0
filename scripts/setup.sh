#!/usr/bin/env bash
# Shared by run.sh and test.sh: installs the Debian packages that are missing, then configures
# and builds the project with CMake.  Usage: setup.sh <build-dir> [extra cmake arguments...]
# DORVANE_EXTRA_PACKAGES names further packages a caller needs (the run command's help viewer).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(
  cmake g++ make pkg-config libssl-dev
  qt6-base-dev qt6-serialport-dev qt6-qpa-plugins libgl-dev
  fonts-dejavu-core fonts-liberation2
  fp-utils
  perl libdbd-xbase-perl python3 python3-dbfread
  desktop-file-utils appstream groff-base
  libxcb1-dev libfontconfig-dev xvfb openbox x11-utils xdotool
  python3-pyatspi at-spi2-core dbus
)
# shellcheck disable=SC2206 # a blank-separated list of package names
packages+=(${DORVANE_EXTRA_PACKAGES:-})

"$root/scripts/install-packages.sh" "${packages[@]}"

build=$1
shift
cmake -S "$root" -B "$build" "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
