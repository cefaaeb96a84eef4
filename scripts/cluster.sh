#!/usr/bin/env bash
# A small cluster on this machine, from Debian's packages: a PostgreSQL of its own, three
# twinline-server processes and HAProxy in front, all on 127.0.0.1, their state in DIR.
#
#   scripts/cluster.sh up DIR     start everything; the last line is the balancer's address
#   scripts/cluster.sh roll DIR   restart the servers one after the other (a rolling restart)
#   scripts/cluster.sh down DIR   stop everything that `up` started
#
# The server is $TWINLINE_SERVER, else the newest build (build/release, then build/default);
# TWINLINE_SERVER_ARGS adds flags; TWINLINE_DRAIN_SECONDS (3) and TWINLINE_PG_POOL (8) are the
# servers' --drain-seconds and --pg-pool.
# As root, PostgreSQL runs as the postgres user (it refuses root): DIR must be reachable for it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
pgbin=/usr/lib/postgresql/15/bin
servers=3

die() {
  echo "cluster.sh: $*" >&2
  exit 1
}

usage() { die "usage: cluster.sh up|roll|down DIR"; }

[ $# -eq 2 ] || usage
cmd=$1
dir=$2

as_postgres() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# A port from free_port is only free when asked: another process may bind it before the program
# given it does. The log (from byte $2 on) tells when that is why a start failed; such a start goes
# again on another port, any other failure stops `up`.
size() { stat -c %s "$1" 2>/dev/null || echo 0; }
port_was_taken() { tail -c +"$(($2 + 1))" "$1" 2>/dev/null | grep -q "Address already in use"; }
tries=5

server_binary() {
  if [ -n "${TWINLINE_SERVER:-}" ]; then
    echo "$TWINLINE_SERVER"
    return
  fi
  for b in "$here/build/release/server/twinline-server" "$here/build/default/server/twinline-server"; do
    if [ -x "$b" ]; then
      echo "$b"
      return
    fi
  done
  die "no twinline-server built (scripts/build.sh release), and TWINLINE_SERVER is not set"
}

# Waits until `curl URL` answers 200, for at most $2 tenths of a second, or until process $3 ended.
wait_ok() {
  local url=$1 tenths=$2 pid=$3
  for _ in $(seq "$tenths"); do
    if [ "$(curl -s -o /dev/null -w '%{http_code}' --max-time 1 "$url" || true)" = 200 ]; then return 0; fi
    running "$pid" || return 1
    sleep 0.1
  done
  return 1
}

# A process that ended but was not reaped yet (its parent, init here, reaps when it likes)
# counts as gone.
running() { [ -r "/proc/$1/stat" ] && ! grep -q '^[0-9]* ([^)]*) Z' "/proc/$1/stat"; }
alive() { [ -f "$1" ] && running "$(cat "$1")"; }

# Sends SIGTERM to the process of a pid file and waits up to $2 seconds for it to end.
stop_pid() {
  local file=$1 seconds=$2
  alive "$file" || return 0
  local pid
  pid=$(cat "$file")
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq $((seconds * 10))); do
    running "$pid" || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}

start_server() {
  local n=$1
  local port
  port=$(cat "$dir/server$n.port")
  # Not a child of this script's shell session: it outlives `up`.
  setsid "$(cat "$dir/server.bin")" --storage postgres \
    --pg "host=127.0.0.1 port=$(cat "$dir/pg.port") user=twinline dbname=twinline" \
    --listen "127.0.0.1:$port" $(cat "$dir/server.proxy") --pg-pool "${TWINLINE_PG_POOL:-8}" \
    $([ "${TWINLINE_DRAIN_SECONDS:-3}" = 0 ] || echo --drain-seconds "${TWINLINE_DRAIN_SECONDS:-3}") \
    $(cat "$dir/server.args" 2>/dev/null || true) \
    >>"$dir/server$n.out" 2>>"$dir/server$n.log" </dev/null &
  echo $! >"$dir/server$n.pid"
  wait_ok "http://127.0.0.1:$port/health" 300 "$(cat "$dir/server$n.pid")"
}

# HAProxy's table of servers and their states, from its admin socket.
haproxy_stat() {
  python3 - "$dir/haproxy.sock" <<'PY' 2>/dev/null || true
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
s.sendall(b"show stat\n")
out = b""
while chunk := s.recv(65536):
    out += chunk
sys.stdout.write(out.decode())
PY
}

# Waits until HAProxy sends to server n again (its check passed twice).
wait_in_rotation() {
  local n=$1
  for _ in $(seq 100); do
    if haproxy_stat | grep -q "^twinline_servers,s$n,.*,UP,"; then return 0; fi
    sleep 0.1
  done
  die "HAProxy does not take server $n back"
}

