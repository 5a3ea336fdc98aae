#!/usr/bin/env bash
# Hostile clients against quellor-server on the loopback (server-hostile):
# the server on a port of its own, a normal room relayed while garbage,
# floods, code guessing, silent and oversized connections and malformed
# room packets arrive; then the server's own summary must count the
# malformed packets, and SIGTERM must still end it cleanly.
# Usage: hostile.sh QUELLOR-SERVER SERVER-HOSTILE
set -euo pipefail
server=$1
hostile=$2
# Longer than the server's 30 s limit for a connection in no room, and its
# first summary line comes a minute after its start.
SECONDS_OF_ATTACK=40
# What the server's resident memory may grow by meanwhile: its rooms and
# connections are fixed in number; ENet's queues are bounded.
RSS_ALLOWANCE_KB=8192

here=$(dirname "$(realpath "$0")")
# shellcheck source=server_script.sh
source "$here/server_script.sh"
server_begin "server hostile"

# Port 0: the server takes a free one and names it.
server_start UDP "$server"

status=0
timeout -k 5 $((SECONDS_OF_ATTACK + 60)) "$hostile" "$port" "$server_pid" "$SECONDS_OF_ATTACK" \
    "$RSS_ALLOWANCE_KB" >"$work/hostile.out" 2>&1 || status=$?
cat "$work/hostile.out"
[ "$status" -eq 0 ] || fail "server-hostile: status $status"
sent=$(sed -n 's/^malformed room packets sent: \([0-9]*\)$/\1/p' "$work/hostile.out")
[ -n "$sent" ] || fail "server-hostile did not say how many malformed packets it sent"

# The first summary counts every malformed packet since the start; the
# server drops a connection after a few, so it counts at most those sent.
deadline=$((SECONDS + 45))
until grep -q '^summary: ' "$work/server.out"; do
    kill -0 "$server_pid" 2>/dev/null || fail "the server ended"
    [ $SECONDS -lt $deadline ] || fail "no summary line within a minute of the start"
    sleep 0.5
done
counted=$(sed -n 's/^summary: .* \([0-9]*\) malformed packets dropped.*/\1/p' "$work/server.out" | head -n 1)
echo "the server counted $counted malformed packets (sent: $sent)"
[ -n "$counted" ] && [ "$counted" -gt 0 ] && [ "$counted" -le "$sent" ] ||
    fail "the server counted ${counted:-no} malformed packets of $sent"

server_stop
echo "server hostile: all checks passed"
