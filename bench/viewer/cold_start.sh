#!/bin/sh
# Cold start to a painted photo: the milliseconds from starting the viewer with a 6000 x 4000
# JPEG until the photo appears on an Xvfb screen, measured by time-to-show (it samples the middle
# of the screen). Anchor: feh with the same file in the same run (target at most 0.8 x feh);
# qimgv is shown beside it, and so is the program with the codecs linked in (bench_linked_program,
# the way it was built before the codec module). A comparison whose program is missing is skipped.
# usage: bench/viewer/cold_start.sh [RELEASE_BUILD_DIR] [ROUNDS]
# TIME_TO_SHOW: the tool's C source (default ../shared/tools/time-to-show.c beside the checkout).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-release}
rounds=${2:-7}
tool_src=${TIME_TO_SHOW:-$root/../shared/tools/time-to-show.c}
display_num=${DISPLAY_NUM:-57}
app=$build/orvane-photos
linked=$build/bench/viewer/bench_linked_program

work=$(mktemp -d)
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

[ -x "$app" ] || { echo "no $app: build the Release tree first" >&2; exit 1; }
cc -O2 -o "$work/time-to-show" "$tool_src" -lX11
"$build/bench/viewer/bench_write_photo" "$work/photo.jpg" 6000 4000

Xvfb ":$display_num" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$display_num"
sleep 1

# One start of a program on a fresh home, temporary and runtime folder; prints its milliseconds.
show_once() {
    fresh=$(mktemp -d "$work/run.XXXXXX")
    mkdir -p "$fresh/home" "$fresh/tmp" "$fresh/config" "$fresh/data" "$fresh/cache" "$fresh/run"
    chmod 700 "$fresh/run"
    HOME="$fresh/home" TMPDIR="$fresh/tmp" XDG_CONFIG_HOME="$fresh/config" \
        XDG_DATA_HOME="$fresh/data" XDG_CACHE_HOME="$fresh/cache" XDG_RUNTIME_DIR="$fresh/run" \
        "$work/time-to-show" 15000 "$@" 2>/dev/null || true
    sleep 0.5  # the screen clears before the next start
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else print v[int((NR + 1) / 2)] }'; }

: >"$work/ours"
: >"$work/feh"
: >"$work/qimgv"
: >"$work/linked"
i=0
while [ "$i" -lt "$rounds" ]; do
    show_once "$app" "$work/photo.jpg" | grep -E '^[0-9]+$' >>"$work/ours" || true
    if command -v feh >/dev/null; then
        show_once feh "$work/photo.jpg" | grep -E '^[0-9]+$' >>"$work/feh" || true
    fi
    if [ -x "$linked" ]; then
        show_once "$linked" "$work/photo.jpg" | grep -E '^[0-9]+$' >>"$work/linked" || true
    fi
    if command -v qimgv >/dev/null; then
        show_once qimgv "$work/photo.jpg" | grep -E '^[0-9]+$' >>"$work/qimgv" || true
    fi
    i=$((i + 1))
done

ours=$(median <"$work/ours")
feh=$(median <"$work/feh")
qimgv=$(median <"$work/qimgv")
linked_ms=$(median <"$work/linked")
echo "cold start to a painted 6000 x 4000 JPEG, median of $rounds (all: $(tr '\n' ' ' <"$work/ours"))"
if [ "$feh" != "-" ] && [ "$ours" != "-" ]; then
    echo "  ours $ours ms = $(awk "BEGIN { printf \"%.2f\", $ours / $feh }") x feh ($feh ms; target <= 0.8 x)"
else
    echo "  ours $ours ms (feh missing: no anchor)"
fi
if [ "$qimgv" != "-" ] && [ "$ours" != "-" ]; then
    echo "  qimgv $qimgv ms: ours = $(awk "BEGIN { printf \"%.2f\", $ours / $qimgv }") x qimgv"
fi
if [ "$linked_ms" != "-" ] && [ "$feh" != "-" ]; then
    echo "  codecs linked in (as before the module): $linked_ms ms = $(awk "BEGIN { printf \"%.2f\", $linked_ms / $feh }") x feh"
fi
