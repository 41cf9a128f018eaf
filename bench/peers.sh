#!/usr/bin/env bash
# tindrel-split against FFmpeg and ImageMagick on every kind of animation in one run: alternating
# rounds at -j 1, -j 4 and the default (every core it may use), medians of CPU (user + system,
# the figure to trust on a shared machine) and wall time, total PNG bytes; then 1,000 small GIFs
# in one batch at -j 1 against the default. Needs ffmpeg, ImageMagick
# (TINDREL_BENCH_DEPS=1 scripts/install-deps.sh). Figures and how to read them: bench/README.md.
# Usage: bench/peers.sh [BUILD_DIR] [ROUNDS] [KIND...]   (defaults: build, 3, every kind)
#   TINDREL_PEERS_SMALL=0 leaves out the 1,000 small GIFs; TINDREL_PEERS_PEERS=0 runs
#   tindrel-split alone (for before/after runs of two builds).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-3}
shift $(($# > 2 ? 2 : $#))
split="$build/tindrel-split"
files="$root/build-bench/peers"
work=$(mktemp -d /tmp/tindrel-peers-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$files"

# Sources are endless: -t ends them so that palettegen sees the whole clip.
video() {  # size seconds -> a zooming fractal with a moving test pattern blended in
  echo -t "$2" -f lavfi -i "mandelbrot=size=$1:rate=25:maxiter=200" \
    -t "$2" -f lavfi -i "testsrc2=size=$1:rate=25"
}
makeFile() {  # file ffmpeg arguments... (made once)
  local target="$files/$1"
  shift
  [ -s "$target" ] || ffmpeg -loglevel error -y "$@" "$target"
}
blend="[0][1]blend=all_mode=average"
# shellcheck disable=SC2046
{
  makeFile dithered-480x360.gif $(video 480x360 6) -filter_complex \
    "$blend,split[a][b];[a]palettegen[p];[b][p]paletteuse=dither=sierra2_4a" -frames:v 150 \
    -gifflags -offsetting-transdiff
  makeFile render-1280x720.gif -t 2.4 -f lavfi -i testsrc2=size=1280x720:rate=25 -filter_complex \
    "split[a][b];[a]palettegen[p];[b][p]paletteuse=dither=none" -frames:v 60
  makeFile screen-1280x720.gif -t 4.8 -f lavfi -i smptehdbars=size=1280x720:rate=25 \
    -t 4.8 -f lavfi -i testsrc=size=320x240:rate=25 -filter_complex \
    "[0][1]overlay=x='40+t*150':y='60+t*60',split[a][b];[a]palettegen[p];[b][p]paletteuse=dither=none" \
    -frames:v 120
  makeFile life-640x480.gif -t 8 -f lavfi \
    -i "life=size=640x480:rate=25:mold=10:ratio=0.1:seed=7:life_color=#00ff80:death_color=#802000" \
    -filter_complex "split[a][b];[a]palettegen[p];[b][p]paletteuse=dither=none" -frames:v 200
  makeFile local-640x360.gif $(video 640x360 4) -filter_complex \
    "$blend,split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1" -frames:v 100
  makeFile strip-48x48-4000.gif -t 160 -f lavfi -i testsrc2=size=48x48:rate=25 -filter_complex \
    "split[a][b];[a]palettegen[p];[b][p]paletteuse=dither=none" -frames:v 4000
  makeFile video-480x360.apng $(video 480x360 4) -filter_complex "$blend" -frames:v 100 -plays 0 -f apng
  makeFile lossy-480x360.webp $(video 480x360 4) -filter_complex "$blend" -frames:v 100 \
    -c:v libwebp_anim -quality 75 -loop 0
  makeFile lossless-480x360.webp $(video 480x360 4) -filter_complex "$blend" -frames:v 100 \
    -c:v libwebp_anim -lossless 1 -loop 0
}
# shellcheck source=bench/peer-kinds.sh
source "$root/bench/peer-kinds.sh"
kinds=("${peerKinds[@]}")
[ $# -gt 0 ] && kinds=("$@")

pngsIn() { find "$1" -name '*.png' | wc -l; }

# One run into a fresh folder; appends "kind tool wall cpu status bytes pngs" to $log.
run() {  # kind tool command...
  local kind=$1 tool=$2 status=0
  shift 2
  rm -rf "$work/out" && mkdir -p "$work/out"
  /usr/bin/time -o "$work/time" -f '%e %U %S' "$@" >/dev/null 2>"$work/err" || status=$?
  printf '%s %s %s %s %s\n' "$kind" "$tool" \
    "$(awk '{printf "%s %.3f", $1, $2 + $3}' "$work/time")" "$status" \
    "$(bytesIn "$work/out") $(pngsIn "$work/out")" >>"$log"
}

# The same for runs that write where the command says, into folders that are new.
smallRun() {  # kind tool command...
  local kind=$1 tool=$2 status=0
  shift 2
  /usr/bin/time -o "$work/time" -f '%e %U %S' "$@" >/dev/null 2>"$work/err" || status=$?
  printf '%s %s %s %s 0 0\n' "$kind" "$tool" \
    "$(awk '{printf "%s %.3f", $1, $2 + $3}' "$work/time")" "$status" >>"$log"
}

echo "$("$split" --version 2>/dev/null | head -1), $(nproc) cores, $rounds rounds"
echo "load average before: $(load)"
# First, before the rounds delete many thousand files.
if [ "${TINDREL_PEERS_SMALL:-1}" != 0 ]; then
  # 1,000 small GIFs: 10 frames of 64x48 each, one batch.
  small="$files/small"
  if [ ! -s "$small/999.gif" ]; then
    mkdir -p "$small"
    ffmpeg -loglevel error -y -t 0.4 -f lavfi -i testsrc2=size=64x48:rate=25 -frames:v 10 \
      "$small/0.gif"
    for i in $(seq 1 999); do cp "$small/0.gif" "$small/$i.gif"; done
  fi
  log="$work/small"
  : >"$log"
  # A fresh folder per run, all removed at the end: ext4 allocates inodes slowly for many
  # threads at once right after thousands were deleted (recently_deleted() in perf), which an
  # rm -rf before each run would measure instead of the split.
  for ((r = 0; r < rounds; ++r)); do
    smallRun small j1 "$split" -q -j 1 -r -o "$work/small-$r-j1" "$small"
    smallRun small default "$split" -q -r -o "$work/small-$r-default" "$small"
  done
  rm -rf "$work"/small-*
  python3 - "$log" "$(nproc)" <<'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
def med(t, i):
    return statistics.median(float(r[i]) for r in rows if r[1] == t)
print("\n1,000 small GIFs (10 frames of 64x48), one batch: -j 1 %.2f s CPU / %.2f s wall, "
      "default %.2f s CPU / %.2f s wall: %.2fx faster (target %.1fx)" % (
          med("j1", 3), med("j1", 2), med("default", 3), med("default", 2),
          med("j1", 2) / med("default", 2), 0.6 * int(sys.argv[2])))
PY
fi
log="$work/runs"
: >"$log"
for ((r = 0; r < rounds; ++r)); do
  for kind in "${kinds[@]}"; do
    f="$files/$kind"
    run "$kind" j1 "$split" -q -j 1 -o "$work/out" "$f"
    if [ "${TINDREL_PEERS_PEERS:-1}" != 0 ]; then
      case $kind in
        *.webp) ;;  # FFmpeg 5.1 has no animated WebP decoder
        *) run "$kind" ffmpeg ffmpeg -v error -i "$f" -vsync 0 "$work/out/%d.png" ;;
      esac
    fi
    run "$kind" j4 "$split" -q -j 4 -o "$work/out" "$f"
    if [ "${TINDREL_PEERS_PEERS:-1}" != 0 ]; then
      run "$kind" imagemagick convert "$f" -coalesce "$work/out/%d.png"
    fi
    run "$kind" default "$split" -q -o "$work/out" "$f"
  done
  echo "load average after round $((r + 1)): $(load)"
done

python3 - "$log" <<'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
kinds = list(dict.fromkeys(r[0] for r in rows))
tools = ["j1", "j4", "default", "ffmpeg", "imagemagick"]
def runs(kind, tool):
    return [r for r in rows if r[0] == kind and r[1] == tool]
def med(rs, i):
    return statistics.median(float(r[i]) for r in rs)
print("\nCPU s / wall s (medians), PNG bytes; failed runs marked !")
print("| kind | frames | %s | FFmpeg ÷ default CPU / wall | bytes ÷ ImageMagick's |" %
      " | ".join(tools))
print("|---|---|" + "---|" * len(tools) + "---|---|")
for k in kinds:
    cells, pngs = [], ""
    for t in tools:
        rs = runs(k, t)
        if not rs:
            cells.append("–")
            continue
        bad = "!" if any(r[4] != "0" for r in rs) else ""
        cells.append("%.2f / %.2f%s, %s" % (med(rs, 3), med(rs, 2), bad, rs[-1][5]))
        if t == "default":
            pngs = rs[-1][6]
    d, f, m = runs(k, "default"), runs(k, "ffmpeg"), runs(k, "imagemagick")
    ratio = "–"
    if f and all(r[4] == "0" for r in f):
        ratio = "%.2f / %.2f" % (med(f, 3) / med(d, 3), med(f, 2) / med(d, 2))
    size = "–"
    if m and m[-1][6] != pngs:  # ImageMagick 6 reads an APNG as its first picture only
        size = "(ImageMagick wrote %s files)" % m[-1][6]
    elif m and all(r[4] == "0" for r in m) and int(m[-1][5]):
        size = "%.3f" % (int(d[-1][5]) / int(m[-1][5]))
    print("| %s | %s | %s | %s | %s |" % (k, pngs, " | ".join(cells), ratio, size))
PY

echo "load average at the end: $(load)"
