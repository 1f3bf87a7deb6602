#!/usr/bin/env bash
# Installs what is missing, builds the program into build/ and starts it with the given arguments.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_TESTS=OFF \
  -DORVANE_BENCH=OFF >/dev/null
cmake --build "$root/build" --target orvane-photos
exec "$root/build/orvane-photos" "$@"
