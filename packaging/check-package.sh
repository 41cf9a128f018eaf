#!/usr/bin/env bash
# Builds the .deb from a build folder and checks it: file name, contents, dependencies, lintian
# (any error, or a warning not in lintian-accepted, fails) and the unpacked tree at work.
#   packaging/check-package.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb="$work/tindrel_${version}_$(dpkg --print-architecture).deb"
TINDREL_PACKAGE_BUILD_DIR="$build" "$here/../scripts/package.sh" "$work" >/dev/null
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work")"

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for wanted in ./usr/bin/tindrel ./usr/bin/tindrel-split \
  './usr/lib/python3/dist-packages/tindrel/__init__.py' \
  './usr/lib/python3/dist-packages/tindrel/_tindrel\..*\.so' \
  ./usr/share/applications/tindrel.desktop ./usr/share/icons/hicolor/scalable/apps/tindrel.svg \
  ./usr/share/metainfo/tindrel.metainfo.xml ./usr/share/man/man1/tindrel-split.1.gz \
  ./usr/share/man/man1/tindrel.1.gz ./usr/share/doc/tindrel/guide/index.html \
  ./usr/share/doc/tindrel/copyright ./usr/share/doc/tindrel/changelog.gz; do
  grep -qx "$wanted" <<<"$contents" || fail "the package lacks $wanted"
done
# Nothing outside /usr, nothing from the build tree.
grep -v '^\./usr\(/\|$\)' <<<"$contents" | grep -vx '\./' && fail "files outside /usr"
depends=$(dpkg-deb -f "$deb" Depends)
for wanted in libgif7 libdeflate0 python3-numpy 'libqt6widgets6'; do
  grep -q "$wanted" <<<"$depends" || fail "Depends lacks $wanted: $depends"
done

# Lintian: tags we accept are listed with their reasons in lintian-accepted.
lintian --allow-root --tag-display-limit 0 --fail-on error,warning \
  --suppress-tags-from-file "$here/lintian-accepted" "$deb" || fail "lintian (above)"

dpkg-deb -x "$deb" "$work/root"
"$work/root/usr/bin/tindrel-split" --version | grep -qx "tindrel-split $version" ||
  fail "the unpacked tindrel-split does not say its version"
zcat "$work/root/usr/share/man/man1/tindrel-split.1.gz" | grep -q 'files\\-from' ||
  fail "the man page lacks the options"
env -u PYTHONPATH python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import tindrel
assert tindrel.__file__.startswith(sys.argv[1]), tindrel.__file__
print(tindrel.__version__)' "$work/root/usr/lib/python3/dist-packages" | grep -qx "$version" ||
  fail "the unpacked module does not import"
echo "package ok: $(basename "$deb")"
