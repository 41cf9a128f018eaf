#!/usr/bin/env bash
# Builds the three .deb files from a build folder and checks them: file names, what each holds
# (and that no file is in two), dependencies, lintian -I -E --pedantic (any tag not in
# lintian-accepted fails), the desktop entry and metainfo, and the unpacked trees at work.
#   packaging/check-package.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
program_version=${version%%+*}
arch=$(dpkg --print-architecture)
TINDREL_PACKAGE_BUILD_DIR="$build" "$here/../scripts/package.sh" "$work" >/dev/null
for package in tindrel-split python3-tindrel tindrel; do
  [ -f "$work/${package}_${version}_${arch}.deb" ] ||
    fail "no ${package}_${version}_${arch}.deb: $(ls "$work")"
done
deb() { echo "$work/${1}_${version}_${arch}.deb"; }
contents() { dpkg-deb --contents "$(deb "$1")" | awk '$1 !~ /^d/ {print $6}'; }
field() { dpkg-deb -f "$(deb "$1")" "$2"; }

# What each package holds: nothing outside /usr, nothing twice.
expect_files() {
  local package=$1 wanted
  shift
  local listed
  listed=$(contents "$package")
  for wanted in "$@" "./usr/share/doc/$package/copyright" "./usr/share/doc/$package/changelog.gz"; do
    grep -qx "$wanted" <<<"$listed" || fail "$package lacks $wanted"
  done
  grep -v '^\./usr/' <<<"$listed" && fail "$package has files outside /usr"
  return 0
}
expect_files tindrel-split ./usr/bin/tindrel-split ./usr/share/man/man1/tindrel-split.1.gz
expect_files python3-tindrel './usr/lib/python3/dist-packages/tindrel/__init__.py' \
  './usr/lib/python3/dist-packages/tindrel/dask.py' \
  './usr/lib/python3/dist-packages/tindrel/_tindrel\..*\.so'
app_id=io.github.tindrel.Tindrel
expect_files tindrel ./usr/bin/tindrel "./usr/share/applications/$app_id.desktop" \
  "./usr/share/metainfo/$app_id.metainfo.xml" ./usr/share/icons/hicolor/scalable/apps/tindrel.svg \
  ./usr/share/man/man1/tindrel.1.gz ./usr/share/doc/tindrel/guide/index.html
twice=$(for p in tindrel-split python3-tindrel tindrel; do contents "$p"; done | sort | uniq -d)
[ -z "$twice" ] || fail "in more than one package: $twice"
contents tindrel-split | grep -q python && fail "tindrel-split holds Python files"
contents tindrel | grep -q 'tindrel-split\|python' && fail "tindrel holds the command or the module"

# Dependencies: each as it needs. tindrel-split and the module pull in no Qt, X or GL.
expect_depends() {
  local package=$1 wanted depends
  shift
  depends=$(field "$package" Depends)
  for wanted in "$@"; do
    grep -q -- "$wanted" <<<"$depends" || fail "$package: Depends lacks $wanted: $depends"
  done
}
expect_depends tindrel-split libgif7 libwebp7 libjpeg62-turbo 'libc6 (>='
# libdeflate is built in from third_party/ unless the build said otherwise.
if grep -q '^TINDREL_BUNDLED_LIBDEFLATE:BOOL=OFF' "$build/CMakeCache.txt"; then
  expect_depends tindrel-split libdeflate0
elif grep -q libdeflate <<<"$(field tindrel-split Depends)"; then
  fail "tindrel-split depends on libdeflate although it is built in"
fi
expect_depends python3-tindrel libgif7 'python3 (>= 3\.[0-9]*~)' 'python3 (<< 3\.' python3-numpy
expect_depends tindrel libgif7 libqt6widgets6 libqt6svg6
for package in tindrel-split python3-tindrel; do
  depends=$(field "$package" Depends)
  grep -qE '(^|, )(libqt|qt6|libx11|libxcb|libgl|libegl|libgtk|libwayland)' <<<"$depends" && fail "$package depends on a window system: $depends"
  [ "$(field "$package" Breaks)" = "tindrel (<< $version)" ] &&
    [ "$(field "$package" Replaces)" = "tindrel (<< $version)" ] ||
    fail "$package does not take its files over from the single tindrel package"
