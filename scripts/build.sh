#!/usr/bin/env bash
# Configures and builds what a user runs: the window, tindrel-split and the Python module.
# Usage: scripts/build.sh [BUILD_DIR] [extra cmake args...]; -DTINDREL_BUILD_TESTS=ON and
# -DTINDREL_BUILD_BENCH=ON add the tests and the benchmarks (scripts/test.sh passes both).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build"}
shift || true
# Shows which optional parts are built (CMake's feature summary), not the rest of its chatter; a
# part that cannot be built fails here with CMake's whole output.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTINDREL_BUILD_TESTS=OFF -DTINDREL_BUILD_BENCH=OFF "$@" >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
sed -n '/^-- The following features have been/,/^-- Configuring done/p' "$log" |
  grep -v '^-- Configuring done' || true
cmake --build "$dir" --parallel "$(nproc)"
