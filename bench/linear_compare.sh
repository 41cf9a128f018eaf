#!/usr/bin/env bash
# Is the split linear in the frame count? 64 x 64 GIFs of 2,000 / 20,000 / 100,000 frames (made by
# bench_many_frames_gif: no frame stands alone), split by tindrel-split and by FFmpeg in
# alternating rounds; prints the medians of wall time, time per frame, the per-frame time against
# the smallest GIF's, peak memory and the ratio FFmpeg / tindrel-split.
# Usage: bench/linear_compare.sh [BUILD_DIR] [ROUNDS] [FRAMES...]   (defaults: build, 5, the three)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-5}
shift $(($# > 2 ? 2 : $#))
[ $# -eq 0 ] && set -- 2000 20000 100000
gifs="$root/build-bench/gifs"
work=$(mktemp -d /tmp/tindrel-linear-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$gifs"

log="$work/log"
: >"$log"
run() {  # name frames command...
  local name=$1 frames=$2
  shift 2
  rm -rf "$work/out" && mkdir -p "$work/out"
  /usr/bin/time -o "$work/time" -f '%e %M' "$@" >/dev/null 2>&1
  echo "$name $frames $(cat "$work/time")" >>"$log"
}

for frames in "$@"; do
  gif="$gifs/many-64x64-$frames.gif"
  [ -f "$gif" ] || "$build/bench_many_frames_gif" "$gif" "$frames" 64 64 >/dev/null
  for ((r = 0; r < rounds; ++r)); do
    run tindrel-split "$frames" "$build/tindrel-split" -q -o "$work/out" "$gif"
    run ffmpeg "$frames" ffmpeg -v error -i "$gif" -vsync 0 "$work/out/%d.png"
  done
done

python3 - "$log" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
counts = list(dict.fromkeys(int(r[1]) for r in rows))
def med(name, n, col):
    return statistics.median(float(r[col]) for r in rows if r[0] == name and int(r[1]) == n)
base = med("tindrel-split", counts[0], 2) / counts[0]
print("%8s  %-14s %9s %12s %10s %9s" % ("frames", "tool", "wall s", "us/frame", "vs first", "peak MiB"))
for n in counts:
    for name in ("tindrel-split", "ffmpeg"):
        wall = med(name, n, 2)
        per = wall / n
        rel = "%.2fx" % (per / base) if name == "tindrel-split" else ""
        print("%8d  %-14s %9.2f %12.1f %10s %9.1f" % (n, name, wall, per * 1e6, rel,
                                                     med(name, n, 3) / 1024))
    print("%8s  ffmpeg / tindrel-split wall: %.2fx" % ("", med("ffmpeg", n, 2) / med("tindrel-split", n, 2)))
PY
