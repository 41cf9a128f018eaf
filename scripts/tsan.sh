#!/usr/bin/env bash
# Builds the engine and command tests (and tindrel-split, which the command tests run) with
# ThreadSanitizer under clang and runs them: the encoder pool, the completion queue, decoding
# ahead and the readers shared between threads. A few minutes on 2 cores. Usage: scripts/tsan.sh
# [extra cmake args...]; the build folder is $TINDREL_TSAN_BUILD_DIR or build-tsan, $TINDREL_JOBS
# the parallel jobs (default: one per core).
#
# Left out: the tests of stop signals while the program waits (StopAnswers: ThreadSanitizer
# takes a signal only at its own points, so a handler that ends a blocked read never runs) and of
# memory limits (ResourceLimit: its shadow memory is terabytes of address space).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${TINDREL_TSAN_BUILD_DIR:-"$root/build-tsan"}
jobs=${TINDREL_JOBS:-$(nproc)}
export CC=clang CXX=clang++
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTINDREL_TSAN=ON \
  -DTINDREL_BUILD_TESTS=ON -DTINDREL_BUILD_GUI=OFF -DTINDREL_BUILD_BENCH=OFF \
  -DTINDREL_BUILD_PYTHON=OFF "$@" >/dev/null
cmake --build "$dir" --parallel "$jobs" --target tindrel_engine_tests tindrel_cli_tests
# halt_on_error: a race fails its test, and the report says where.
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" -LE package \
  -E '^(boundary\.|StopAnswers\.|ResourceLimit\.)'
