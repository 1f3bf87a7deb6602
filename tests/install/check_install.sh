#!/usr/bin/env bash
# Installs the build tree into a fresh staging prefix (no rebuild) and proves the installed program
# works there alone: the layout, --version, the decode self-test over the coverage fixtures (JPEG XR
# through the installed helper), no file or program of the source or build tree touched (strace),
# and the desktop entry, AppStream metadata, icons and manual page as desktop tools read them.
# Usage: check_install.sh <build tree> <source tree> <fixtures folder> <version>
set -euo pipefail
build="$(cd "$1" && pwd -P)"
source_tree="$(cd "$2" && pwd -P)"
fixtures="$3"
version="$4"

work="$(mktemp -d "${TMPDIR:-/tmp}/orvane-install-check.XXXXXX")"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || {
  cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }

# The layout.
for f in bin/orvane-photos libexec/orvane-photos/orvane-jxr-helper \
  libexec/orvane-photos/orvane-jls-helper libexec/orvane-photos/orvane-raw-helper; do
  [ -x "$prefix/$f" ] || fail "$f is missing or not executable"
done
[ -s "$prefix/libexec/orvane-photos/orvane-codecs.so" ] || fail "the codec module is missing"
for f in share/orvane-photos/assets/fonts/Inter-Regular.ttf share/doc/orvane-photos/OFL.txt \
  share/doc/orvane-photos/copyright share/applications/orvane-photos.desktop \
  share/metainfo/orvane-photos.metainfo.xml share/man/man1/orvane-photos.1.gz \
  share/icons/hicolor/scalable/apps/orvane-photos.svg; do
  [ -s "$prefix/$f" ] || fail "$f is missing"
done
for size in 16 24 32 48 64 128 256 512; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/orvane-photos.png"
  file -b "$icon" | grep -q "^PNG image data, $size x $size," || fail "icon $size: $(file -b "$icon")"
done
for helper in orvane-jxr-helper orvane-jls-helper orvane-raw-helper; do
  [ ! -e "$prefix/bin/$helper" ] || fail "$helper belongs in libexec, not in bin"
done

# The installed program, with the user's folders and the fixtures in the staging area, so that
# every path of the source or build tree in the trace is one the program reached for by itself.
mkdir -p "$work/home" "$work/tmp" "$work/fixtures"
mkdir -m 700 "$work/runtime"
cp -p "$fixtures"/* "$work/fixtures/"
run() {
  env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_STATE_HOME="$work/home/state" TMPDIR="$work/tmp" \
    XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "$@"
}
out="$(run "$prefix/bin/orvane-photos" --version)"
[ "$out" = "$version" ] || fail "--version printed '$out', expected '$version'"

strace -qq -o /dev/null true || { echo "FAIL: strace cannot trace programs here"; exit 1; }
status=0
(cd "$work" && run strace -f -qq -o "$work/trace" -e trace=%file \
  "$prefix/bin/orvane-photos" --selftest "$work/fixtures" >"$work/report") || status=$?
report="$work/report"
count="$(find "$work/fixtures" -mindepth 1 -maxdepth 1 | wc -l)"
[ "$status" -eq 0 ] || fail "--selftest exited with $status"
[ "$(grep -c '^OK   ' "$report")" -eq "$count" ] || fail "not every one of $count entries is OK"
grep -v '^OK   ' "$report" | grep -v '^falhas: 0$' | sed 's/^/  /' || true
[ "$(tail -n 1 "$report")" = "falhas: 0" ] || fail "the report does not close with 'falhas: 0'"
for f in sample.jxr sample.hdp sample.wdp; do
  grep -q "^OK    $f  *JPEG XR " "$report" || fail "$f was not read through the installed helper"
done
for helper in orvane-jxr-helper orvane-jls-helper; do
  grep -q "execve(\"$prefix/libexec/orvane-photos/$helper\"" "$work/trace" ||
    fail "the installed $helper was not started"
done
if grep -E "\"($build|$source_tree)(/|\")" "$work/trace" >"$work/leaks"; then
  fail "the installed program reached into the source or build tree:"
  sort -u "$work/leaks" | head -n 20 | sed 's/^/  /'
fi

# What the desktop reads.
desktop-file-validate "$prefix/share/applications/orvane-photos.desktop" ||
  fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/orvane-photos.metainfo.xml" >"$work/as.log" ||
  { cat "$work/as.log"; fail "appstreamcli validate"; }
grep -q '<release version="'"$version"'"' "$prefix/share/metainfo/orvane-photos.metainfo.xml" ||
  fail "the metadata lacks the release $version"
page="$prefix/share/man/man1/orvane-photos.1.gz"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$work/man.txt" 2>"$work/man.err" ||
  fail "man cannot show the manual page"
[ ! -s "$work/man.err" ] || fail "the manual page: $(cat "$work/man.err")"
for word in --version --selftest-network orvane-photos.log biblioteca.sqlite3 miniaturas; do
  grep -q -- "$word" "$work/man.txt" || fail "the manual page does not mention $word"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) of the installed program failed"
  exit 1
fi
echo "installed program under $prefix: layout, --version, self-test of $count entries, strace, desktop entry, metadata, manual page: all good"
