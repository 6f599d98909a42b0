#!/usr/bin/env bash
# Fails when an #include crosses a floor the wrong way, so that the layout cannot decay:
#   src/platform/   includes only the platform; its core pieces (base, files, dbase, serial, registry, csv, archive)
#                   include no widget pieces (ui, dbcontrols, shell)
#   src/state/      the platform and itself
#   src/link/       the platform, state and itself
#   src/records/    the platform, state and itself
#   src/register/   the platform, state and itself (the register of issued cards)
#   src/backup/     the platform, state and itself
#   src/card/       the platform, state, link, register and itself
#   src/issuing/    the platform, state, link, card, records, register and itself
#   src/exchange/   the platform, state, records, register and itself (import and export)
#   src/overview/   the platform, state, records and itself (find a user, the rights overview)
#   src/stale/      the platform, state, records, register, overview and itself (cards to rewrite)
#   src/app/        everything
#   tools/          anything but app/
# Prints every include it refuses, then a summary line.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

allowed() { # folder of the including file -> the include prefixes it may use
  case "$1" in
    src/platform/base | src/platform/files | src/platform/dbase | src/platform/serial | src/platform/registry | \
      src/platform/csv | src/platform/archive)
      echo "platform/base platform/files platform/dbase platform/serial platform/registry platform/csv platform/archive" ;;
    src/platform/*) echo "platform" ;;
    src/state) echo "platform state" ;;
    src/link) echo "platform state link" ;;
    src/records) echo "platform state records" ;;
    src/register) echo "platform state register" ;;
    src/backup) echo "platform state backup" ;;
    src/card) echo "platform state link register card" ;;
    src/issuing) echo "platform state link card records register issuing" ;;
    src/exchange) echo "platform state records register exchange" ;;
    src/overview) echo "platform state records overview" ;;
    src/stale) echo "platform state records register overview stale" ;;
    src/app) echo "platform state link card records register issuing backup exchange overview stale app" ;;
    tools/*) echo "platform state link card records register issuing backup exchange overview stale tools" ;;
    *) echo "" ;;
  esac
}

refused=0
checked=0
while IFS= read -r file; do
  folder=$(dirname "$file")
  case "$folder" in src/app/*) folder=src/app ;; esac
  prefixes=$(allowed "$folder")
  [ -n "$prefixes" ] || { echo "check-layers: $file lies in no known floor"; refused=$((refused + 1)); continue; }
  while IFS=: read -r line include; do
    checked=$((checked + 1))
    ok=0
    case "$include" in */*) ;; *) ok=1 ;; esac # a file beside it
    for prefix in $prefixes; do
      case "$include" in "$prefix"/*) ok=1 ;; esac
    done
    if [ "$ok" -eq 0 ]; then
      echo "check-layers: $file:$line includes \"$include\", which lies above or beside its floor"
      refused=$((refused + 1))
    fi
  done < <(grep -n '^#include "' "$file" | sed -E 's/^([0-9]+):#include "([^"]+)".*/\1:\2/')
done < <(find src tools -name '*.h' -o -name '*.cpp' | sort)

echo "check-layers: $checked includes checked, $refused crossing a floor the wrong way"
[ "$refused" -eq 0 ]
