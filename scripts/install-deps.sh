#!/usr/bin/env bash
# Installs the Debian packages Tindrel needs to build, test and run; skips what is present.
set -euo pipefail
packages=(
  build-essential cmake pkg-config ninja-build
  qt6-base-dev qt6-svg-dev libgl1-mesa-dev
  libgif-dev libdeflate-dev libssl-dev libxxhash-dev libwebp-dev libavif-dev
  libgtest-dev libpng-dev
  clang clang-format libclang-rt-14-dev
  xvfb xauth fonts-dejavu-core
  pybind11-dev python3-dev python3-numpy python3-pytest python3-distributed
  python3-torch python3-mypy
  dpkg-dev file help2man lintian appstream desktop-file-utils
)
if [ "${TINDREL_BENCH_DEPS:-0}" = 1 ]; then
  packages+=(ffmpeg imagemagick hyperfine openbox xdotool wmctrl python3-pil
             python3-imageio python3-av libavif-bin)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
