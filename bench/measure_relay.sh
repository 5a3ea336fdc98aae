#!/usr/bin/env bash
# The relay's figures of docs/performance.md: a match server on the loopback
# pinned to one core, the load generator (build/bin/relay-load) pinned to
# the other, playing relayed matches at a match's real rate (25 packets a
# second each way per player). For each number of matches a fresh server,
# SECONDS of play (30 by default): packets delivered, the delay through the
# relay (p50, p99, largest) and the share of its core the server used. The
# capacity of one core is then estimated from the largest load that was
# delivered whole (matches divided by the share of the core they took), and
# the delay measured again at half of it.
# Usage: bench/measure_relay.sh [SECONDS [MATCHES...]]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
loads=("$@")
[ ${#loads[@]} -gt 0 ] || loads=(100 250 500 1000 1500)
server=build/bin/quellor-server
load=build/bin/relay-load
[ -x "$server" ] && [ -x "$load" ] || { echo "build first: $server and $load" >&2; exit 2; }
cores=$(nproc)
server_core=0
load_core=$((cores > 1 ? 1 : 0))
server_pid=""
trap '[ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true' EXIT

free_port() {
    python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# run MATCHES: one measurement on a fresh server; prints relay-load's line.
run() {
    local port out
    port=$(free_port)
    out=$(mktemp)
    taskset -c "$server_core" timeout -k 5 $((seconds + 180)) \
        "$server" --port "$port" --max-rooms $(($1 + 100)) >"$out" 2>&1 &
    server_pid=$!
    sleep 0.5
    taskset -c "$load_core" timeout -k 5 $((seconds + 150)) "$load" "$port" "$1" "$seconds" "$server_pid" || true
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
    rm -f "$out"
}

best=0
best_share=0
for matches in "${loads[@]}"; do
    line=$(run "$matches")
    echo "$line"
    share=$(sed -n 's/.*server core \([0-9.]*\) %.*/\1/p' <<<"$line")
    delivered=$(sed -n 's/.*received [0-9]* (\([0-9.]*\) %).*/\1/p' <<<"$line")
    if [ -n "$share" ] && [ -n "$delivered" ] &&
        awk -v d="$delivered" -v s="$share" 'BEGIN { exit !(d >= 99 && s > 0 && s < 95) }'; then
        best=$matches
        best_share=$share
    fi
done
[ "$best" -gt 0 ] || { echo "no load was delivered whole" >&2; exit 1; }
capacity=$(awk -v m="$best" -v s="$best_share" 'BEGIN { printf "%d", m * 100 / s }')
echo "capacity of one core: about $capacity relayed matches ($best matches took $best_share % of it)"
half=$((capacity / 2))
echo "at half of it, $half matches:"
run "$half"
