#!/usr/bin/env bash
# Builds the program and starts it in the demo working directory demo/ (made on first use,
# with the three empty tables).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDORVANE_TESTS=OFF

demo="$root/demo"
mkdir -p "$demo"
if [ ! -e "$demo/osoby.dbf" ]; then
  "$root/build/bin/dorvane-tables" create "$demo"
fi

# The demo keeps its settings key beside its tables, never in the user's own ~/.config.
export XDG_CONFIG_HOME="$demo/.config"

cd "$demo"
exec "$root/build/bin/dorvane" "$@"
