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

start_server "$server"
at=$server_at

start_side host "$program" "$data" --online --server "$at"
on host enter_game
on host wait_for_log "Creating a room on the match server at $at!" 1
read_room_code host
code=$room_code
on host wait_for_log "Tell the other player to start: quellor --online $code" 1

start_side join "$program" "$data" --online "$code" --server "$at"
on join enter_game
on join wait_for_log "Joining the room $code on the match server at $at!" 1
on host wait_for_log "Player 2 has joined: the match begins!" 1
on join wait_for_log "Joined as player 2: the match begins!" 1
on host wait_for_log "$path_line" 1
on join wait_for_log "$path_line" 1

# Player 2 fires until the creator's log has the round's line.
fire_until_round join 1
same_round_line 1 2 0:300
same_screens
echo "round on both: $round_line"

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
