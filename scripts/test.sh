#!/usr/bin/env bash
# Builds the project with warnings as errors and the address/undefined-behaviour sanitizers,
# then runs every test suite with CTest.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/test-asan"
# LibreOffice Calc reads the exports back in the export's round-trip test.
export DORVANE_EXTRA_PACKAGES="${DORVANE_EXTRA_PACKAGES:-} libreoffice-calc-nogui"
"$root/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=Debug -DDORVANE_WERROR=ON -DDORVANE_SANITIZE=ON \
  -DDORVANE_TESTS=ON -DDORVANE_BENCH=OFF

cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