done
field tindrel-split Depends | grep -q python && fail "tindrel-split depends on Python"
field tindrel Depends | grep -q 'python\|tindrel' && fail "tindrel depends on the module or the command"
[ "$(field python3-tindrel Suggests)" = python3-distributed ] || fail "python3-tindrel suggests no python3-distributed"
for package in tindrel-split python3-tindrel tindrel; do
  field "$package" Description | grep -q 'GIF, APNG, WebP and AVIF' ||
    fail "$package's Description does not name GIF, APNG, WebP and AVIF"
done

# Lintian with every level shown: a tag not in lintian-accepted fails. A build folder made
# without Debian's hardening flags (a test build; scripts/package.sh always uses them) cannot
# pass the hardening tags: those are left to scripts/package.sh's packages then.
suppress=$(grep -v '^#' "$here/lintian-accepted" | grep . | paste -sd, || true)
if ! grep -q '^CMAKE_CXX_FLAGS:.*-D_FORTIFY_SOURCE' "$build/CMakeCache.txt" ||
  ! grep -q '^CMAKE_EXE_LINKER_FLAGS:.*-z,now' "$build/CMakeCache.txt"; then
  echo "note: $build is not built with Debian's hardening flags: hardening tags not checked"
  suppress="${suppress:+$suppress,}hardening-no-fortify-functions,hardening-no-bindnow,hardening-no-relro"
fi
lintian --allow-root --tag-display-limit 0 -I -E --pedantic \
  --fail-on error,warning,info,pedantic,experimental ${suppress:+--suppress-tags "$suppress"} \
  "$(deb tindrel-split)" "$(deb python3-tindrel)" "$(deb tindrel)" || fail "lintian (above)"

for package in tindrel-split python3-tindrel tindrel; do
  dpkg-deb -x "$(deb "$package")" "$work/root"
done
root=$work/root
# The desktop entry opens what the metainfo says it opens.
desktop=$root/usr/share/applications/$app_id.desktop
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
grep -qx 'Exec=tindrel %F' "$desktop" || fail "the desktop entry's Exec passes no files"
desktop_types=$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | grep . | sort)
metainfo_types=$(sed -n 's:.*<mediatype>\(.*\)</mediatype>.*:\1:p' "$metainfo" | sort)
for type in image/gif image/png image/apng image/webp image/avif; do
  grep -qx "$type" <<<"$desktop_types" || fail "the desktop entry lacks $type"
done
[ "$desktop_types" = "$metainfo_types" ] ||
  fail "desktop entry and metainfo differ: $desktop_types / $metainfo_types"
desktop-file-validate "$desktop" || fail "desktop-file-validate (above)"
appstreamcli validate --no-net --no-color "$metainfo" >"$work/appstream.txt" 2>&1 ||
  { cat "$work/appstream.txt" >&2; fail "appstreamcli validate"; }

"$root/usr/bin/tindrel-split" --version | grep -qx "tindrel-split $program_version" ||
  fail "the unpacked tindrel-split does not say its version"
page=$(zcat "$root/usr/share/man/man1/tindrel-split.1.gz")
grep -q 'files\\-from' <<<"$page" || fail "the man page lacks the options"
# Each exit status a tagged paragraph of its own.
for status in 0 1 2 3 130; do
  grep -A1 -x '\.TP' <<<"$page" | grep -qx "\.B $status" || fail "the man page lacks exit status $status"
done
env -u PYTHONPATH /usr/bin/python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import tindrel
assert tindrel.__file__.startswith(sys.argv[1]), tindrel.__file__
print(tindrel.__version__)' "$root/usr/lib/python3/dist-packages" | grep -qx "$program_version" ||
  fail "the unpacked module does not import"
echo "packages ok: $(cd "$work" && ls ./*.deb | xargs -n1 basename | paste -sd' ')"
