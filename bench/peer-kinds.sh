# Sourced by bench/peers.sh (which makes the kinds), bench/floor.sh and bench/compression.sh.
# shellcheck shell=bash
# shellcheck disable=SC2034  # peerKinds is read by the scripts that source this
peerKinds=(dithered-480x360.gif render-1280x720.gif screen-1280x720.gif life-640x480.gif
  local-640x360.gif strip-48x48-4000.gif video-480x360.apng lossy-480x360.webp
  lossless-480x360.webp)
bytesIn() { find "$1" -name '*.png' -printf '%s\n' | awk '{s += $1} END {print s + 0}'; }
load() { cut -d' ' -f1-3 /proc/loadavg; }
