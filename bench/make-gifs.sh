#!/usr/bin/env bash
# Makes the benchmark GIFs with ffmpeg (TINDREL_BENCH_DEPS=1 scripts/install-deps.sh installs it).
# Usage: bench/make-gifs.sh [OUT_DIR]   (default: build-bench/gifs; never committed)
#
#   video-480x360-full.gif      150 frames, dithered, every frame a full 480x360 image
#   video-480x360-subrect.gif   the same frames, sub-rectangles + transparency (ffmpeg's default)
#   video-480x360-local.gif     the same frames, each with a palette of its own (local colour table)
#   screen-1280x720.gif         120 frames: static desktop-like picture, one moving window
#   video-240x180-200.gif       200 frames  } same source and size, for checking that memory
#   video-240x180-2000.gif      2000 frames } does not grow with the frame count
#   glitch-480x360.gif          150 frames of a calm test card; frame 97 has a torn band (a glitch)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-"$root/build-bench/gifs"}
mkdir -p "$out"

# A zooming fractal with a moving test pattern blended in: detail and motion everywhere,
# like filmed video. Dithered against one palette for the whole clip.
video() {  # size frames gifflags output [palettegen options] [paletteuse options]
  local size=$1 frames=$2 flags=$3 target=$4 gen=${5:-stats_mode=full} use=${6:-}
  [ -s "$target" ] && return 0
  local seconds=$((frames / 25))  # sources are endless: palettegen needs the input to end
  ffmpeg -loglevel error -y \
    -t "$seconds" -f lavfi -i "mandelbrot=size=$size:rate=25:maxiter=200" \
    -t "$seconds" -f lavfi -i "testsrc2=size=$size:rate=25" \
    -filter_complex "[0][1]blend=all_mode=average,split[a][b];[a]palettegen=${gen}[p];[b][p]paletteuse=dither=sierra2_4a$use" \
    -frames:v "$frames" -gifflags "$flags" "$target"
}

video 480x360 150 -offsetting-transdiff "$out/video-480x360-full.gif"
video 480x360 150 +offsetting+transdiff "$out/video-480x360-subrect.gif"
video 480x360 150 -offsetting-transdiff "$out/video-480x360-local.gif" stats_mode=single :new=1
video 240x180 200 +offsetting+transdiff "$out/video-240x180-200.gif"
video 240x180 2000 +offsetting+transdiff "$out/video-240x180-2000.gif"

# Screen recording: flat colour bars stand for the desktop, a test card moves across as a
# window being dragged; only a part of each frame changes.
if [ ! -s "$out/screen-1280x720.gif" ]; then
  ffmpeg -loglevel error -y \
    -t 4.8 -f lavfi -i "smptehdbars=size=1280x720:rate=25" \
    -t 4.8 -f lavfi -i "testsrc=size=320x240:rate=25" \
    -filter_complex "[0][1]overlay=x='40+t*150':y='60+t*60',split[a][b];[a]palettegen[p];[b][p]paletteuse=dither=none" \
    -frames:v 120 "$out/screen-1280x720.gif"
fi

# A calm animation with one glitch: a test card whose gradient scrolls, with a band of another
# picture torn into frame 97, for the difference view and its jump keys.
if [ ! -s "$out/glitch-480x360.gif" ]; then
  ffmpeg -loglevel error -y \
    -t 6 -f lavfi -i "testsrc=size=480x360:rate=25" \
    -t 6 -f lavfi -i "testsrc2=size=480x120:rate=25" \
    -filter_complex "[0][1]overlay=y=170:enable='eq(n,97)',split[a][b];[a]palettegen[p];[b][p]paletteuse=dither=none" \
    -frames:v 150 "$out/glitch-480x360.gif"
fi

ls -l "$out"
