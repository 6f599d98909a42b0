#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what a desktop and its users need there: the
# executables, the help file, the desktop entry and its icons, the AppStream metainfo and a manual
# page for every executable, each accepted by its validator.
#   check-install.sh CMAKE BUILD-DIR PREFIX
set -euo pipefail

cmake=$1
build=$2
prefix=$3
app_id=org.dorvane.Admin
problems=0
problem() {
  echo "FAIL: $*" >&2
  problems=$((problems + 1))
}

rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

executables=(dorvane dorvane-launch dorvane-tables dorvane-settings dorvane-programmer-sim)
for name in "${executables[@]}"; do
  [ -x "$prefix/bin/$name" ] || problem "bin/$name is not installed as an executable"
done
for file in "$prefix"/bin/*; do
  name=$(basename "$file")
  page="$prefix/share/man/man1/$name.1.gz"
  if [ ! -f "$page" ]; then
    problem "bin/$name has no compressed manual page"
    continue
  fi
  warnings=$(gzip -dc "$page" | LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 2>&1)
  [ -z "$warnings" ] || problem "groff warns about $name.1: $warnings"
  gzip -dc "$page" | head -n 1 | grep -qi "^\.TH ${name//-/\\\\-} 1 " || problem "$name.1 is not a section 1 page of $name"
done

# The help's pages as HTML, for F1 in a browser, and each package's copyright.
[ -f "$prefix/share/doc/dorvane/register.html" ] || problem "the help pages are not in share/doc/dorvane"
for package in dorvane dorvane-tools; do
  [ -f "$prefix/share/doc/$package/copyright" ] || problem "share/doc/$package/copyright is missing"
done

cmp -s "$build/bin/gatrix.chm" "$prefix/share/dorvane/gatrix.chm" || problem "share/dorvane/gatrix.chm is not the help file"

desktop="$prefix/share/applications/$app_id.desktop"
if [ -f "$desktop" ]; then
  out=$(desktop-file-validate "$desktop" 2>&1) || problem "desktop-file-validate fails"
  [ -z "$out" ] || problem "desktop-file-validate: $out"
  exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  [ -x "$prefix/bin/$exec_program" ] || problem "the desktop entry runs $exec_program, which is not installed"
  grep -qx "Icon=$app_id" "$desktop" || problem "the desktop entry's icon is not $app_id"
else
  problem "share/applications/$app_id.desktop is not installed"
fi

# PNG: width and height are the big-endian words at bytes 16 and 20.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }'; }
for size in 16 22 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  if [ -f "$icon" ]; then
    [ "$(png_size "$icon")" = "${size}x${size}" ] || problem "$icon is $(png_size "$icon")"
  else
    problem "the ${size}x${size} icon is not installed"
  fi
done
[ -f "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg" ] || problem "the scalable icon is not installed"

metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
if [ -f "$metainfo" ]; then
  appstreamcli validate --no-net "$metainfo" >/dev/null 2>&1 ||
    problem "appstreamcli validate fails: $(appstreamcli validate --no-net "$metainfo" 2>&1)"
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    problem "the metainfo does not launch $app_id.desktop"
else
  problem "share/metainfo/$app_id.metainfo.xml is not installed"
fi

if ((problems)); then
  echo "$problems problem(s) in the install tree $prefix" >&2
  exit 1
fi
echo "install tree $prefix: complete"
