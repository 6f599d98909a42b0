#!/usr/bin/env bash
# Makes docs/screenshot.png: the real program's full window under Xvfb, logged in as the
# administrator, on a few sample users, groups and readers.
#   scripts/screenshot.sh [BIN-DIR]   (without BIN-DIR the program is built into build/ first)
# Installs xvfb, xauth, xdotool and imagemagick when missing.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ $# -gt 0 ]; then
  bin=$(cd "$1" && pwd)
else
  "$root/scripts/setup.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDORVANE_TESTS=OFF -DDORVANE_BENCH=OFF
  bin="$root/build/bin"
fi

"$root/scripts/install-packages.sh" xvfb xauth xdotool imagemagick libdbd-xbase-perl

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin/dorvane-tables" create "$work" >/dev/null
perl "$root/scripts/sample-tables.pl" "$work"
mkdir -p "$root/docs"

export XDG_CONFIG_HOME="$work/config" BIN="$bin" WORK="$work" OUT="$root/docs/screenshot.png"
export QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0
# shellcheck disable=SC2016 # the inner shell expands these
xvfb-run -a -s "-screen 0 1024x768x24" bash -euo pipefail -c '
  cd "$WORK"
  "$BIN/dorvane" &
  program=$!
  trap "kill $program 2>/dev/null || true" EXIT
  window=$(xdotool search --sync --onlyvisible --name "^DORVANE$" | head -n 1)
  sleep 1
  xdotool windowfocus --sync "$window"
  xdotool type --delay 50 A
  xdotool key Return
  sleep 2
  /usr/bin/import -window "$window" "$OUT"
'
echo "Saved $root/docs/screenshot.png"
