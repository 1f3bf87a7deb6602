#!/usr/bin/env bash
# Builds the Debian package from the build tree (cpack -G DEB, no rebuild) and checks what it
# carries and that its dependencies, found by dpkg-shlibdeps, name libvips and Qt 6.
# Usage: check_package.sh <build tree> <version>
set -euo pipefail
build="$(cd "$1" && pwd -P)"
version="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/orvane-package-check.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A quick compression: the check is about contents, not size.
(cd "$build" && cpack -G DEB -B "$work" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >"$work/cpack.log") || {
  cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb="$(find "$work" -maxdepth 1 -name "orvane-photos_${version}_*.deb")"
[ -n "$deb" ] || { cat "$work/cpack.log"; echo "FAIL: no orvane-photos_${version}_*.deb"; exit 1; }
echo "package: $(basename "$deb")"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents"
for f in /usr/bin/orvane-photos /usr/libexec/orvane-photos/orvane-jxr-helper \
  /usr/libexec/orvane-photos/orvane-jls-helper /usr/libexec/orvane-photos/orvane-raw-helper \
  /usr/libexec/orvane-photos/orvane-codecs.so \
  /usr/share/orvane-photos/assets/fonts/Inter-Regular.ttf /usr/share/doc/orvane-photos/copyright \
  /usr/share/doc/orvane-photos/OFL.txt /usr/share/applications/orvane-photos.desktop \
  /usr/share/metainfo/orvane-photos.metainfo.xml /usr/share/man/man1/orvane-photos.1.gz \
  /usr/share/icons/hicolor/scalable/apps/orvane-photos.svg \
  /usr/share/icons/hicolor/16x16/apps/orvane-photos.png \
  /usr/share/icons/hicolor/512x512/apps/orvane-photos.png; do
  grep -qx "$f" "$work/contents" || fail "the package lacks $f"
done

depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
grep -Eq '(^|, )libvips[0-9]+( |,|$)' <<<"$depends" || fail "Depends does not name libvips"
grep -Eq '(^|, )libqt6core6( |,|$)' <<<"$depends" || fail "Depends does not name Qt 6 Core"
grep -Eq '(^|, )libqt6widgets6( |,|$)' <<<"$depends" || fail "Depends does not name Qt 6 Widgets"
grep -Eq '(^|, )qt6-translations-l10n( |,|$)' <<<"$depends" ||
  fail "Depends does not name Qt's translations (its dialogs in Portuguese)"
[ "$(dpkg-deb -f "$deb" Package)" = orvane-photos ] || fail "the package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package version"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) of the package failed"
  exit 1
fi
echo "package contents and dependencies: all good"
