#!/usr/bin/env bash
# Hostile WebSocket clients against quellor-server on the loopback
# (server-web-hostile): the server on a port of its own, a room of two
# WebSocket players relayed while garbage, text and huge frames, a slow
# reader under a relayed flood, many connections from one address and
# silent ones arrive; then SIGTERM must still end the server cleanly.
# Usage: web_hostile.sh QUELLOR-SERVER SERVER-WEB-HOSTILE
set -euo pipefail
server=$1
hostile=$2
# Longer than it takes the server to find the slow reader: its kernel
# buffers filling at the relay's rate, then its queue standing still for
# the server's 10 s.
SECONDS_OF_ATTACK=25
RSS_ALLOWANCE_KB=8192
MAX_PER_ADDRESS=24

here=$(dirname "$(realpath "$0")")
# shellcheck source=server_script.sh
source "$here/server_script.sh"
server_begin "server web hostile"

# Port 0: the server takes a free one (UDP and TCP alike) and names it.
server_start TCP "$server" --max-per-address "$MAX_PER_ADDRESS"

status=0
timeout -k 5 $((SECONDS_OF_ATTACK + 90)) "$hostile" "$port" "$server_pid" "$SECONDS_OF_ATTACK" \
    "$RSS_ALLOWANCE_KB" "$MAX_PER_ADDRESS" >"$work/hostile.out" 2>&1 || status=$?
cat "$work/hostile.out"
[ "$status" -eq 0 ] || fail "server-web-hostile: status $status"
kill -0 "$server_pid" 2>/dev/null || fail "the server ended under attack"

server_stop
echo "server web hostile: all checks passed"
