#!/usr/bin/env bash
# Draws the web app's icons with the game's own icon drawing (the desktop's icon), into icons/.
# Usage: platform/web/pwa/make_icons.sh [TWINLINE_BINARY] [OUT_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../../../build/release/twinline}
out=${2:-$here/icons}
mkdir -p "$out"
for side in 192 512; do
  "$bin" --write-icon "$out/icon-$side.png" --icon-size "$side"
done
