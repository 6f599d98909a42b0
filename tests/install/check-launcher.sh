#!/usr/bin/env bash
# Runs the installed launcher as the desktop entry does and checks that the program starts in its
# data folder: made with the three empty tables and the help file on first use, left alone after,
# with a stale help copy replaced. The program runs offscreen and is ended once it has started.
#   check-launcher.sh PREFIX
set -euo pipefail

prefix=$1
work=$(mktemp -d)
program=""
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null && wait "$program" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

export HOME="$work/home"
export XDG_CONFIG_HOME="$work/config"
unset XDG_DATA_HOME
mkdir -p "$HOME"

# Starts the launcher, waits until the program itself runs in `folder` and has loaded its settings
# (which it does after the tables opened), then ends it.
start_and_end() {
  local folder=$1
  rm -rf "$XDG_CONFIG_HOME"
  "$prefix/bin/dorvane-launch" >"$work/out" 2>&1 &
  program=$!
  local started=""
  for _ in $(seq 300); do
    kill -0 "$program" 2>/dev/null || fail "the program ended by itself: $(cat "$work/out")"
    if [ "$(readlink "/proc/$program/exe" || true)" = "$(readlink -f "$prefix/bin/dorvane")" ] &&
      [ -f "$XDG_CONFIG_HOME/dorvane/SoftwareRegQ5.reg" ]; then
      started=yes
      break
    fi
    sleep 0.1
  done
  [ -n "$started" ] || fail "the program did not start; launcher output: $(cat "$work/out")"
  [ "$(readlink "/proc/$program/cwd")" = "$folder" ] ||
    fail "the program runs in $(readlink "/proc/$program/cwd"), not in $folder"
  kill "$program"
  wait "$program" 2>/dev/null || true
  program=""
}

tables=(osoby.dbf osoby.dbt grupa.dbf grupa.dbt sprzet.dbf sprzet.dbt)
help_file="$prefix/share/dorvane/gatrix.chm"

# First use, XDG_DATA_HOME unset: ~/.local/share/dorvane is made.
folder="$HOME/.local/share/dorvane"
start_and_end "$folder"
for table in "${tables[@]}"; do
  [ -f "$folder/$table" ] || fail "$table was not made in $folder"
done
"$prefix/bin/dorvane-tables" check "$folder/osoby.dbf" >/dev/null || fail "the new users table is damaged"
cmp -s "$help_file" "$folder/gatrix.chm" || fail "the help file was not copied into $folder"

# Later use: the tables are kept as they are, a stale help copy is brought up to date.
before=$(cd "$folder" && stat -c '%n %i %s %Y' "${tables[@]}")
echo "an older help file" >"$folder/gatrix.chm"
start_and_end "$folder"
[ "$(cd "$folder" && stat -c '%n %i %s %Y' "${tables[@]}")" = "$before" ] || fail "the existing tables were touched"
cmp -s "$help_file" "$folder/gatrix.chm" || fail "the stale help copy was not replaced"

# XDG_DATA_HOME names the folder's parent, made when missing.
export XDG_DATA_HOME="$work/data home"
start_and_end "$XDG_DATA_HOME/dorvane"
[ -f "$XDG_DATA_HOME/dorvane/sprzet.dbf" ] || fail "the tables were not made under XDG_DATA_HOME"

# A folder that cannot be made: a message on standard error, status 1, no program.
export XDG_DATA_HOME="$work/a file"
touch "$XDG_DATA_HOME"
status=0
"$prefix/bin/dorvane-launch" >"$work/out" 2>&1 || status=$?
[ "$status" = 1 ] || fail "a folder that cannot be made gave status $status"
[ -s "$work/out" ] || fail "a folder that cannot be made gave no message"

echo "launcher: starts the program in its data folder"
