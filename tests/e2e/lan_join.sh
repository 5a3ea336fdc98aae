#!/usr/bin/env bash
# End-to-end test of finding a game on the local network: a host, and a
# joining side that finds it, picks it and plays, each in its own Xvfb. The
# search is broadcast to 127.255.255.255 on a discovery port of the test's
# own (QUELLOR_LAN_BROADCAST, QUELLOR_LAN_PORT): nothing leaves the loopback.
#
#   join    the joining side is started with --join and no address: its
#           title screen lists the games found; 1 picks the host's
#   online  the joining side is started without options: O on the title
#           screen opens the online screen, which lists the games found; 1
#           picks the host's
#   leave   --join and no address, and Escape on the list: the program ends
#           (status 0) without its game screen
#
# Once picked, player 2 fires until the round is won; both logs name the same
# round, and Escape on the joining side gives "Player 2 has left the game."
# on the host.
#
# Usage: lan_join.sh join|online|leave PROGRAM DATA-DIR
set -euo pipefail

mode=$1
program=$(realpath "$2")
data=$(realpath "$3")
source "$(dirname "$0")/harness.sh"
harness_begin "lan-join $mode"
WAIT_STEP=$(scaled_int 20)
WAIT_GAME=$(scaled_int 200)

port=$((30000 + ($$ % 5000) * 4))
export QUELLOR_LAN_PORT=$((port + 2)) QUELLOR_LAN_BROADCAST=127.255.255.255

if [ "$mode" = leave ]; then
    start_side join "$program" "$data" --join
    on join wait_for_log "Resource manager initialized!" 1
    on join leave Escape
    on join expect_exit 0
    [ "$(on join log_count "Resource manager initialized!")" -eq 1 ] ||
        fail "the game screen was loaded after Escape on the list"
    echo "PASS (lan-join $mode)"
    exit 0
fi

start_side host "$program" "$data" --host "$port"
on host enter_game
on host wait_for_log "Hosting a network game on UDP port $port!" 1

FOUND_RE="Found a game on the local network: 1: .* at 127\.0\.0\.1:$port!"
if [ "$mode" = join ]; then
    start_side join "$program" "$data" --join
    on join wait_for_log "Resource manager initialized!" 1
else
    start_side join "$program" "$data"
    on join wait_for_log "Resource manager initialized!" 1
    on join press_until o log_reaches_re "$FOUND_RE" 1
fi
on join wait_for_log_re "$FOUND_RE" 1
on join press_until 1 log_reaches "Shutting down resource manager..." 1
on join wait_for_log "Joining the network game at 127.0.0.1:$port!" 1
on host wait_for_log "Player 2 has joined: the match begins!" 1
on join wait_for_log "Joined as player 2: the match begins!" 1

fire_until_round join 1
same_round_line 1 2 0:300

on join leave Escape
on join expect_exit 0
on host wait_for_log "Player 2 has left the game." 1 "$(scaled_int 8)"
on host leave Return
on host expect_exit 0
echo "PASS (lan-join $mode)"
