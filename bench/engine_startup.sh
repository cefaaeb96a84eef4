#!/usr/bin/env bash
# Start of the process to the first drawn frame of "Title" (dummy video driver, software
# renderer), over several runs; also the cost before main() (dynamic loading) via --version.
# Usage: bench/engine_startup.sh [path/to/twinline] [runs]
set -euo pipefail
bin=${1:-build/default/twinline}
runs=${2:-10}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TWINLINE_DATA_DIR="$data"
"$bin" --software-renderer --quit-after-frames 1 >/dev/null 2>&1  # warm the disk caches once
firsts=() walls=() pre=()
for _ in $(seq "$runs"); do
  s=$(date +%s%N)
  line=$("$bin" --software-renderer --quit-after-frames 1 2>&1 | grep -o 'first frame drawn [0-9.]* ms' || true)
  e=$(date +%s%N)
  firsts+=("$(echo "$line" | grep -o '[0-9.]*' | head -1)")
  walls+=("$(( (e - s) / 1000000 ))")
  s=$(date +%s%N); "$bin" --version >/dev/null; e=$(date +%s%N)
  pre+=("$(( (e - s) / 1000000 ))")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo "main() to first frame of Title: median $(median "${firsts[@]}") ms (runs: ${firsts[*]})"
echo "exec to exit of --version (loading before main): median $(median "${pre[@]}") ms"
echo "exec to exit of a one-frame run (start, first frame, shutdown): median $(median "${walls[@]}") ms"
