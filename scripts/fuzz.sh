#!/usr/bin/env bash
# Fuzzes the table reader with libFuzzer for a bounded time.  Usage: scripts/fuzz.sh [seconds=300]
# Builds with clang into build/fuzz (installing clang and its runtime when missing), seeds the
# corpus with the repository's sample tables (tests/data/dbase) and our own, and stops at the first finding (saved under
# build/fuzz/artifacts/).
set -euo pipefail

seconds=${1:-300}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build/fuzz

"$root/scripts/install-packages.sh" clang libclang-rt-14-dev

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDORVANE_FUZZ=ON -DDORVANE_SANITIZE=ON -DDORVANE_TESTS=OFF -DDORVANE_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_table_reader fuzz_seed dorvane-tables --parallel 2

seeds=$build/seeds
corpus=$build/corpus
mkdir -p "$seeds" "$corpus" "$build/artifacts"
fixtures=$root/tests/data/dbase
for table in "$fixtures"/*.dbf; do
  base=${table%.dbf}
  if [ -f "$base.dbt" ]; then
    "$build/bin/fuzz_seed" "$table" "$base.dbt" > "$seeds/$(basename "$base").seed"
  else
    "$build/bin/fuzz_seed" "$table" > "$seeds/$(basename "$base").seed"
  fi
done
ours=$(mktemp -d)
trap 'rm -rf "$ours"' EXIT
"$build/bin/dorvane-tables" create "$ours" >/dev/null
for name in osoby grupa sprzet; do
  "$build/bin/fuzz_seed" "$ours/$name.dbf" "$ours/$name.dbt" > "$seeds/$name.seed"
done

echo "Fuzzing the table reader for $seconds s (corpus $corpus)"
ASAN_OPTIONS=detect_leaks=0 "$build/bin/fuzz_table_reader" "$corpus" "$seeds" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -artifact_prefix="$build/artifacts/" -print_final_stats=1
