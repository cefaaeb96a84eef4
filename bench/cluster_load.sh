#!/usr/bin/env bash
# The mix of bench/server_mix.lua (1,000 players, 1,000 bots, 64 connections) on the cluster of
# scripts/cluster.sh: once through HAProxy to its three processes, once straight to one of them, on
# the same PostgreSQL. Every process of the cluster is pinned after the start:
#   CORES_SERVER=0,1    the servers, HAProxy and PostgreSQL together (the first comparison), or
#   CORES_EACH="0,1 2,3 4,5" CORES_DB=6,7   a core pair per server, PostgreSQL (and HAProxy, unless
#                       CORES_HAPROXY names others) apart
#   CORES_WRK=8-11      wrk
#   bench/cluster_load.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
# Servers without a drain (older builds, to compare with) get none.
"$build/server/twinline-server" --help | grep -q -- --drain-seconds || export TWINLINE_DRAIN_SECONDS=0
seconds=${2:-10}
players=1000
cores_wrk=${CORES_WRK:-8-11}
export TWINLINE_SERVER=$build/server/twinline-server
export TWINLINE_SERVER_ARGS="--register-limit 1000000 --log-level warn"
work=$(mktemp -d /tmp/twinline-cluster-bench-XXXXXX)
chmod 755 "$work"
cleanup() {
  "$here/../scripts/cluster.sh" down "$work" || true
  rm -rf "$work"
}
trap cleanup EXIT

base=$("$here/../scripts/cluster.sh" up "$work" | tail -1)
pg="host=127.0.0.1 port=$(cat "$work/pg.port") user=twinline dbname=twinline"
"$TWINLINE_SERVER" seed --bots "$players" --seed 1 --storage postgres --pg "$pg" 2>"$work/seed.err"

pin() {  # cores pid...
  local cores=$1
  shift
  for p in "$@"; do taskset -a -p -c "$cores" "$p" >/dev/null; done
}
postgres_pids() {
  local main
  main=$(head -1 "$work/pg/data/postmaster.pid")
  echo "$main" $(pgrep -P "$main")
}
if [ -n "${CORES_EACH:-}" ]; then
  read -r -a each <<<"$CORES_EACH"
  for n in 1 2 3; do pin "${each[$((n - 1))]}" "$(cat "$work/server$n.pid")"; done
  pin "${CORES_DB:?CORES_DB with CORES_EACH}" $(postgres_pids)
  pin "${CORES_HAPROXY:-$CORES_DB}" "$(cat "$work/haproxy.pid")"
  echo "servers on ${CORES_EACH}, PostgreSQL on $CORES_DB, HAProxy on ${CORES_HAPROXY:-$CORES_DB}, wrk on $cores_wrk"
else
  cores=${CORES_SERVER:-0,1}
  pin "$cores" $(postgres_pids) "$(cat "$work/haproxy.pid")" $(cat "$work"/server?.pid)
  echo "servers, PostgreSQL and HAProxy on $cores, wrk on $cores_wrk"
fi

seq "$players" | xargs -P 16 -I{} curl -s -d "username=loadplayer{}&user_pass=load-pass-{}&user_email=p{}@example.com" \
  "${base}register/1" | jq -r '.data.user_id + " " + .data.token' >"$work/players.txt"
[ "$(wc -l <"$work/players.txt")" -eq "$players" ] || { echo "registration failed"; exit 1; }

mix() {  # label url
  echo "== $1: ${seconds}s, 64 connections"
  PLAYERS="$work/players.txt" MODE=mix taskset -c "$cores_wrk" wrk -t64 -c64 -d"${seconds}s" --latency \
    -s "$here/server_mix.lua" "$2" | tail -1
}
one="http://127.0.0.1:$(cat "$work/server1.port")"
for round in 1 2; do
  mix "three processes through HAProxy (round $round)" "${base%/}"
  mix "one process, straight (round $round)" "$one"
done
