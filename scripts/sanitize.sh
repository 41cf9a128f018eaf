#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UBSan (clang when present, else gcc) and runs them.
# Usage: scripts/sanitize.sh [extra cmake args...]; the build folder is $TINDREL_SANITIZE_BUILD_DIR
# or build-asan.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${TINDREL_SANITIZE_BUILD_DIR:-"$root/build-asan"}
if [ -z "${CXX:-}" ] && command -v clang++ >/dev/null; then
  export CXX=clang++
fi
"$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTINDREL_SANITIZE=ON \
  -DTINDREL_BUILD_TESTS=ON -DTINDREL_BUILD_BENCH=OFF "$@"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)"
