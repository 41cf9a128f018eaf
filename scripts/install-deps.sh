#!/usr/bin/env bash
# Installs the Debian packages Tindrel needs to build, test and run; skips what is present.
set -euo pipefail
packages=(
  build-essential cmake pkg-config ninja-build
  qt6-base-dev qt6-svg-dev libgl1-mesa-dev
  libgif-dev libdeflate-dev libssl-dev libxxhash-dev libwebp-dev libavif-dev
  libavif-bin
  libjpeg62-turbo-dev
  libgtest-dev libpng-dev
  clang clang-format libclang-rt-14-dev
  xvfb xauth fonts-dejavu-core
  pybind11-dev python3-dev python3-numpy python3-pytest python3-distributed
  python3-torch python3-mypy
  dpkg-dev file help2man lintian appstream desktop-file-utils
  chromium
)
# npm from Debian unless one is there already (a Node.js of its own brings its npm).
command -v npm >/dev/null || packages+=(npm)
if [ "${TINDREL_BENCH_DEPS:-0}" = 1 ]; then
  packages+=(ffmpeg imagemagick hyperfine openbox xdotool wmctrl python3-pil
             python3-imageio python3-av)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# PixiJS for the sprite sheet's browser test (tests/browser), in the test build's folder: the one
# version the test was written against.
root=$(cd "$(dirname "$0")/.." && pwd)
npm_dir=${TINDREL_NPM_DIR:-"$root/build-test/npm"}
if [ ! -f "$npm_dir/node_modules/pixi.js/dist/pixi.min.js" ]; then
  mkdir -p "$npm_dir"
  npm install --prefix "$npm_dir" --no-audit --no-fund --silent pixi.js@7.4.3
fi
