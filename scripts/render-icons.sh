#!/usr/bin/env bash
# Renders the program's icon packaging/icons/org.dorvane.Admin.svg into the PNG sizes of the hicolor
# theme (packaging/icons/<size>x<size>/). Run it after changing the SVG and commit the PNGs with it;
# the build installs the committed files. Needs rsvg-convert (Debian librsvg2-bin), installed here
# when missing.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
icons=$root/packaging/icons
if ! command -v rsvg-convert >/dev/null; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends librsvg2-bin
fi
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "$icons/${size}x${size}"
  rsvg-convert -w "$size" -h "$size" "$icons/org.dorvane.Admin.svg" -o "$icons/${size}x${size}/org.dorvane.Admin.png"
done
echo "Rendered $icons/*/org.dorvane.Admin.png"
