#!/usr/bin/env bash
# Configures (once) and builds the Release tree in build/, with compiler warnings as
# errors; extra arguments go to `cmake --build` (a --target, for instance).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_WERROR=ON
elif ! grep -q '^TARNWICK_WERROR:BOOL=ON$' "$build/CMakeCache.txt"; then
  # A tree configured before warnings became errors, or by hand.
  cmake "$build" -DTARNWICK_WERROR=ON
fi
cmake --build "$build" --parallel "$(nproc)" "$@"
