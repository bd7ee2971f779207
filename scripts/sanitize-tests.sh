#!/usr/bin/env bash
# Builds the tests in build-sanitize/ as a Debug build under AddressSanitizer and
# UndefinedBehaviorSanitizer, with assertions on (assert, Q_ASSERT and the standard
# library's own checks) and compiler warnings as errors, and runs them headless. The
# first report stops the test that made it and fails the run: undefined behaviour, a use
# of freed or destroyed memory, a leak, a failed assertion. Release hides all of these;
# ./run-tests stays the quick path.
# Extra arguments go to ctest (scripts/sanitize-tests.sh -R Pattern).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-sanitize"
"$root/scripts/deps.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DTARNWICK_WERROR=ON
elif ! grep -q '^TARNWICK_WERROR:BOOL=ON$' "$build/CMakeCache.txt"; then
  cmake "$build" -DTARNWICK_WERROR=ON
fi
cmake --build "$build" --parallel "$(nproc)" --target tarnwick_core_tests tarnwick_gui_tests
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_init_order=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure "$@"
