#!/usr/bin/env bash
# --compression fast|default|smallest on every kind of bench/peers.sh: the PNG bytes against
# ImageMagick's (`convert FILE -coalesce OUT/%d.png`) and the CPU (user + system) of
# `tindrel-split -q -j 1 --compression C -o NEW FILE`, medians of alternating rounds; with a
# second build's tindrel-split, the two alternate run for run (before/after). Needs the kinds
# made by bench/peers.sh (build-bench/peers/) and ImageMagick. Figures: bench/README.md,
# "--compression fast|default|smallest".
# Usage: bench/compression.sh [BUILD_DIR] [ROUNDS] [KIND...]   (defaults: build, 3, every kind)
#   TINDREL_COMPRESSION_BEFORE=OTHER_BUILD_DIR   also runs that build's tindrel-split
#   TINDREL_COMPRESSION_SMALLEST_ROUNDS=N        rounds of smallest (default 1: it is slow)
#   TINDREL_COMPRESSION_LEVELS="fast default"    the choices to run
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-3}
shift $(($# > 2 ? 2 : $#))
files="$root/build-bench/peers"
work=$(mktemp -d /tmp/tindrel-compression-XXXXXX)
trap 'rm -rf "$work"' EXIT
builds=("after:$build/tindrel-split")
if [ -n "${TINDREL_COMPRESSION_BEFORE:-}" ]; then
  builds=("before:$(cd "$TINDREL_COMPRESSION_BEFORE" && pwd)/tindrel-split" "${builds[@]}")
fi
read -r -a choices <<<"${TINDREL_COMPRESSION_LEVELS:-fast default smallest}"
# shellcheck source=bench/peer-kinds.sh
source "$root/bench/peer-kinds.sh"
kinds=("${peerKinds[@]}")
[ $# -gt 0 ] && kinds=("$@")
for kind in "${kinds[@]}"; do
  [ -s "$files/$kind" ] || { echo "$files/$kind missing: run bench/peers.sh first" >&2; exit 1; }
done


# ImageMagick's bytes once per kind. It reads an APNG as its first picture only: for that kind
# it re-encodes the default's frames one by one instead (mogrify, the same writer and level).
log="$work/runs"
: >"$log"
for kind in "${kinds[@]}"; do
  rm -rf "$work/out" && mkdir -p "$work/out"
  case $kind in
    *.apng)
      "${builds[-1]#*:}" -q -o "$work/ours" "$files/$kind"
      mogrify -path "$work/out" "$work"/ours/*/*.png
      rm -rf "$work/ours"
      ;;
    *) convert "$files/$kind" -coalesce "$work/out/%d.png" ;;
  esac
  echo "$kind imagemagick - 0 $(bytesIn "$work/out")" >>"$log"
done

run() {  # kind label choice split
  rm -rf "$work/out"
  /usr/bin/time -o "$work/time" -f '%U %S' "$4" -q -j 1 --compression "$3" -o "$work/out" \
    "$files/$1" >/dev/null
  echo "$1 $2 $3 $(awk '{printf "%.3f", $1 + $2}' "$work/time") $(bytesIn "$work/out")" >>"$log"
}

echo "$("${builds[-1]#*:}" --version | head -1), $(nproc) cores, $rounds rounds"
echo "load average before: $(load)"
for ((r = 0; r < rounds; ++r)); do
  for kind in "${kinds[@]}"; do
    for choice in "${choices[@]}"; do
      [ "$choice" = smallest ] && [ "$r" -ge "${TINDREL_COMPRESSION_SMALLEST_ROUNDS:-1}" ] && continue
      for b in "${builds[@]}"; do
        run "$kind" "${b%%:*}" "$choice" "${b#*:}"
      done
    done
  done
  echo "load average after round $((r + 1)): $(load)"
done

python3 - "$log" "${choices[@]}" <<'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
choices = sys.argv[2:]
kinds = list(dict.fromkeys(r[0] for r in rows))
labels = [l for l in ("before", "after") if any(r[1] == l for r in rows)]
magick = {r[0]: int(r[4]) for r in rows if r[1] == "imagemagick"}
print("\nbytes ÷ ImageMagick's, CPU s (median of `-j 1` runs)")
print("| kind | ImageMagick B | " + " | ".join(f"{c} ({l})" for c in choices for l in labels) + " |")
print("|---" * (2 + len(choices) * len(labels)) + "|")
for kind in kinds:
    cells = []
    for c in choices:
        for l in labels:
            rs = [r for r in rows if r[0] == kind and r[1] == l and r[2] == c]
            if not rs:
                cells.append("–")
                continue
            cpu = statistics.median(float(r[3]) for r in rs)
            cells.append("%.3f, %.2f" % (int(rs[-1][4]) / magick[kind], cpu))
    print(f"| {kind} | {magick[kind]:,} | " + " | ".join(cells) + " |")
PY