up() {
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  [ ! -f "$dir/haproxy.pid" ] || ! alive "$dir/haproxy.pid" || die "$dir already runs a cluster"
  server_binary >"$dir/server.bin"
  # An older server (to compare with) knows only the bare form of trusting this machine's proxy.
  if "$(cat "$dir/server.bin")" --help | grep -q -- --trusted-proxy; then
    echo "--trusted-proxy 127.0.0.1" >"$dir/server.proxy"
  else
    echo "--forwarded-for" >"$dir/server.proxy"
  fi
  printf '%s ' "${TWINLINE_SERVER_ARGS:-}" >"$dir/server.args"

  # PostgreSQL: its own data folder and a free port, tuned for a test machine.
  if [ ! -f "$dir/pg/data/PG_VERSION" ]; then
    mkdir -p "$dir/pg"
    [ "$(id -u)" -ne 0 ] || chown postgres: "$dir/pg"
    as_postgres "$pgbin/initdb" -D "$dir/pg/data" -U twinline -A trust -E UTF8 --locale=C --no-sync \
      >"$dir/initdb.log" 2>&1 || die "initdb failed (see $dir/initdb.log)"
  fi
  local try from
  for try in $(seq $tries); do
    free_port >"$dir/pg.port"
    from=$(size "$dir/pg/postgres.log")
    if as_postgres "$pgbin/pg_ctl" -D "$dir/pg/data" -l "$dir/pg/postgres.log" -w -t 30 \
      -o "-c listen_addresses=127.0.0.1 -p $(cat "$dir/pg.port") -c unix_socket_directories='$dir/pg' \
          -c max_connections=100 -c shared_buffers=64MB -c fsync=off -c synchronous_commit=off" \
      start >>"$dir/pg_ctl.log" 2>&1; then
      break
    fi
    if [ "$try" -eq $tries ] || ! port_was_taken "$dir/pg/postgres.log" "$from"; then
      tail -n 20 "$dir/pg_ctl.log" "$dir/pg/postgres.log" >&2 2>/dev/null || true
      die "PostgreSQL did not start (see $dir/pg/postgres.log)"
    fi
  done
  if ! psql -h 127.0.0.1 -p "$(cat "$dir/pg.port")" -U twinline -d postgres -tAc \
    "SELECT 1 FROM pg_database WHERE datname='twinline'" | grep -q 1; then
    psql -q -h 127.0.0.1 -p "$(cat "$dir/pg.port")" -U twinline -d postgres -c "CREATE DATABASE twinline" ||
      die "cannot create the database"
  fi

  for n in $(seq $servers); do
    for try in $(seq $tries); do
      free_port >"$dir/server$n.port"
      from=$(size "$dir/server$n.log")
      start_server "$n" && break
      [ "$try" -lt $tries ] && port_was_taken "$dir/server$n.log" "$from" ||
        die "server $n did not start (see $dir/server$n.log)"
    done
  done

  # HAProxy: the configuration an operator copies, with these ports put in, and its connection cap
  # within the open files this machine allows (two descriptors a connection).
  local files maxconn=4096
  files=$(ulimit -Hn)
  if [ "$files" != unlimited ] && [ "$files" -lt $((2 * maxconn + 200)) ]; then maxconn=$(((files - 200) / 2)); fi
  for try in $(seq $tries); do
    free_port >"$dir/haproxy.port"
    sed -e "s/^    maxconn 4096/    maxconn $maxconn/" -e "s/bind 127.0.0.1:8080/bind 127.0.0.1:$(cat "$dir/haproxy.port")/" \
      -e "s/127.0.0.1:8081/127.0.0.1:$(cat "$dir/server1.port")/" \
      -e "s/127.0.0.1:8082/127.0.0.1:$(cat "$dir/server2.port")/" \
      -e "s/127.0.0.1:8083/127.0.0.1:$(cat "$dir/server3.port")/" \
      -e "s|^global|global\n    stats socket $dir/haproxy.sock mode 600 level admin|" \
      "$here/deploy/haproxy/twinline.cfg" >"$dir/haproxy.cfg"
    # Not quiet: a failed start says why.
    haproxy -f "$dir/haproxy.cfg" -D -p "$dir/haproxy.pid" 2>"$dir/haproxy.log" && break
    [ "$try" -lt $tries ] && port_was_taken "$dir/haproxy.log" 0 ||
      die "HAProxy did not start (see $dir/haproxy.log)"
  done
  for n in $(seq $servers); do wait_in_rotation "$n"; done
  echo "http://127.0.0.1:$(cat "$dir/haproxy.port")/"
}

roll() {
  dir=$(cd "$dir" && pwd)
  for n in $(seq $servers); do
    # The drain lets HAProxy take it out of rotation before it stops taking requests.
    stop_pid "$dir/server$n.pid" 60
    start_server "$n" || die "server $n did not start (see $dir/server$n.log)"
    wait_in_rotation "$n"
  done
}

down() {
  [ -d "$dir" ] || return 0
  dir=$(cd "$dir" && pwd)
  stop_pid "$dir/haproxy.pid" 10
  for n in $(seq $servers); do
    # No drain: nothing is in front of them any more. A second signal stops at once.
    if alive "$dir/server$n.pid"; then kill -TERM "$(cat "$dir/server$n.pid")" 2>/dev/null || true; fi
  done
  sleep 0.2
  for n in $(seq $servers); do stop_pid "$dir/server$n.pid" 30; done
  if [ -f "$dir/pg/data/postmaster.pid" ]; then
    as_postgres "$pgbin/pg_ctl" -D "$dir/pg/data" -m fast -w -t 30 stop >>"$dir/pg_ctl.log" 2>&1 || true
  fi
}

case "$cmd" in
up) up ;;
roll) roll ;;
down) down ;;
*) usage ;;
esac
