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

work=$(mktemp -d)
server_pid=""
cleanup() {
    if [ -n "$server_pid" ]; then kill -9 "$server_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL (server web hostile): $*" >&2
    echo "--- the server's log:" >&2
    cat "$work/server.out" >&2 || true
    exit 1
}

# Port 0: the server takes a free one (UDP and TCP alike) and names it.
"$server" --port 0 --max-per-address "$MAX_PER_ADDRESS" >"$work/server.out" 2>&1 &
server_pid=$!
deadline=$((SECONDS + 20))
until grep -q 'TCP port [1-9]' "$work/server.out"; do
    kill -0 "$server_pid" 2>/dev/null || fail "the server ended at its start"
    [ $SECONDS -lt $deadline ] || fail "the server did not say its port"
    sleep 0.1
done
port=$(sed -n 's/.*TCP port \([0-9]*\).*/\1/p' "$work/server.out" | head -n 1)

status=0
timeout -k 5 $((SECONDS_OF_ATTACK + 90)) "$hostile" "$port" "$server_pid" "$SECONDS_OF_ATTACK" \
    "$RSS_ALLOWANCE_KB" "$MAX_PER_ADDRESS" >"$work/hostile.out" 2>&1 || status=$?
cat "$work/hostile.out"
[ "$status" -eq 0 ] || fail "server-web-hostile: status $status"
kill -0 "$server_pid" 2>/dev/null || fail "the server ended under attack"

kill -TERM "$server_pid"
status=0
wait "$server_pid" || status=$?
server_pid=""
[ "$status" -eq 0 ] || fail "the server ended with status $status after SIGTERM"
grep -q '^quellor-server stopped$' "$work/server.out" || fail "no line of the server's stop"
echo "server web hostile: all checks passed"
