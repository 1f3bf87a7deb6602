#!/bin/sh
# Builds every libFuzzer target with clang and runs each for a fixed time.
# Usage: fuzz/run.sh SECONDS [BUILD_DIR]
# A target's seeds come from the folder named in <target>.seeds beside it, when there is one;
# the growing corpus and any crash files stay in BUILD_DIR/fuzz-work/<target>.
set -eu
seconds=${1:?usage: fuzz/run.sh SECONDS [BUILD_DIR]}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/build-fuzz}

# Our readers and the libraries' callers are built with the sanitizers too, not only the harnesses.
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DORVANE_FUZZ=ON -DORVANE_SANITIZE=ON \
    -DORVANE_TESTS=OFF -DORVANE_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=$(ninja -C "$build" -t targets all | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): .*/\1/p' | sort -u)
[ -n "$targets" ] || { echo "no fuzz targets"; exit 1; }
nice ninja -C "$build" -j2 $targets

status=0
for bin in $(find "$build/fuzz" -type f -name 'fuzz_*' -perm -u+x | sort); do
    name=$(basename "$bin")
    work="$build/fuzz-work/$name"
    mkdir -p "$work/corpus"
    seeds=""
    [ -f "$bin.seeds" ] && seeds=$(cat "$bin.seeds")
    echo "== $name ($seconds s)"
    if ASAN_OPTIONS=detect_leaks=0 "$bin" -max_total_time="$seconds" -rss_limit_mb=4096 \
        -timeout=20 -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus" $seeds \
        >"$work/log.txt" 2>&1; then
        tail -n 12 "$work/log.txt" | grep -E 'stat::number_of_executed_units|Done' || true
    else
        status=1
        echo "!! $name failed; see $work/log.txt"
        grep -E 'ERROR|SUMMARY|crash-|timeout-|oom-' "$work/log.txt" | head -n 5 || true
    fi
done
exit $status
