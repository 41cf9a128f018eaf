#!/usr/bin/env bash
# Installs what is missing, builds every target and runs every test through ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${TINDREL_TEST_BUILD_DIR:-"$root/build-test"}
TINDREL_NPM_DIR="$dir/npm" "$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTINDREL_BUILD_TESTS=ON -DTINDREL_BUILD_BENCH=ON "$@"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)"
