#!/usr/bin/env bash
# tindrel-split on a 480x360, 150-frame animated PNG, WebP and AVIF against FFmpeg on the APNG, a
# Pillow (libwebp) loop saving PNGs on the WebP (FFmpeg has no animated WebP decoder), and FFmpeg
# and an `avifdec --index N` loop (one process per frame, as avifdec writes one frame a call) on
# the AVIF: alternating rounds, medians of per-round ratios of wall and CPU time (user + system).
# Needs ffmpeg, python3-pil and libavif-bin (TINDREL_BENCH_DEPS=1 scripts/install-deps.sh).
# Usage: bench/anim_compare.sh [BUILD_DIR] [ROUNDS] [FORMATS]
#        (defaults: build, 5, "apng webp avif")
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-5}
formats=${3:-apng webp avif}
anims="$root/build-bench/anims"
work=$(mktemp -d /tmp/tindrel-anim-compare-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$anims"

# The benchmark GIFs' source (bench/make-gifs.sh): a zooming fractal blended with a moving test
# pattern, detail and motion everywhere; every frame a full canvas.
make() {  # output encoder options...
  local target=$1
  shift
  [ -s "$target" ] && return 0
  ffmpeg -loglevel error -y \
    -t 6 -f lavfi -i "mandelbrot=size=480x360:rate=25:maxiter=200" \
    -t 6 -f lavfi -i "testsrc2=size=480x360:rate=25" \
    -filter_complex "[0][1]blend=all_mode=average,format=rgba" -frames:v 150 "$@" "$target"
}
make "$anims/video-480x360.apng" -f apng -plays 0
make "$anims/video-480x360.webp" -c:v libwebp_anim -lossless 0 -quality 75 -loop 0
# AVIF: 8-bit 4:2:0 limited range through y4m, avifenc's defaults (no forced key frames) at
# speed 8, 25 frames a second.
if [ ! -s "$anims/video-480x360.avif" ]; then
  make "$anims/video-480x360.y4m" -pix_fmt yuv420p -color_range tv
  avifenc -s 8 -j 4 --fps 25 "$anims/video-480x360.y4m" "$anims/video-480x360.avif" >/dev/null
fi

split="$build/tindrel-split"
# Debian's Python, where python3-pil installs Pillow.
py=${TINDREL_BENCH_PYTHON:-/usr/bin/python3}
# Every frame as Pillow composes it, saved as PNG (a script: /usr/bin/time runs programs).
cat >"$work/pillow.py" <<'PY'
import sys
from PIL import Image, ImageSequence
with Image.open(sys.argv[1]) as image:
    for i, frame in enumerate(ImageSequence.Iterator(image)):
        frame.convert("RGBA").save(f"{sys.argv[2]}/{i}.png")
PY
# avifdec writes one frame per call: every frame by its index.
cat >"$work/avifdec-loop.sh" <<'SH'
frames=$(avifdec --info "$1" | sed -n 's/.*timescales), \([0-9]*\) frames$/\1/p')
for ((i = 0; i < ${frames:-0}; i++)); do
  avifdec --index "$i" "$1" "$2/$i.png" >/dev/null || exit 1
done
SH

run() {  # name command...
  local name=$1 status=0
  shift
  rm -rf "$work/out" && mkdir -p "$work/out"
  /usr/bin/time -o "$work/time" -f '%e %U %S' "$@" >/dev/null 2>"$work/err" || status=$?
  awk -v n="$name" -v s="$status" -v f="$(find "$work/out" -name '*.png' | wc -l)" \
    'END {printf "%s %s %.3f %s %s\n", n, $1, $2 + $3, s, f}' "$work/time" >>"$log"
}

summarise() {  # base
  python3 - "$log" "$1" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
names = list(dict.fromkeys(r[0] for r in rows))
runs = {n: [(float(r[1]), float(r[2]), int(r[3]), int(r[4])) for r in rows if r[0] == n] for n in names}
base = runs[sys.argv[2]]
for n in names:
    wall = statistics.median(r[0] for r in runs[n])
    cpu = statistics.median(r[1] for r in runs[n])
    line = "  %-22s median wall %7.3f s  cpu %7.3f s  %d PNGs" % (n, wall, cpu, runs[n][0][3])
    if any(r[2] for r in runs[n]):
        line += "  (failed)"
    if n != sys.argv[2]:
        rw = statistics.median(a[0] / b[0] for a, b in zip(runs[n], base))
        rc = statistics.median(a[1] / b[1] for a, b in zip(runs[n], base))
        line += "  ratio wall %.2fx  cpu %.2fx" % (rw, rc)
    print(line)
PY
}

if [[ " $formats " == *" apng "* ]]; then
  echo "APNG $(stat -c %s "$anims/video-480x360.apng") bytes:"
  log="$work/apng.log"
  for _ in $(seq "$rounds"); do
    run tindrel-split "$split" -q -o "$work/out" "$anims/video-480x360.apng"
    run ffmpeg ffmpeg -v error -i "$anims/video-480x360.apng" -vsync 0 "$work/out/%d.png"
  done
  summarise tindrel-split
fi

if [[ " $formats " == *" webp "* ]]; then
  echo "WebP $(stat -c %s "$anims/video-480x360.webp") bytes:"
  log="$work/webp.log"
  for _ in $(seq "$rounds"); do
    run tindrel-split "$split" -q -o "$work/out" "$anims/video-480x360.webp"
    run pillow "$py" "$work/pillow.py" "$anims/video-480x360.webp" "$work/out"
  done
  summarise tindrel-split
fi

if [[ " $formats " == *" avif "* ]]; then
  echo "AVIF $(stat -c %s "$anims/video-480x360.avif") bytes:"
  log="$work/avif.log"
  for _ in $(seq "$rounds"); do
    run tindrel-split "$split" -q -o "$work/out" "$anims/video-480x360.avif"
    run ffmpeg ffmpeg -v error -i "$anims/video-480x360.avif" -vsync 0 "$work/out/%d.png"
    run avifdec-loop bash "$work/avifdec-loop.sh" "$anims/video-480x360.avif" "$work/out"
  done
  summarise tindrel-split
fi
