#!/usr/bin/env bash
# The split against its floor on every kind of bench/peers.sh: bench_floor's CPU for decoding and
# composing, encoding each frame at the cheapest level and filter that reaches ImageMagick's
# size, and writing the files, against `tindrel-split -q -j 1` and at the default -j (CPU, user
# + system), in alternating rounds, medians. Needs the files of bench/peers.sh (run it once) and
# ImageMagick. Figures and how to read them: bench/README.md.
# Usage: bench/floor.sh [BUILD_DIR] [ROUNDS] [KIND...]   (defaults: build, 5, every kind)
#   TINDREL_PEERS_FILES: where the kinds are (default build-bench/peers). ImageMagick's frames
#   and the choices found are kept in build-bench/floor/KIND/; delete it to search again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-5}
shift $(($# > 2 ? 2 : $#))
split="$build/tindrel-split"
floor="$build/bench_floor"
files=${TINDREL_PEERS_FILES:-$root/build-bench/peers}
cache="$root/build-bench/floor"
work=$(mktemp -d /tmp/tindrel-floor-XXXXXX)
trap 'rm -rf "$work"' EXIT
# shellcheck source=bench/peer-kinds.sh
source "$root/bench/peer-kinds.sh"
kinds=("${peerKinds[@]}")
[ $# -gt 0 ] && kinds=("$@")

# ImageMagick's PNG of every frame, made once. It reads an APNG as its first picture only, so
# it encodes the split's frames of an APNG instead (on the WebP kinds that gives the same
# bytes, frame for frame, as reading the WebP).
magickFrames() {  # kind -> its folder
  local kind=$1 dir="$cache/$1/magick"
  if [ ! -e "$dir/done" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    case $kind in
      *.apng)
        "$split" -q -o "$work/apng" "$files/$kind" >/dev/null
        local n
        n=$(find "$work/apng" -name '*.png' | wc -l)
        convert "$work/apng/Split-$kind/%d.png[0-$((n - 1))]" "$dir/%d.png"
        rm -rf "$work/apng"
        ;;
      *) convert "$files/$kind" -coalesce "$dir/%d.png" ;;
    esac
    touch "$dir/done"
  fi
  echo "$dir"
}

log="$work/runs"
: >"$log"
echo "$("$split" --version 2>/dev/null | head -1), $(nproc) cores, $rounds rounds"
echo "load average before: $(load)"
for kind in "${kinds[@]}"; do
  magickFrames "$kind" >/dev/null
  # The search (on 4 threads) and the check of its PNGs, outside the rounds.
  "$floor" --runs 1 --choices "$cache/$kind/choices" --out "$work" "$(magickFrames "$kind")" \
    "$files/$kind" | grep -v '^floor '
done

run() {  # kind tool command...
  local kind=$1 tool=$2
  shift 2
  rm -rf "$work/out" && mkdir -p "$work/out"
  /usr/bin/time -o "$work/time" -f '%e %U %S' "$@" >/dev/null
  printf '%s %s %s %s\n' "$kind" "$tool" "$(awk '{printf "%.3f", $2 + $3}' "$work/time")" \
    "$(find "$work/out" -name '*.png' -printf '%s\n' | awk '{s += $1} END {print s + 0}')" >>"$log"
}

for ((r = 0; r < rounds; ++r)); do
  for kind in "${kinds[@]}"; do
    f="$files/$kind"
    "$floor" --runs 1 --choices "$cache/$kind/choices" --out "$work" "$(magickFrames "$kind")" \
      "$f" | grep '^floor ' >>"$log"
    run "$kind" j1 "$split" -q -j 1 -o "$work/out" "$f"
    run "$kind" default "$split" -q -o "$work/out" "$f"
  done
  echo "load average after round $((r + 1)): $(load)"
done

python3 - "$log" <<'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
floors = [r for r in rows if r[0] == "floor"]
kinds = list(dict.fromkeys(r[1] for r in floors))
def med(values):
    return statistics.median(float(v) for v in values)
print("\nCPU s, medians; bytes ÷ ImageMagick's; \"own choice\": encoding every frame at the"
      " writer's defaults, as the split does")
print("| kind | frames | decode+compose | encode | write | floor | `-j 1` | ÷ floor | default |"
      " ÷ floor | floor bytes | split bytes | own choice: encode, bytes |")
print("|---|---|---|---|---|---|---|---|---|---|---|---|---|")
for k in kinds:
    fl = [r for r in floors if r[1] == k]
    a, b, c, d = (med(r[i] for r in fl) / 1e3 for i in (3, 4, 5, 9))
    total = a + b + c
    j1 = [r for r in rows if r[0] == k and r[1] == "j1"]
    dj = [r for r in rows if r[0] == k and r[1] == "default"]
    cj1, cdj = med(r[2] for r in j1), med(r[2] for r in dj)
    magick = int(fl[-1][7])
    unmet = int(fl[-1][8])
    note = " (%d frames over at every choice)" % unmet if unmet else ""
    print("| %s | %s | %.3f | %.3f | %.3f | %.3f | %.2f | %.2f | %.2f | %.2f | %.3f%s | %.3f |"
          " %.3f, %.3f |" % (k, fl[-1][2], a, b, c, total, cj1, cj1 / total, cdj, cdj / total,
                           int(fl[-1][6]) / magick, note, int(j1[-1][3]) / magick, d,
                           int(fl[-1][10]) / magick))
print("\nThe split's excess over the floor, s: each part timed alone on one thread by bench_floor,"
      " the rest (threads, hand-offs, the record, process start) is what -j 1 takes beyond them")
print("| kind | own choice − floor's encode | saves − plain write | pixel hashes |"
      " changed-pixel counts | source SHA-256 | floor + these | `-j 1` | rest | default − `-j 1` |")
print("|---|---|---|---|---|---|---|---|---|---|")
for k in kinds:
    fl = [r for r in floors if r[1] == k]
    a, b, c, d, sv, hs, ct, sh = (med(r[i] for r in fl) / 1e3 for i in (3, 4, 5, 9, 11, 12, 13, 14))
    cj1 = med(r[2] for r in rows if r[0] == k and r[1] == "j1")
    cdj = med(r[2] for r in rows if r[0] == k and r[1] == "default")
    model = a + d + sv + hs + ct + sh
    print("| %s | %.3f | %.3f | %.3f | %.3f | %.3f | %.3f | %.2f | %.3f | %.2f |" % (
        k, d - b, sv - c, hs, ct, sh, model, cj1, cj1 - model, cdj - cj1))
PY
echo "load average at the end: $(load)"
