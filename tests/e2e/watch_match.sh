#!/usr/bin/env bash
# End-to-end test of a watcher: quellor-server and three games on
# 127.0.0.1, each in its own Xvfb. Two play a match met in a room; once it
# has begun the third starts with --watch CODE, catches up with the players
# and follows them. Player 2 fires until the round is won: all three logs
# must name the same step, winner, scores and state hash, and the watcher's
# F1 screenshot must equal the players' (but for the words under the
# winner, which only players have, and the score bar's right end, where the
# players read "1 watching" and the watcher "Watching"). Both players hear
# of the watcher; when they leave, the watcher is told the match is over.
#
#   direct   the players reach each other directly; the creator still hands
#            the final steps to the server
#   relayed  QUELLOR_FORCE_RELAY=1: the server relays the match too
#
# Usage: watch_match.sh direct|relayed PROGRAM DATA-DIR SHOT-CHECK SERVER
set -euo pipefail

mode=$1
program=$(realpath "$2")
data=$(realpath "$3")
shot_check=$(realpath "$4")
server=$(realpath "$5")
source "$(dirname "$0")/harness.sh"
harness_begin "watch-match $mode"
WAIT_STEP=$(scaled_int 20)
WAIT_GAME=$(scaled_int 240)

case $mode in
    direct) ;;
    relayed) export QUELLOR_FORCE_RELAY=1 ;;
    *) fail "unknown mode $mode" ;;
esac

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
on host wait_for_log_re "$CODE_RE" 1
code=$(grep -xE -- "$CODE_RE" "$work/host/out" | head -n 1 | cut -d' ' -f3)
echo "room code: $code"
start_side join --online "$code" --server "$at"
on join enter_game
on host wait_for_log "Player 2 has joined: the match begins!" 1
on join wait_for_log "Joined as player 2: the match begins!" 1

# The match is under way when the watcher comes: it starts from step 0.
sleep 3
start_side watch --watch "$code" --server "$at"
on watch enter_game
on watch wait_for_log "Watching room $code on $at!" 1
on watch wait_for_log_re 'Caught up with the players at step [0-9]+!' 1
caught=$(grep -oE 'Caught up with the players at step [0-9]+' "$work/watch/out" | grep -oE '[0-9]+$')
[ "$caught" -ge 50 ] || fail "caught up at step $caught: the watcher came after 3 s of play"
on host wait_for_log "Watchers: 1" 1
on join wait_for_log "Watchers: 1" 1

deadline=$((SECONDS + 3 * WAIT_STEP))
until on host log_reaches_re "$ROUND_RE" 1; do
    [ $SECONDS -lt $deadline ] || fail "round not won within $((3 * WAIT_STEP)) s of shooting"
    on join press Control_L
done
on join wait_for_log_re "$ROUND_RE" 1 $((2 * WAIT_STEP))
on watch wait_for_log_re "$ROUND_RE" 1 $((2 * WAIT_STEP))
host_line=$(grep -xE -- "$ROUND_RE" "$work/host/out" | head -n 1)
join_line=$(grep -xE -- "$ROUND_RE" "$work/join/out" | head -n 1)
watch_line=$(grep -xE -- "$ROUND_RE" "$work/watch/out" | head -n 1)
[ "$host_line" = "$join_line" ] || fail "the players' rounds differ: \"$host_line\" / \"$join_line\""
[ "$host_line" = "$watch_line" ] || fail "the watcher's round differs: \"$host_line\" / \"$watch_line\""
echo "round on all three: $host_line"

host_shot=""
watch_shot=""
on host screenshot host_shot
on watch screenshot watch_shot
above=$("$shot_check" diff "$host_shot" "$watch_shot" 0 0 800 340) || fail "cannot compare"
middle=$("$shot_check" diff "$host_shot" "$watch_shot" 0 390 800 180) || fail "cannot compare"
bar=$("$shot_check" diff "$host_shot" "$watch_shot" 0 570 620 30) || fail "cannot compare"
differ=$((above + middle + bar))
[ "$differ" -eq 0 ] || fail "the watcher's screen differs from the players' in $differ pixels"

on join leave Escape
on join expect_exit 0
on host wait_for_log "Player 2 has left the game." 1 "$(scaled_int 8)"
on host leave Return
on host expect_exit 0
on watch wait_for_log "The match in room $code is over." 1 "$(scaled_int 8)"
on watch leave Return
on watch expect_exit 0
echo "PASS (watch-match $mode)"
