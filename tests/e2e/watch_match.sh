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

start_server "$server"
at=$server_at

start_side host "$program" "$data" --online --server "$at"
on host enter_game
read_room_code host
code=$room_code
start_side join "$program" "$data" --online "$code" --server "$at"
on join enter_game
on host wait_for_log "Player 2 has joined: the match begins!" 1
on join wait_for_log "Joined as player 2: the match begins!" 1

# The match is under way when the watcher comes: it starts from step 0.
sleep 3
start_side watch "$program" "$data" --watch "$code" --server "$at"
on watch enter_game
on watch wait_for_log "Watching room $code on $at!" 1
on watch wait_for_log_re 'Caught up with the players at step [0-9]+!' 1
caught=$(grep -oE 'Caught up with the players at step [0-9]+' "$work/watch/out" | grep -oE '[0-9]+$')
[ "$caught" -ge 50 ] || fail "caught up at step $caught: the watcher came after 3 s of play"
on host wait_for_log "Watchers: 1" 1
on join wait_for_log "Watchers: 1" 1

fire_until_round join 1
same_round_line 1
on watch wait_for_log_re "$ROUND_RE" 1 $((2 * WAIT_STEP))
host_line=$round_line
watch_line=$(grep -xE -- "$ROUND_RE" "$work/watch/out" | head -n 1)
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
