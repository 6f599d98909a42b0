#!/usr/bin/env bash
# Builds the program and starts it on the demo working directory demo/: the three tables (made on
# first use), the help file, and the card programmer simulator on a pseudo-terminal with COM1
# mapped to it. The simulator stops when the program ends.
#
# While the program runs, drive the simulator from another terminal:
#   echo blank > demo/sim.in        # hold a blank card to the programmer
#   echo dump > demo/sim.in         # print the card's blocks into demo/sim.out
#   echo "present 10" > demo/sim.in # hold the card to door reader 10 (answer in demo/sim.out)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin="$root/build/bin"
# xchm shows the help file that "Help" > "Help file" hands to the desktop through xdg-open.
DORVANE_EXTRA_PACKAGES="xchm xdg-utils" \
  "$root/scripts/setup.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDORVANE_TESTS=OFF -DDORVANE_BENCH=OFF

demo="$root/demo"
mkdir -p "$demo"
if [ ! -e "$demo/osoby.dbf" ]; then
  "$bin/dorvane-tables" create "$demo"
fi
if [ -e "$bin/gatrix.chm" ]; then
  cp -f "$bin/gatrix.chm" "$demo/gatrix.chm"
fi

# The demo keeps its settings key beside its tables, never in the user's own ~/.config.
export XDG_CONFIG_HOME="$demo/.config"

# The simulator reads its commands from the FIFO demo/sim.in (held open here, so it never sees the
# end of its input) and writes its answers to demo/sim.out; its first line is the device path.
rm -f "$demo/sim.in" "$demo/sim.out"
mkfifo "$demo/sim.in"
exec 3<>"$demo/sim.in"
"$bin/dorvane-programmer-sim" --log "$demo/sim.log" <"$demo/sim.in" >"$demo/sim.out" 2>&1 &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; exec 3>&-; rm -f "$demo/sim.in"' EXIT

device=""
for _ in $(seq 100); do
  device=$(head -n 1 "$demo/sim.out" 2>/dev/null || true)
  [ -n "$device" ] && break
  sleep 0.05
done
if [ -z "$device" ]; then
  echo "The programmer simulator did not start; see $demo/sim.out" >&2
  exit 1
fi
"$bin/dorvane-settings" set-device COM1 "$device"
echo "Programmer simulator on $device (COM1); commands: echo CMD > demo/sim.in, answers in demo/sim.out"

cd "$demo"
"$bin/dorvane" "$@"
