#!/usr/bin/env bash
# CPU of an idle screen on the desktop: the title and a level nobody touches (dummy video
# driver, software renderer), as a share of one core. Each scene runs twice, for W and for
# W + 10 s worth of frames; the difference is the cost of 10 s of standing still, start-up taken off.
# Usage: bench/engine_idle.sh [path/to/twinline] [warm-up frames, default 360] [WIDTHxHEIGHT, default 1280x720]
set -euo pipefail
bin=${1:-build/default/twinline}
warm=${2:-360}
size=${3:-1280x720}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TWINLINE_DATA_DIR="$data"
cpu() { # scene frames -> CPU seconds (user + system) of the whole run
  /usr/bin/time -o "$data/time" -f '%U %S' "$bin" --software-renderer --server none --size "$size" --scene "$1" \
    --quit-after-frames "$2" >/dev/null 2>&1
  awk '{ print $1 + $2 }' "$data/time"
}
"$bin" --software-renderer --server none --quit-after-frames 1 >/dev/null 2>&1 || true  # warm the caches
for scene in Title Main; do
  short=$(cpu "$scene" "$warm")
  long=$(cpu "$scene" $((warm + 600)))
  awk -v s="$scene" -v a="$short" -v b="$long" \
    -v z="$size" 'BEGIN { printf "idle %s on the desktop at %s: %.1f %% of a core (%.2f s CPU for 600 more frames)\n", s, z, 100 * (b - a) / 10, b - a }'
done
