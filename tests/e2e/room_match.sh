#!/usr/bin/env bash
# End-to-end test of a match met in a room: quellor-server and two games on
# 127.0.0.1, each game in its own Xvfb with its own keyboard. One game
# creates a room (--online), its code is read from its log, the other joins
# with it (--online CODE). Player 2 fires at player 1 until the round is won;
# both logs must name the same step, winner, scores and state hash, and F1
# screenshots of both screens must be identical. Escape on the joining side
# ends it; the creator says that player 2 has left; both matches' closing
# log lines say the path it took.
#
#   direct   both games' own addresses are on this machine: the match goes direct
#   relayed  QUELLOR_FORCE_RELAY=1 skips the direct attempt: the server relays
#
# Usage: room_match.sh direct|relayed PROGRAM DATA-DIR SHOT-CHECK SERVER
set -euo pipefail

mode=$1
program=$(realpath "$2")
data=$(realpath "$3")
shot_check=$(realpath "$4")
server=$(realpath "$5")
source "$(dirname "$0")/harness.sh"
harness_begin "room-match $mode"
WAIT_STEP=$(scaled_int 20)
WAIT_GAME=$(scaled_int 200)

case $mode in
    direct) path_line="Reached the other player directly!" closing="direct" ;;
    relayed)
        export QUELLOR_FORCE_RELAY=1
        path_line="Reached the other player through the match server's relay!"
        closing="relayed through the match server"
        ;;
    *) fail "unknown mode $mode" ;;
esac

# The server on a free port of its own choosing, which its first line names.
timeout -k 10 "$WAIT_GAME" "$server" --port 0 >"$work/server.log" 2>&1 &
server_pid=$!
harness_pids+=("$server_pid")
deadline=$((SECONDS + WAIT_STEP))
until grep -qE 'listening on UDP port [0-9]+' "$work/server.log"; do
    kill -0 "$server_pid" 2>/dev/null || fail "quellor-server ended: $(cat "$work/server.log")"
    [ $SECONDS -lt $deadline ] || fail "quellor-server did not say its port"
    sleep 0.1
done
server_port=$(grep -oE 'listening on UDP port [0-9]+' "$work/server.log" | grep -oE '[0-9]+$')
at="127.0.0.1:$server_port"

start_side() {
    local side=$1
    shift
    on "$side" start_xvfb
    on "$side" copy_data "$data"
    on "$side" start_game "$program" --redraw-limit 25 "$@"
    on "$side" find_window '^Quellor'
}

ROUND_RE='Round over after [0-9]+ steps: player [12] has won, scores [0-9]+:[0-9]+, state hash [0-9a-f]{16}!'
CODE_RE='Room code: [2-9A-HJ-NP-Z]{6}'

start_side host --online --server "$at"
on host enter_game
on host wait_for_log "Creating a room on the match server at $at!" 1
on host wait_for_log_re "$CODE_RE" 1
code=$(grep -xE -- "$CODE_RE" "$work/host/out" | head -n 1 | cut -d' ' -f3)
on host wait_for_log "Tell the other player to start: quellor --online $code" 1
echo "room code: $code"

start_side join --online "$code" --server "$at"
on join enter_game
on join wait_for_log "Joining the room $code on the match server at $at!" 1
on host wait_for_log "Player 2 has joined: the match begins!" 1
on join wait_for_log "Joined as player 2: the match begins!" 1
on host wait_for_log "$path_line" 1
on join wait_for_log "$path_line" 1

# Player 2 fires until the creator's log has the round's line (a shot taken
# while a side waits for the other may be refused or lost).
deadline=$((SECONDS + 3 * WAIT_STEP))
until on host log_reaches_re "$ROUND_RE" 1; do
    [ $SECONDS -lt $deadline ] || fail "round not won within $((3 * WAIT_STEP)) s of shooting"
    on join press Control_L
done
on join wait_for_log_re "$ROUND_RE" 1 $((2 * WAIT_STEP))
host_line=$(grep -xE -- "$ROUND_RE" "$work/host/out" | head -n 1)
join_line=$(grep -xE -- "$ROUND_RE" "$work/join/out" | head -n 1)
[ "$host_line" = "$join_line" ] || fail "the rounds differ: \"$host_line\" / \"$join_line\""
[[ $host_line == *"player 2 has won, scores 0:300,"* ]] || fail "unexpected round: $host_line"
host_shot=""
join_shot=""
on host screenshot host_shot
on join screenshot join_shot
# Each side says which player it plays in the rows 340 to 390, under the
# round's winner: the rest of the screens must be the same.
above=$("$shot_check" diff "$host_shot" "$join_shot" 0 0 800 340) || fail "cannot compare"
below=$("$shot_check" diff "$host_shot" "$join_shot" 0 390 800 210) || fail "cannot compare"
differ=$((above + below))
[ "$differ" -eq 0 ] || fail "the two screens differ in $differ pixels"
echo "round on both: $host_line"

on join leave Escape
on join expect_exit 0
on host wait_for_log "Player 2 has left the game." 1 "$(scaled_int 8)"
on host leave Return
on host expect_exit 0
# The match's closing lines: its summary, then the path it took.
for side in host join; do
    closing_line=$(grep -A 1 -E '^Network match: [0-9]+ steps played on both sides' \
        "$work/$side/out" | tail -n 1)
    [ "$closing_line" = "Path to the other player: $closing!" ] ||
        fail "the $side's match does not close with its path: $closing_line"
done
echo "PASS (room-match $mode)"
