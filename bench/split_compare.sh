#!/usr/bin/env bash
# tindrel-split side by side with FFmpeg and ImageMagick on the benchmark GIFs: alternating
# rounds, medians of per-round ratios of wall time and of CPU time (user + system, steadier on a
# shared machine), total PNG bytes, -j 1 against -j 2, then the split's floor and peak memory.
# Checks that -j 1, -j 2 and -j 2 without the decode-ahead thread write the same files. Needs
# ffmpeg, ImageMagick and hyperfine (TINDREL_BENCH_DEPS=1 scripts/install-deps.sh).
# Usage: bench/split_compare.sh [BUILD_DIR] [ROUNDS] [GIF...]   (defaults: build, 5, the set below)
#   TINDREL_COMPARE_FLOOR=0 leaves out the in-process floor (bench_split_speed).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-5}
shift $(($# > 2 ? 2 : $#))
gifs="$root/build-bench/gifs"
work=$(mktemp -d /tmp/tindrel-compare-XXXXXX)
trap 'rm -rf "$work"' EXIT

"$root/bench/make-gifs.sh" "$gifs" >/dev/null
split="$build/tindrel-split"
if [ $# -eq 0 ]; then
  set -- "$gifs/video-480x360-full.gif" "$gifs/video-480x360-subrect.gif" \
    "$gifs/screen-1280x720.gif" "$gifs/video-240x180-2000.gif" "$gifs/video-480x360-local.gif"
fi

bytesIn() { find "$1" -name '*.png' -printf '%s\n' | awk '{s += $1} END {print s + 0}'; }

# One run of a command into a fresh folder $work/out; appends "name wall cpu status" to $log.
run() {  # name command...
  local name=$1 status=0
  shift
  rm -rf "$work/out" && mkdir -p "$work/out"
  /usr/bin/time -o "$work/time" -f '%e %U %S' "$@" >/dev/null 2>"$work/err" || status=$?
  awk -v n="$name" -v s="$status" 'END {printf "%s %s %.3f %s\n", n, $1, $2 + $3, s}' \
    "$work/time" >>"$log"
}

# Medians over rounds of each tool's times and of the per-round ratios tool / tindrel-split.
summarise() {
  python3 - "$log" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
names = list(dict.fromkeys(r[0] for r in rows))
runs = {n: [(float(r[1]), float(r[2]), int(r[3])) for r in rows if r[0] == n] for n in names}
base = runs["tindrel-split"]
for n in names:
    wall = statistics.median(w for w, _, _ in runs[n])
    cpu = statistics.median(c for _, c, _ in runs[n])
    line = "  %-14s median wall %7.3f s  cpu %7.3f s" % (n, wall, cpu)
    if any(s for _, _, s in runs[n]):
        line += "  (failed)"
    if n != "tindrel-split":
        rw = statistics.median(a[0] / b[0] for a, b in zip(runs[n], base))
        rc = statistics.median(a[1] / b[1] for a, b in zip(runs[n], base))
        line += "  ratio wall %.2fx  cpu %.2fx" % (rw, rc)
    print(line)
PY
}

compare() {  # gif
  local gif=$1 name imagemagick=1
  name=$(basename "$gif" .gif)
  echo "== $name"
  # A first ImageMagick run tells whether it copes with this GIF at all, and gives its bytes.
  log="$work/probe"
  : >"$log"
  run imagemagick convert "$gif" -coalesce "$work/out/%d.png"
  local mb mwhy=""
  mb=$(bytesIn "$work/out")
  if [ "$(awk '{print $4}' "$log")" != 0 ]; then
    imagemagick=0
    mwhy=$(head -c 160 "$work/err")
  fi
  run tindrel-split "$split" -q -o "$work/out" "$gif"
  local tb
  tb=$(bytesIn "$work/out")
  if [ "$imagemagick" = 0 ]; then
    # ImageMagick re-encoding the correct frames, one file at a time.
    mkdir -p "$work/out/again"
    mogrify -path "$work/out/again" -format png "$work"/out/*/*.png
    mb=$(bytesIn "$work/out/again")
    echo "ImageMagick fails ($mwhy): left out of the rounds; bytes compared with its re-encoding of our frames"
  fi
  echo "PNG bytes: tindrel-split $tb  ImageMagick $mb  ratio $(python3 -c "print('%.4f' % ($tb / $mb))") (target <= 1)"

  log="$work/$name.log"
  : >"$log"
  for ((r = 0; r < rounds; ++r)); do
    run tindrel-split "$split" -q -o "$work/out" "$gif"
    run ffmpeg ffmpeg -v error -i "$gif" -vsync 0 "$work/out/%d.png"
    if [ "$imagemagick" = 1 ]; then
      run imagemagick convert "$gif" -coalesce "$work/out/%d.png"
    fi
    run -j1 "$split" -q -j 1 -o "$work/out" "$gif"
    run -j2 "$split" -q -j 2 -o "$work/out" "$gif"
  done
  summarise
  echo "  (ratios: tool / tindrel-split; targets: ffmpeg >= 4, imagemagick >= 10; -j2 / -j1 <= 1)"
  python3 - "$log" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
one = [r for r in rows if r[0] == "-j1"]
two = [r for r in rows if r[0] == "-j2"]
print("  -j 2 / -j 1: wall %.2fx  cpu %.2fx" % (
    statistics.median(float(b[1]) / float(a[1]) for a, b in zip(one, two)),
    statistics.median(float(b[2]) / float(a[2]) for a, b in zip(one, two))))
PY
  local same=DIFFERENT
  rm -rf "$work/j1" "$work/j2" "$work/alone"
  "$split" -q -j 1 -o "$work/j1" "$gif" >/dev/null
  "$split" -q -j 2 -o "$work/j2" "$gif" >/dev/null
  TINDREL_DECODE_AHEAD=0 "$split" -q -j 2 -o "$work/alone" "$gif" >/dev/null
  diff -r "$work/j1" "$work/j2" >/dev/null && diff -r "$work/j1" "$work/alone" >/dev/null &&
    same=identical
  echo "  -j 1, -j 2 and -j 2 without decode-ahead (TINDREL_DECODE_AHEAD=0) files: $same"
}

for gif in "$@"; do
  compare "$gif"
done

if [ "${TINDREL_COMPARE_FLOOR:-1}" != 0 ]; then
  echo "== floor and order (in-process, median of $rounds)"
  "$build/bench_split_speed" "$gifs/video-480x360-full.gif" "$rounds" "$work/speed"
fi

echo "== peak memory of tindrel-split (KiB max RSS)"
for n in 200 2000; do
  rm -rf "$work/out"
  kib=$(/usr/bin/time -f %M "$split" -q -o "$work/out" "$gifs/video-240x180-$n.gif" 2>&1 >/dev/null | tail -1)
  echo "video-240x180-$n.gif: $kib KiB"
done
