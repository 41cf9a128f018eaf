#!/usr/bin/env bash
# Builds the Debian package tindrel_<version>_<arch>.deb into FOLDER (default: the current folder):
#   scripts/package.sh [FOLDER]
# It builds in build-deb/ (Release, for /usr, with Debian's hardening flags);
# TINDREL_PACKAGE_BUILD_DIR=<dir> packages an existing build folder instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-.}")
dir=${TINDREL_PACKAGE_BUILD_DIR:-}
if [ -z "$dir" ]; then
  "$root/scripts/install-deps.sh"
  dir="$root/build-deb"
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DTINDREL_BUILD_TESTS=OFF -DTINDREL_BUILD_BENCH=OFF "${launcher[@]}"
fi
cmake --build "$dir" -j"$(nproc)"
staging="$dir/package"
rm -f "$staging"/tindrel_*.deb
(cd "$dir" && cpack -G DEB -B "$staging" >/dev/null)
mkdir -p "$out"
for deb in "$staging"/tindrel_*.deb; do
  cp "$deb" "$out/"
  echo "$out/$(basename "$deb")"
done
