#!/usr/bin/env bash
# Runs the on-screen check of the progress window on a virtual X display, first without a window
# manager and then with one, while busy loops keep every core loaded.  The check may hold the
# process that puts windows on the screen for a while (DORVANE_WINDOW_SYSTEM_PID): the X server,
# or the window manager when there is one.
# Usage: progress-window-x11.sh TEST_EXECUTABLE [test arguments...]
set -euo pipefail

test_exe=$1
shift
for tool in Xvfb openbox xprop xdotool timeout; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/setup.sh installs it" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
stop_all() {
  for pid in "${pids[@]}"; do kill -CONT "$pid" 2>/dev/null || true; kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}
trap 'stop_all; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

# Starts Xvfb on a display it picks itself (one free at that moment); sets display and xvfb_pid.
start_display() {
  local number_file=$work/display-$1
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$number_file" 2>"$work/xvfb-$1.log" &
  xvfb_pid=$!
  pids+=("$xvfb_pid")
  for _ in $(seq 200); do
    [ -s "$number_file" ] && { display=":$(head -n1 "$number_file")"; return; }
    sleep 0.05
  done
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb-$1.log" >&2
  return 1
}

# Starts openbox and waits until it manages the screen; sets wm_pid.
start_window_manager() {
  HOME=$work DISPLAY=$display openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  pids+=("$wm_pid")
  for _ in $(seq 200); do
    DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return
    sleep 0.05
  done
  echo "openbox did not start:" >&2
  cat "$work/openbox.log" >&2
  return 1
}

start_load() {
  for _ in $(seq "$(nproc)"); do
    timeout 90 sh -c 'while :; do :; done' &
    pids+=($!)
  done
}

status=0
for desktop in bare openbox; do
  echo "== $desktop desktop, $(nproc) cores busy"
  start_display "$desktop"
  window_system_pid=$xvfb_pid
  if [ "$desktop" = openbox ]; then
    start_window_manager
    window_system_pid=$wm_pid
  fi
  start_load
  DISPLAY=$display QT_QPA_PLATFORM=xcb DORVANE_WINDOW_SYSTEM_PID=$window_system_pid \
    "$test_exe" "$@" || status=1
  stop_all
done
exit $status
