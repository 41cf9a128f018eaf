#!/usr/bin/env bash
# Builds the Debian packages into FOLDER (default: the current folder) and prints their paths:
#   tindrel-split_<version>_<arch>.deb    the command, no Qt, X or Python
#   python3-tindrel_<version>_<arch>.deb  the module for Debian's python3
#   tindrel_<version>_<arch>.deb          the window
#   scripts/package.sh [FOLDER]
# It builds in build-deb/ (Release, for /usr, with Debian's hardening flags: fortified functions,
# the strong stack protector, PIE, full RELRO); TINDREL_PACKAGE_BUILD_DIR=<dir> packages an
# existing build folder instead. CMAKE_BUILD_PARALLEL_LEVEL limits the build's jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-.}")
dir=${TINDREL_PACKAGE_BUILD_DIR:-}
if [ -z "$dir" ]; then
  "$root/scripts/install-deps.sh"
  dir="$root/build-deb"
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  flag() { (cd "$root" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); }
  CXXFLAGS="$(flag CXXFLAGS) $(flag CPPFLAGS)" LDFLAGS="$(flag LDFLAGS)" \
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DTINDREL_BUILD_TESTS=OFF -DTINDREL_BUILD_BENCH=OFF "${launcher[@]}"
fi
cmake --build "$dir" --parallel ${CMAKE_BUILD_PARALLEL_LEVEL:+"$CMAKE_BUILD_PARALLEL_LEVEL"}
staging="$dir/package"
rm -f "$staging"/*.deb
(cd "$dir" && cpack -G DEB -B "$staging" >/dev/null)
mkdir -p "$out"
for deb in "$staging"/*.deb; do
  cp "$deb" "$out/"
  echo "$out/$(basename "$deb")"
done
