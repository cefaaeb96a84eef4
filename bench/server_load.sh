#!/usr/bin/env bash
# Load test of twinline-server with wrk: 1,000 players, keep-alive, the mix of bench/server_mix.lua,
# the server (and PostgreSQL) pinned to 2 cores, wrk on others. First the machine's ceiling on the
# same cores (bench/server_http_ceiling, a minimal epoll server with a fixed answer); then SQLite:
# the mix, its peak memory, the mix again beside 1,000 slow connections, and memory before and after
# 6 connections each send 400 MB of headers; then the mix on PostgreSQL, then the ranking benchmark
# (bench/server_ranking: 1,000,000 players in one week) on both.
#   bench/server_load.sh [BUILD_DIR] [SECONDS]
# BUILD_DIR defaults to build/default; it must hold server/twinline-server.
# MODE=saverecord sends challenge record uploads alone instead of the mix.
# SQLITE_ONLY=1 leaves out PostgreSQL and the ranking benchmark; SLOW_CLIENTS=N changes the 1,000
# (0: the mix twice, to compare); THREADS=N the server's --threads (default: the server's own).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/default}
seconds=${2:-20}
server=$build/server/twinline-server
players=1000
cores_server=${CORES_SERVER:-0,1}
cores_wrk=${CORES_WRK:-2,3}
pgbin=/usr/lib/postgresql/15/bin
[ -x "$server" ] || { echo "no $server: build first (scripts/build.sh)"; exit 1; }
ulimit -n "$(ulimit -Hn)"  # the slow clients hold a thousand sockets
command -v wrk >/dev/null || { echo "wrk is missing (apt-get install wrk)"; exit 1; }

work=$(mktemp -d /tmp/twinline-bench-XXXXXX)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  if [ -f "$work/pg/data/PG_VERSION" ]; then as_pg "$pgbin/pg_ctl" -D "$work/pg/data" -m fast -w stop >/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
rss_kb() { sed -n "s/^$2:[[:space:]]*\([0-9]*\) kB/\1/p" "/proc/$1/status"; }

ceiling() {
  local cport; cport=$(free_port)
  local ncores; ncores=$(taskset -c "$cores_server" nproc)
  taskset -c "$cores_server" "$build/bench/server_http_ceiling" "$cport" "$ncores" >/dev/null &
  local cpid=$!
  sleep 0.5
  echo "== ceiling: minimal epoll server, fixed JSON, 64 connections, ${seconds}s, cores $cores_server"
  taskset -c "$cores_wrk" wrk -t4 -c64 -d"${seconds}s" -s "$here/server_fixed.lua" "http://127.0.0.1:$cport" | tail -1
  kill "$cpid"; wait "$cpid" 2>/dev/null || true
}

start_server() {  # storage flags...
  # All players register from this one address.
  local limit=()
  "$server" --help | grep -q -- --register-limit && limit=(--register-limit 1000000)
  # The mix's battles carry no moves: it measures the server's handling, not the replay check.
  "$server" --help | grep -q -- --no-verified-battles && limit+=(--no-verified-battles)
  [ -n "${THREADS:-}" ] && limit+=(--threads "$THREADS")
  taskset -c "$cores_server" "$server" --listen 127.0.0.1:0 --log-level warn "${limit[@]}" "$@" \
    >"$work/server.out" 2>"$work/server.err" &
  pid=$!
  echo "server pid $pid" >&2
  for _ in $(seq 100); do grep -q "^listening on" "$work/server.out" 2>/dev/null && break; sleep 0.1; done
  port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$work/server.out")
  [ -n "$port" ] || { cat "$work/server.err"; exit 1; }
}

register_players() {
  seq "$players" | xargs -P 16 -I{} curl -s -d "username=loadplayer{}&user_pass=load-pass-{}&user_email=p{}@example.com" \
    "http://127.0.0.1:$port/register/1" | jq -r '.data.user_id + " " + .data.token' >"$work/players.txt"
  [ "$(wc -l <"$work/players.txt")" -eq "$players" ] || { echo "registration failed"; exit 1; }
}

