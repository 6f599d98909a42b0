#!/usr/bin/env bash
# Builds the Debian packages (dorvane and dorvane-tools) from a Release build with cpack and checks
# them with lintian, which must report no error. Installs cpack's and lintian's needs when missing.
# Slow (a full optimised build), so it is not part of .ci/run.
#   scripts/package.sh [build-dir]        (default build/package)
# The packages land in the build folder; lintian's report is printed and kept in lintian.txt there.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/package}

DORVANE_EXTRA_PACKAGES="dpkg-dev lintian file" \
  "$root/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DDORVANE_TESTS=OFF -DDORVANE_BENCH=OFF \
  -DCMAKE_STRIP="$root/packaging/strip-for-package.sh"
cd "$build"
rm -f ./*.deb
cpack -G DEB
shopt -s nullglob
packages=(./*.deb)
((${#packages[@]})) || { echo "package.sh: cpack made no package" >&2; exit 1; }
for package in "${packages[@]}"; do
  echo "== $package"
  dpkg-deb --info "$package" | sed -n '/Package:/,$p'
done
# lintian refuses to run as root unless told; its exit status is non-zero on errors.
status=0
lintian --allow-root --info --display-info "${packages[@]}" >lintian.txt 2>&1 || status=$?
cat lintian.txt
errors=$(grep -c '^E: ' lintian.txt || true)
warnings=$(grep -c '^W: ' lintian.txt || true)
echo "lintian: $errors error(s), $warnings warning(s)"
if ((errors)) || ((status)); then
  exit 1
fi
