#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format (the repo's .clang-format) makes of
# it, and names each (third_party/ aside). Usage: scripts/check-format.sh [FILE...] (default: every tracked file).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [ $# -eq 0 ]; then
  # third_party/ keeps its authors' layout.
  mapfile -t files < <(git ls-files '*.cpp' '*.h' ':!:third_party/*')
else
  files=("$@")
fi
clang-format --dry-run --Werror "${files[@]}"
