#!/usr/bin/env bash
# Draws the web app's icons into src/platform/web/pwa (scripts/web.sh copies that folder into the
# site) with the game's own icon drawing, the desktop's icon: the installer's 192 and 512 pixel
# pictures in icons/, the square full-bleed one that Android cuts to its launcher's shape
# (icons/icon-maskable-512.png), apple-touch-icon.png (180 pixels, square: iOS rounds it), and
# favicon.ico (a 32 pixel PNG inside an icon file) for the browser's tab.
# Usage: scripts/web_icons.sh [TWINLINE_BINARY] [OUT_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/release/twinline}
out=${2:-$here/../src/platform/web/pwa}
mkdir -p "$out/icons"
for side in 192 512; do
  "$bin" --write-icon "$out/icons/icon-$side.png" --icon-size "$side"
done
"$bin" --write-icon "$out/icons/icon-maskable-512.png" --icon-size 512 --icon-full-bleed
"$bin" --write-icon "$out/apple-touch-icon.png" --icon-size 180 --icon-full-bleed
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bin" --write-icon "$tmp/icon-32.png" --icon-size 32
/usr/bin/python3 - "$tmp/icon-32.png" "$out/favicon.ico" <<'PY'
import struct, sys
png = open(sys.argv[1], "rb").read()
# One entry: 32 x 32, 32 bits a pixel, the PNG stored whole after the 6 + 16 byte header.
head = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 32, 32, 0, 0, 1, 32, len(png), 22)
open(sys.argv[2], "wb").write(head + png)
PY
