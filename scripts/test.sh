#!/usr/bin/env bash
# Installs what is missing, builds every test with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-tests/, runs each fuzz target briefly, then runs every test through CTest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"
cmake -S "$root" -B "$root/build-tests" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANE_SANITIZE=ON \
  -DORVANE_TESTS=ON -DORVANE_BENCH=ON >/dev/null
cmake --build "$root/build-tests" -j "$jobs"
fuzz_status=0
if [ -x "$root/fuzz/run.sh" ]; then
  "$root/fuzz/run.sh" "${FUZZ_SECONDS:-10}" || fuzz_status=$?
fi
ctest --test-dir "$root/build-tests" --output-on-failure -j "$jobs"
if [ "$fuzz_status" -ne 0 ]; then
  echo "fuzzing found a failure (see build-fuzz/fuzz-work)"
  exit "$fuzz_status"
fi
