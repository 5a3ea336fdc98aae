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

start_server "$server"
at=$server_at

# O opens the online screen, which logs nothing until a game is found on
# the local network (none here): it is pressed once, and the key after it
# (N, or the code's first character) is held until its effect shows.
start_side host "$program" "$data" --server "$at"
on host wait_for_log "Resource manager initialized!" 1
on host press o
on host press_until n log_reaches "Shutting down resource manager..." 1
on host wait_for_log "Creating a room on the match server at $at!" 1
read_room_code host
code=$room_code

start_side join "$program" "$data" --server "$at"
on join wait_for_log "Resource manager initialized!" 1
on join press o
for ((i = 0; i < ${#code}; ++i)); do
    on join press "$(tr 'A-Z' 'a-z' <<<"${code:i:1}")"
done
on join press_until Return log_reaches "Shutting down resource manager..." 1
on join wait_for_log "Joining the room $code on the match server at $at!" 1
on host wait_for_log "Player 2 has joined: the match begins!" 1
on join wait_for_log "Joined as player 2: the match begins!" 1

fire_until_round join 1
same_round_line 1

on join leave Escape
on join expect_exit 0
on host wait_for_log "Player 2 has left the game." 1 "$(scaled_int 8)"
on host leave Return
on host expect_exit 0
echo "PASS (online-screen)"
