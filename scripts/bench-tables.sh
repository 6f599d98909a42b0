#!/usr/bin/env bash
# Benchmarks the table layer on 65,535 users with memos (Release build in build/bench), then runs
# the same full scan with python3-dbfread and Perl XBase on the same file and prints the ratios.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build/bench
data=$build/data
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDORVANE_TESTS=OFF -DDORVANE_BENCH=ON >/dev/null
cmake --build "$build" --target bench_tables --parallel 2
mkdir -p "$data"

ours=$("$build/bin/bench_tables" "$data")
echo "$ours"
scan=$(echo "$ours" | sed -n 's/^full scan, every field: \([0-9.]*\) ms.*/\1/p')
bytes=$(echo "$ours" | sed -n 's/^read the file bytes (.dbf + .dbt): \([0-9.]*\) ms.*/\1/p')

py_ms=$(/usr/bin/python3 - "$data/osoby.dbf" <<'PY'
import sys, time
import dbfread
start = time.perf_counter()
n = 0
for record in dbfread.DBF(sys.argv[1], encoding='cp1250'):
    for value in record.values():
        n += 1
print("%.3f" % ((time.perf_counter() - start) * 1000))
PY
)
pl_ms=$(perl - "$data/osoby.dbf" <<'PL'
use strict; use warnings; use XBase; use Time::HiRes qw(time);
my $start = time;
my $t = XBase->new($ARGV[0]) or die XBase->errstr;
my $n = 0;
for my $i (0 .. $t->last_record) {
    my ($deleted, @values) = $t->get_record($i);
    next if $deleted;
    $n += scalar @values;
}
printf "%.3f\n", (time - $start) * 1000;
PL
)
echo "python3-dbfread full scan: $py_ms ms"
echo "Perl XBase full scan: $pl_ms ms"
awk -v ours="$scan" -v bytes="$bytes" -v py="$py_ms" -v pl="$pl_ms" 'BEGIN {
  fastest = (py < pl) ? py : pl
  printf "ratio dbfread / ours: %.1fx\n", py / ours
  printf "ratio Perl XBase / ours: %.1fx\n", pl / ours
  printf "ratio fastest other / ours: %.1fx (goal >= 10x)\n", fastest / ours
  printf "ours / reading the bytes: %.1fx\n", ours / bytes
}'
