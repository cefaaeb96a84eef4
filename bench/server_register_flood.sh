#!/usr/bin/env bash
# Read latency while 200 parallel clients register from one address (2,000 attempts).
#   bench/server_register_flood.sh SERVER [SERVER FLAGS...]
set -u
server=$1; shift
dir=$(mktemp -d /tmp/twinline-flood-XXXXXX)
"$server" --data-dir "$dir" --listen 127.0.0.1:0 --threads 256 --log-level warn "$@" > "$dir/out" 2> "$dir/err" &
pid=$!
for _ in $(seq 50); do grep -q listening "$dir/out" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$dir/out")
A=$(curl -s -d "username=reader_1&user_pass=secret-pass&user_email=r@example.com" http://127.0.0.1:$port/register/1)
id=$(echo "$A" | jq -r .data.user_id); tok=$(echo "$A" | jq -r .data.token)
reads() { for i in $(seq 40); do curl -s -o /dev/null -w "%{time_total}\n" -H "Authorization: Bearer $tok" -d "" http://127.0.0.1:$port/getuserdata/$id; sleep 0.05; done; }
quiet=$(reads | sort -n | awk '{a[NR]=$1} END {printf "median %.1f ms, max %.1f ms", a[int(NR/2)]*1000, a[NR]*1000}')
start=$(date +%s.%N)
seq 2000 | xargs -P 200 -I{} curl -s -w "\n" -d "username=flood{}&user_pass=flood-pass&user_email=f{}@example.com" http://127.0.0.1:$port/register/1 > "$dir/codes" &
fl=$!
sleep 0.5
busy=$(reads | sort -n | awk '{a[NR]=$1} END {printf "median %.1f ms, max %.1f ms", a[int(NR/2)]*1000, a[NR]*1000}')
wait $fl
end=$(date +%s.%N)
made=$(grep -c '"errorcode":1' "$dir/codes")
echo "reads alone: $quiet; during the flood: $busy; accounts made: $made in $(awk "BEGIN {printf \"%.1f\", $end - $start}") s (the other attempts refused)"
kill $pid; wait $pid 2>/dev/null; rm -rf "$dir"
