#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite.
# ZEB_SANITIZE=1 builds and runs it under AddressSanitizer and
# UndefinedBehaviorSanitizer instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
if [ "${ZEB_SANITIZE:-0}" = 1 ]; then
  build=build/sanitize
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DZEB_SANITIZE=ON -DZEB_BENCHMARKS=OFF -DZEB_WERROR=ON >/dev/null
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  build=build/release
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEB_WERROR=ON >/dev/null
fi
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" -j "$jobs" --output-on-failure
