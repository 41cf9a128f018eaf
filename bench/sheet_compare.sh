#!/usr/bin/env bash
# A sprite sheet and WebP / JPEG frames of a 2,000-frame 160x120 GIF: tindrel-split against
# ImageMagick (convert -coalesce +append, and montage) and FFmpeg (libwebp lossless, mjpeg) on
# the same frames. Alternating rounds, medians of CPU (user + system) and wall time, bytes
# written. Needs ffmpeg and ImageMagick (TINDREL_BENCH_DEPS=1 scripts/install-deps.sh).
# Usage: bench/sheet_compare.sh [BUILD_DIR] [ROUNDS]   (defaults: build, 3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-3}
split="$build/tindrel-split"
gif="$root/build-bench/gifs/sheet-160x120-2000.gif"
work=$(mktemp -d /tmp/tindrel-sheet-XXXXXX)
trap 'rm -rf "$work"' EXIT
# ImageMagick's own convert, not a wrapper earlier on the PATH.
convert=$(command -v convert-im6.q16 || command -v convert)
montage=$(command -v montage-im6.q16 || command -v montage)

mkdir -p "$(dirname "$gif")"
[ -s "$gif" ] || ffmpeg -loglevel error -y -t 80 -f lavfi -i testsrc2=size=160x120:rate=25 \
  -filter_complex "split[a][b];[a]palettegen[p];[b][p]paletteuse=dither=none" -frames:v 2000 "$gif"

log="$work/log"
run() {  # name command...  (in a fresh $work/out; appends "name wall cpu bytes")
  local name=$1
  shift
  rm -rf "$work/out" && mkdir -p "$work/out"
  if ! (cd "$work/out" && /usr/bin/time -o "$work/time" -f '%e %U %S' "$@" >/dev/null 2>"$work/err"); then
    # ImageMagick's policy refuses +append's 320,000-pixel row ("width or height exceeds limit").
    echo "$name failed: $(grep -v '^Command exited' "$work/err" | head -1)" >&2
    return 0
  fi
  local bytes
  bytes=$(find "$work/out" -type f ! -name frames.json -printf '%s\n' | awk '{s += $1} END {print s + 0}')
  awk -v n="$name" -v b="$bytes" 'END {printf "%s %s %.3f %s\n", n, $1, $2 + $3, b}' "$work/time" >>"$log"
}

for ((round = 0; round < rounds; round++)); do
  run "sheet:tindrel-split --sheet only" "$split" -q -j 4 --sheet only -o . "$gif"
  run "sheet:convert -coalesce +append" "$convert" "$gif" -coalesce +append sheet.png
  run "sheet:montage -tile 45x" sh -c "'$convert' '$gif' -coalesce miff:- | '$montage' - -tile 45x -geometry +0+0 -background none sheet.png"
  run "webp:tindrel-split --format webp" "$split" -q -j 4 --format webp -o . "$gif"
  run "webp:ffmpeg -c:v libwebp -lossless 1" ffmpeg -loglevel error -i "$gif" -c:v libwebp -lossless 1 %d.webp
  run "jpeg:tindrel-split --format jpeg" "$split" -q -j 4 --format jpeg -o . "$gif"
  run "jpeg:ffmpeg -q:v 2 (mjpeg)" ffmpeg -loglevel error -i "$gif" -q:v 2 %d.jpg
  run "jpeg:convert -coalesce -quality 90" "$convert" "$gif" -coalesce -quality 90 %d.jpg
done

python3 - "$log" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    *name, wall, cpu, size = line.split()
    rows.setdefault(" ".join(name), []).append((float(wall), float(cpu), int(size)))
print(f"{'task':44} {'CPU s':>8} {'wall s':>8} {'MB':>8}")
for name, runs in rows.items():
    cpu = statistics.median(r[1] for r in runs)
    wall = statistics.median(r[0] for r in runs)
    print(f"{name:44} {cpu:8.2f} {wall:8.2f} {runs[0][2] / 1e6:8.2f}")
PY