run() {  # label, storage flags...
  local label=$1; shift
  "$server" "$@" seed --bots "$players" --seed 1 2>>"$work/seed.err"
  start_server "$@"
  register_players
  echo "== $label: $players players and $players bots, 64 connections, ${seconds}s, ${MODE:-mix}, server on cores $cores_server"
  echo 5 >"/proc/$pid/clear_refs"  # the peak of the mix, not of the registrations' password hashes
  mix
  if [ "$label" = "SQLite" ]; then
    echo "peak RSS under the mix: $(rss_kb "$pid" VmHWM) kB"
    [ -n "${MIX_ONLY:-}" ] && { kill "$pid"; wait "$pid" || true; pid=""; return; }
    local nslow=${SLOW_CLIENTS:-1000}
    echo "== $label beside $nslow slow connections (a header line a second each, never a whole request)"
    local slow=""
    if [ "$nslow" -gt 0 ]; then
      taskset -c "$cores_wrk" python3 "$here/server_slow_clients.py" "$port" "$nslow" "$((seconds + 4))" &
      slow=$!
    fi
    sleep 2
    mix
    [ -n "$slow" ] && wait "$slow"
    sleep 1
    local before; before=$(rss_kb "$pid" VmRSS)
    taskset -c "$cores_wrk" python3 "$here/server_headers_flood.py" "$port" 6 400
    sleep 1
    echo "RSS before the header flood $before kB, after $(rss_kb "$pid" VmRSS) kB (peak $(rss_kb "$pid" VmHWM) kB)"
  fi
  kill "$pid"; wait "$pid" || true; pid=""
}

# CPU ticks of the server and, when it runs, of PostgreSQL with its backends.
cpu_ticks() {
  local pids=("$pid") pg="$work/pg/data/postmaster.pid"
  if [ -f "$pg" ]; then local pm; pm=$(head -1 "$pg"); pids+=("$pm" $(pgrep -P "$pm")); fi
  local total=0 p
  for p in "${pids[@]}"; do
    [ -r "/proc/$p/stat" ] || continue
    total=$((total + $(sed 's/^.*) //' "/proc/$p/stat" | awk '{print $12 + $13}')))
  done
  echo "$total"
}

mix() {  # one connection a thread: a battle follows its own getrecord answer
  local before; before=$(cpu_ticks)
  local line; line=$(PLAYERS="$work/players.txt" MODE="${MODE:-mix}" taskset -c "$cores_wrk" wrk -t64 -c64 \
    -d"${seconds}s" --latency -s "$here/server_mix.lua" "http://127.0.0.1:$port" | tail -1)
  echo "$line"
  # On a shared machine the CPU a request costs moves less than the requests a second do.
  local ticks=$(( $(cpu_ticks) - before )) requests; requests=$(echo "$line" | awk '{print $2}')
  [ "$requests" -gt 0 ] 2>/dev/null &&
    echo "CPU of the server (and PostgreSQL): $((ticks * 1000000 / $(getconf CLK_TCK) / requests)) us a request"
}

[ -x "$build/bench/server_http_ceiling" ] && ceiling
run "SQLite" --storage sqlite --data-dir "$work/sqlite"
[ -n "${SQLITE_ONLY:-}" ] && exit 0

if [ -x "$pgbin/pg_ctl" ]; then
  mkdir -p "$work/pg"; [ "$(id -u)" -eq 0 ] && chown postgres "$work" "$work/pg"
  as_pg "$pgbin/initdb" -D "$work/pg/data" -U twinline -A trust -E UTF8 --locale=C >/dev/null
  as_pg taskset -c "$cores_server" "$pgbin/pg_ctl" -D "$work/pg/data" -l "$work/pg/log" -w \
    -o "-c listen_addresses='' -c unix_socket_directories='$work/pg' -c max_connections=200" start >/dev/null
  # 8 connections: with more backends than about four per server core, PostgreSQL only queues them
  # (pool 32: p99 about 130 ms; pool 8: about 55 ms, the same throughput).
  run "PostgreSQL" --storage postgres --pg "host=$work/pg user=twinline dbname=postgres" --pg-pool 8
  as_pg "$pgbin/createdb" -h "$work/pg" -U twinline ranking
  export TWINLINE_BENCH_PG="host=$work/pg user=twinline dbname=ranking"
fi
if [ -x "$build/bench/server_ranking" ]; then
  echo "== ranking with 1,000,000 players in one week"
  "$build/bench/server_ranking" 2>/dev/null | grep "^BM_"
fi
