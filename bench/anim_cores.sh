#!/usr/bin/env bash
# tindrel-split of the 480x360, 150-frame APNG, WebP and AVIF of bench/anim_compare.sh at -j 1, 4
# and every core, one or two builds alternating round by round: median CPU (user + system) and
# wall time per build, format and -j, with the load average at the start.
# Usage: bench/anim_cores.sh ROUNDS BUILD_DIR [OTHER_BUILD_DIR]  (run anim_compare.sh once first:
#        it makes build-bench/anims)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=$1
shift
builds=("$@")
anims="$root/build-bench/anims"
work=$(mktemp -d /tmp/tindrel-anim-cores-XXXXXX)
trap 'rm -rf "$work"' EXIT
cores=$(nproc)
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 0; round < rounds; round++)); do
  for format in apng webp avif; do
    for jobs in 1 4 "$cores"; do
      for build in "${builds[@]}"; do
        rm -rf "$work/out"
        /usr/bin/time -f "%U %S %e" -o "$work/time" "$build/tindrel-split" -q -j "$jobs" \
          -o "$work/out" "$anims/video-480x360.$format" >/dev/null
        read -r user sys wall <"$work/time"
        echo "$build $format $jobs $(echo "$user + $sys" | bc) $wall" >>"$work/runs"
      done
    done
  done
done
python3 - "$work/runs" <<'PY'
import collections, statistics, sys
runs = collections.defaultdict(list)
for line in open(sys.argv[1]):
    build, fmt, jobs, cpu, wall = line.split()
    runs[(fmt, int(jobs), build)].append((float(cpu), float(wall)))
print(f"{'format':6} {'-j':>3}  {'CPU s':>6} {'wall s':>6}  build")
for (fmt, jobs, build), values in sorted(runs.items()):
    cpu = statistics.median(v[0] for v in values)
    wall = statistics.median(v[1] for v in values)
    print(f"{fmt:6} {jobs:3}  {cpu:6.3f} {wall:6.3f}  {build}")
PY
