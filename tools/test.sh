#!/usr/bin/env bash
# Builds everything and runs every test. Installs what the build and the tests need first.
#   tools/test.sh              plain build in build/
#   tools/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=OFF
build_dir=build
if [[ "${1:-}" == "--sanitize" ]]; then
  sanitize=ON
  build_dir=build-asan
fi

tools/install-deps.sh

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERROLAN_SANITIZE="$sanitize"
cmake --build "$build_dir" -j"$(nproc)"
cd "$build_dir"
if [[ "$sanitize" == ON ]]; then
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
ctest --output-on-failure -j"$(nproc)" --timeout 600
