#!/usr/bin/env bash
# How long the program takes to end after its window is closed: idle (a GIF loaded), and while a
# split runs (the window asks "A split is running. Stop it and quit?", the script answers Yes).
# Drives the real window on a private Xvfb display with a window manager, as a user would; the
# clicks are placed relative to the window, so a changed layout needs new offsets here.
# Needs xvfb, openbox, xdotool and wmctrl (TINDREL_BENCH_DEPS=1 scripts/install-deps.sh).
# Usage: bench/window_close.sh [BUILD_DIR] [ROUNDS] [GIF]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-5}
gif=${3:-$root/build-bench/gifs/video-240x180-2000.gif}
[ -f "$gif" ] || "$root/bench/make-gifs.sh" "$root/build-bench/gifs" >/dev/null
work=$(mktemp -d /tmp/tindrel-close-XXXXXX)
export HOME=$work/home XDG_RUNTIME_DIR=$work/run DISPLAY=:$((100 + RANDOM % 800))
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
Xvfb "$DISPLAY" -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
openbox >/dev/null 2>&1 &
sleep 1

click() {  # x y, relative to the window
  xdotool mousemove --window "$window" "$1" "$2" click 1
}

# Starts the program, opens $gif and selects its row; sets $pid and $window.
start() {
  "$build/tindrel" >/dev/null 2>&1 &
  pid=$!
  sleep 2.5
  window=$(xdotool search --onlyvisible --name '^Tindrel$' | head -1)
  xdotool key ctrl+o && sleep 1.2
  xdotool type --delay 5 "$gif" && xdotool key Return && sleep 1
  click 190 195 && sleep 0.5  # "Select All"
}

# Closes the window (answering Yes when asked) and sets $seconds to the time until the process
# ended (not in a subshell: only this shell can wait for the program).
closeAndTime() {  # asked
  wmctrl -c Tindrel
  if [ "$1" = asked ]; then
    sleep 0.7
  fi
  local t0
  t0=$(date +%s.%N)
  [ "$1" = asked ] && xdotool key Return
  # A split that ended before the close left its end message up: the window stays.
  (sleep 20 && kill "$pid" 2>/dev/null) &
  wait "$pid" || true
  kill $! 2>/dev/null || true
  seconds=$(echo "$(date +%s.%N) - $t0" | bc)
}

idle=() stopped=()
for ((round = 1; round <= rounds; round++)); do
  start
  closeAndTime idle
  idle+=("$seconds")
  rm -rf "$work/out" && mkdir -p "$work/out"
  start
  click 416 195 && sleep 1  # "Split Selected", then "Yes"
  xdotool key Return && sleep 1.2
  xdotool type --delay 5 "$work/out" && xdotool key Return && sleep 0.5
  closeAndTime asked
  stopped+=("$seconds")
  folder="$work/out/Split-$(basename "$gif")"
  [ -d "$folder" ] || echo "round $round: no split started (clicks missed?)" >&2
  [ -f "$folder/frames.json" ] &&
    echo "round $round: the split ended before the close; use a longer GIF" >&2
done
python3 - "${idle[*]}" "${stopped[*]}" <<'PY'
import statistics, sys
for name, values in zip(("idle", "split running"), sys.argv[1:]):
    v = [float(x) for x in values.split()]
    print("%-14s close to exit: median %.3f s, max %.3f s (%d rounds)"
          % (name, statistics.median(v), max(v), len(v)))
PY
