#!/usr/bin/env bash
# Builds the animated PNG/WebP/AVIF fuzz target with clang and runs it for SECONDS (default 60), seeded
# with the animation corpus. Usage: scripts/fuzz-anim.sh [SECONDS] [extra libFuzzer options...]
# New inputs go to $dir/anim-corpus, anything found to $dir/anim-findings/ (the run then fails).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
dir=${TINDREL_FUZZ_BUILD_DIR:-"$root/build-fuzz"}
seeds_from=${TINDREL_CORPUS_DIR:-"$root/tests/corpus"}/anim

CXX=${CXX:-clang++} cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTINDREL_FUZZ=ON -DTINDREL_BUILD_GUI=OFF -DTINDREL_BUILD_TESTS=OFF -DTINDREL_BUILD_BENCH=OFF \
  >/dev/null
cmake --build "$dir" --target tindrel_anim_fuzzer

# Only the animations (not the browser's expected frames).
rm -rf "$dir/anim-seeds"
mkdir -p "$dir/anim-seeds" "$dir/anim-corpus" "$dir/anim-findings"
cp "$seeds_from"/generated/* "$seeds_from"/encoded/* "$seeds_from"/avif/* "$dir/anim-seeds/"

"$dir/tindrel_anim_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -dict="$root/fuzz/anim.dict" -artifact_prefix="$dir/anim-findings/" -print_final_stats=1 \
  "$@" "$dir/anim-corpus" "$dir/anim-seeds"
