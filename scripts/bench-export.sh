#!/usr/bin/env bash
# Benchmarks the export of the full-size users table (65,535 users) as a whole process
# (Release build in build/bench) against python3-dbfread writing the same CSV and against reading
# the files' bytes, in one run, and prints the times and ratios.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build/bench
data=$build/export-data
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDORVANE_TESTS=OFF -DDORVANE_BENCH=ON >/dev/null
cmake --build "$build" --target bench_export --parallel 2
mkdir -p "$data"
"$build/bin/bench_export" "$data"
