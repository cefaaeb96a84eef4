#!/usr/bin/env bash
# Peak resident memory (a) of the window showing a level of "Main" for 20 s (dummy video
# driver, software renderer) and (b) of the game playing a level through the driver with
# screenshots on (so the renderer and all pictures are loaded).
# Usage: bench/engine_memory.sh [path/to/twinline]
set -euo pipefail
bin=${1:-build/default/twinline}
here=$(cd "$(dirname "$0")" && pwd)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TWINLINE_DATA_DIR="$data"
/usr/bin/time -f "window, Main for 1200 frames: peak RSS %M kB, CPU %U s user %S s system, %e s" \
  "$bin" --software-renderer --scene Main --quit-after-frames 1200 2>&1 >/dev/null | grep 'peak RSS'
# The driver process's own peak (the python bot is not counted: time measures the game).
cat > "$data/wrap.sh" <<WRAP
#!/usr/bin/env bash
exec /usr/bin/time -o "$data/rss.txt" -f "%M" "$bin" "\$@"
WRAP
chmod +x "$data/wrap.sh"
if python3 "$here/engine_play_level.py" "$data/wrap.sh" 0 --screenshots; then
  echo "driver, one classic level played to the empty board with screenshots: peak RSS $(cat "$data/rss.txt") kB"
else
  echo "driver run did not empty the board (peak RSS $(cat "$data/rss.txt" 2>/dev/null || echo ?) kB)"
fi
