#!/usr/bin/env bash
# tindrel-split side by side with FFmpeg and ImageMagick on the benchmark GIFs, plus the split's
# floor, output size and peak memory. Prints ratios; needs ffmpeg, ImageMagick and hyperfine
# (TINDREL_BENCH_DEPS=1 scripts/install-deps.sh).
# Usage: bench/split_compare.sh [BUILD_DIR] [RUNS]     (defaults: build, 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-5}
gifs="$root/build-bench/gifs"
work=$(mktemp -d /tmp/tindrel-compare-XXXXXX)
trap 'rm -rf "$work"' EXIT

"$root/bench/make-gifs.sh" "$gifs" >/dev/null
split="$build/tindrel-split"

# Median seconds of one command from a hyperfine JSON export.
median() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][int(sys.argv[2])]["median"])' "$@"; }
ratio() { python3 -c 'import sys; print("%.2f" % (float(sys.argv[1]) / float(sys.argv[2])))' "$@"; }

compare() {  # gif
  local gif=$1 name
  name=$(basename "$gif" .gif)
  echo "== $name"
  hyperfine --style basic --runs "$runs" --ignore-failure --export-json "$work/$name.json" \
    --prepare "rm -rf '$work/out' && mkdir -p '$work/out/f' '$work/out/m'" \
    -n tindrel-split "'$split' -q -o '$work/out/t' '$gif'" \
    -n ffmpeg "ffmpeg -loglevel error -i '$gif' -vsync 0 '$work/out/f/%d.png'" \
    -n imagemagick "convert '$gif' -coalesce '$work/out/m/%d.png'" | grep -E "Benchmark|Time|faster|failed" || true
  local t f m
  t=$(median "$work/$name.json" 0)
  f=$(median "$work/$name.json" 1)
  m=$(median "$work/$name.json" 2)
  echo "median s: tindrel-split $t  ffmpeg $f  imagemagick $m"
  echo "speed-up: vs ffmpeg $(ratio "$f" "$t")x (target >= 4), vs imagemagick $(ratio "$m" "$t")x (target >= 10)"
  # hyperfine's last preparation emptied our folder; ImageMagick's output is still there.
  "$split" -q -o "$work/out/t" "$gif" >/dev/null
  local tb mb
  tb=$(find "$work/out/t" -name '*.png' -printf '%s\n' | awk '{s += $1} END {print s + 0}')
  mb=$(find "$work/out/m" -name '*.png' -printf '%s\n' | awk '{s += $1} END {print s + 0}')
  if [ "$mb" -gt 0 ]; then
    echo "PNG bytes: tindrel-split $tb  imagemagick $mb  ratio $(ratio "$tb" "$mb") (target <= 1)"
  else
    echo "PNG bytes: tindrel-split $tb  imagemagick wrote nothing"
  fi
}

compare "$gifs/video-480x360-full.gif"
compare "$gifs/screen-1280x720.gif"
compare "$gifs/video-480x360-subrect.gif"

echo "== floor and order (in-process, median of $runs)"
"$build/bench_split_speed" "$gifs/video-480x360-full.gif" "$runs" "$work/speed"

echo "== peak memory of tindrel-split (KiB max RSS)"
for n in 200 2000; do
  rm -rf "$work/out"
  kib=$(/usr/bin/time -f %M "$split" -q -o "$work/out" "$gifs/video-240x180-$n.gif" 2>&1 >/dev/null | tail -1)
  echo "video-240x180-$n.gif: $kib KiB"
done
