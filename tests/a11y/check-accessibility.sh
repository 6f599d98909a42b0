#!/usr/bin/env bash
# What a screen reader hears: every control of every window, listed with its role and name over
# AT-SPI; fails on an unnamed control. Installs what it needs when missing.
#   check-accessibility.sh BIN-DIR [SHOTS-DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
"$root/scripts/install-packages.sh" python3-pyatspi at-spi2-core dbus xvfb >&2
exec dbus-run-session -- /usr/bin/python3 "$root/tests/a11y/list_controls.py" "$@"
