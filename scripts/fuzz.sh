#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs the split's for SECONDS (default 120) on every
# GIF of the test corpus, then the frames.json reader's for a quarter of that on fuzz/json-seeds,
# then the LZW decoder's for a quarter (from nothing: any bytes are a code stream).
# Usage: scripts/fuzz.sh [SECONDS] [extra libFuzzer options...]
# New inputs go to $dir/corpus, $dir/json-corpus and $dir/lzw-corpus, anything found to
# $dir/findings/ (the run then fails).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-120}
shift || true
dir=${TINDREL_FUZZ_BUILD_DIR:-"$root/build-fuzz"}
seeds_from=${TINDREL_CORPUS_DIR:-"$root/tests/corpus"}

CXX=${CXX:-clang++} cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTINDREL_FUZZ=ON -DTINDREL_BUILD_GUI=OFF -DTINDREL_BUILD_TESTS=OFF -DTINDREL_BUILD_BENCH=OFF \
  >/dev/null
cmake --build "$dir" --target tindrel_split_fuzzer tindrel_json_fuzzer tindrel_lzw_fuzzer

# The seed folder holds only GIFs (the corpus also has expected PNGs and notes).
rm -rf "$dir/seeds"
mkdir -p "$dir/seeds" "$dir/corpus" "$dir/json-corpus" "$dir/lzw-corpus" "$dir/findings"
find "$seeds_from" -name '*.gif' -print0 | while IFS= read -r -d '' gif; do
  cp "$gif" "$dir/seeds/$(printf '%s' "${gif#"$seeds_from"/}" | tr '/' '_')"
done

# -timeout flags hangs, -rss_limit_mb memory blow-ups; inputs stay below 64 KiB (longer seeds are
# cut, which is a case worth trying too) so that each run is quick. Later options win.
"$dir/tindrel_split_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -dict="$root/fuzz/gif.dict" -artifact_prefix="$dir/findings/" -print_final_stats=1 \
  "$@" "$dir/corpus" "$dir/seeds"

json_seconds=$((seconds / 4 > 10 ? seconds / 4 : 10))
"$dir/tindrel_json_fuzzer" -max_total_time="$json_seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=16384 -artifact_prefix="$dir/findings/" -print_final_stats=1 \
  "$@" "$dir/json-corpus" "$root/fuzz/json-seeds"

"$dir/tindrel_lzw_fuzzer" -max_total_time="$json_seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=16384 -artifact_prefix="$dir/findings/" -print_final_stats=1 "$@" "$dir/lzw-corpus"
