#!/usr/bin/env bash
# CPU time an idle twinline-server uses over 10 s, on 2 pinned cores (8 connection loops).
# Usage: bench/server_idle.sh [path/to/twinline-server] [seconds]
set -euo pipefail
server=${1:-build/default/server/twinline-server}
secs=${2:-10}
dir=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$dir"' EXIT
taskset -c "${CORES:-0,1}" "$server" --data-dir "$dir" --listen 127.0.0.1:0 --port-file "$dir/port" 2>"$dir/log" &
pid=$!
for _ in $(seq 50); do [ -s "$dir/port" ] && break; sleep 0.1; done
sleep 1
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
# Wake-ups: the voluntary context switches of all its threads.
wakes() { cat /proc/"$pid"/task/*/status | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n}'; }
before=$(ticks)
wakes_before=$(wakes)
sleep "$secs"
after=$(ticks)
wakes_after=$(wakes)
hz=$(getconf CLK_TCK)
echo "idle: $(awk -v t=$((after - before)) -v hz="$hz" 'BEGIN {printf "%.2f", t / hz}') CPU s over ${secs} s," \
  "$((wakes_after - wakes_before)) wake-ups, $(ls /proc/$pid/task | wc -l) threads"
