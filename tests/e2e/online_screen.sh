#!/usr/bin/env bash
# End-to-end test of the title's online screen, through its keys only:
# quellor-server and two games on 127.0.0.1, each in its own Xvfb, both
# started with --server alone. On the first, O opens the online screen and
# N creates a room; its code is read from its log. On the second, O, the
# code typed key by key (in small letters) and Enter join it. Player 2 fires
# until the round is won and both logs name the same round; Escape on the
# joining side ends it and the creator says that player 2 has left.
#
# Usage: online_screen.sh PROGRAM DATA-DIR SERVER
set -euo pipefail

program=$(realpath "$1")
data=$(realpath "$2")
server=$(realpath "$3")
source "$(dirname "$0")/harness.sh"
harness_begin "online-screen"
WAIT_STEP=$(scaled_int 20)
WAIT_GAME=$(scaled_int 200)

# The search for games on the local network runs on the online screen: on
# the loopback, on a port of this test's own.
export QUELLOR_LAN_PORT=$((30000 + ($$ % 5000) * 4 + 2)) QUELLOR_LAN_BROADCAST=127.255.255.255

timeout -k 10 "$WAIT_GAME" "$server" --port 0 >"$work/server.log" 2>&1 &
harness_pids+=($!)
server_pid=$!
deadline=$((SECONDS + WAIT_STEP))
until grep -qE 'listening on UDP port [0-9]+' "$work/server.log"; do
    kill -0 "$server_pid" 2>/dev/null || fail "quellor-server ended: $(cat "$work/server.log")"
    [ $SECONDS -lt $deadline ] || fail "quellor-server did not say its port"
    sleep 0.1
done
at="127.0.0.1:$(grep -oE 'listening on UDP port [0-9]+' "$work/server.log" | grep -oE '[0-9]+$')"

start_side() {
    local side=$1
    shift
    on "$side" start_xvfb
    on "$side" copy_data "$data"
    on "$side" start_game "$program" --redraw-limit 25 "$@"
    on "$side" find_window '^Quellor'
}

# O opens the online screen, which logs nothing until a game is found on
# the local network (none here): it is pressed once, and the key after it
# (N, or the code's first character) is held until its effect shows.
CODE_RE='Room code: [2-9A-HJ-NP-Z]{6}'

start_side host --server "$at"
on host wait_for_log "Resource manager initialized!" 1
on host press o
on host press_until n log_reaches "Shutting down resource manager..." 1
on host wait_for_log "Creating a room on the match server at $at!" 1
on host wait_for_log_re "$CODE_RE" 1
code=$(grep -xE -- "$CODE_RE" "$work/host/out" | head -n 1 | cut -d' ' -f3)
echo "room code: $code"

start_side join --server "$at"
on join wait_for_log "Resource manager initialized!" 1
on join press o
for ((i = 0; i < ${#code}; ++i)); do
    on join press "$(tr 'A-Z' 'a-z' <<<"${code:i:1}")"
done
on join press_until Return log_reaches "Shutting down resource manager..." 1
on join wait_for_log "Joining the room $code on the match server at $at!" 1
on host wait_for_log "Player 2 has joined: the match begins!" 1
on join wait_for_log "Joined as player 2: the match begins!" 1

ROUND_RE='Round over after [0-9]+ steps: player [12] has won, scores [0-9]+:[0-9]+, state hash [0-9a-f]{16}!'
deadline=$((SECONDS + 3 * WAIT_STEP))
until on host log_reaches_re "$ROUND_RE" 1; do
    [ $SECONDS -lt $deadline ] || fail "no round won within $((3 * WAIT_STEP)) s of shooting"
    on join press Control_L
done
on join wait_for_log_re "$ROUND_RE" 1
host_line=$(grep -xE -- "$ROUND_RE" "$work/host/out" | head -n 1)
join_line=$(grep -xE -- "$ROUND_RE" "$work/join/out" | head -n 1)
[ "$host_line" = "$join_line" ] || fail "the rounds differ: \"$host_line\" / \"$join_line\""

on join leave Escape
on join expect_exit 0
on host wait_for_log "Player 2 has left the game." 1 "$(scaled_int 8)"
on host leave Return
on host expect_exit 0
echo "PASS (online-screen)"
