#!/usr/bin/env bash
# Matches made through the match server from simulated homes: the server on
# the "internet" namespace, the players behind NAT routers (netns.sh), each
# side a game screen without a window (room-play) that creates a room or
# joins it by its code, then plays random keys until STEPS steps are final.
# One table of cases: where each player sits, and the path the match must
# take. In every case both sides must name the same path and the same hash
# of the state at step STEPS; the time from the code entered to the match's
# start is printed for each (docs/network.md quotes it).
# Usage: room_paths.sh QUELLOR-SERVER ROOM-PLAY (as root; exits 77, skipped,
# otherwise)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/netns.sh"
netns_require
server_bin=$1
room_play=$2

# case name, the creator's host, the joiner's host, the path expected
cases=(
    "both-eim        eimA-1 eimB-1 direct"
    "one-symmetric   symC-1 eimB-1 relayed"
    "both-symmetric  symC-1 symD-1 relayed"
    "same-router     eimA-1 eimA-2 direct"
)
# A match: 250 steps of 20 ms (the game's rules, twice its pace), then 2 s
# more for the other side to reach them too.
STEPS=250
FRAME_MS=20
LINGER_MS=2000
PORT=24611

work=$(mktemp -d)
cleanup() {
    netns_cleanup
    rm -rf "$work"
}
netns_trap cleanup
failures=0
fail_case() {
    echo "FAIL ($1): $2" >&2
    local file
    for file in "$work/$1".*; do
        [ -e "$file" ] || continue
        echo "--- ${file##*/}:" >&2
        cat "$file" >&2
    done
    failures=$((failures + 1))
}

netns_begin
netns_internet
netns_home eimA eim 2
netns_home eimB eim 1
netns_home symC symmetric 1
netns_home symD symmetric 1

in_ns "$NETNS_ID-net" timeout -k 5 600 "$server_bin" --port "$PORT" >"$work/server.out" 2>&1 &
server_pid=$!

# wait_line FILE REGEX SECONDS PID: waits until FILE has a line matching
# REGEX; false if PID ends first or the time is up.
wait_line() {
    local deadline=$((SECONDS + $3))
    until grep -qE "$2" "$1" 2>/dev/null; do
        kill -0 "$4" 2>/dev/null || grep -qE "$2" "$1" 2>/dev/null || return 1
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

seed=1
for row in "${cases[@]}"; do
    read -r name creator joiner expected <<<"$row"
    kill -0 "$server_pid" 2>/dev/null || { fail_case "$name" "the server is gone: $(cat "$work/server.out")"; break; }
    limit=$((30 + STEPS * FRAME_MS * 4 / 1000 + LINGER_MS / 1000))
    in_ns "${home_host[$creator]}" timeout -k 5 "$limit" "$room_play" "$NETNS_SERVER_ADDR" "$PORT" \
        create - "$STEPS" "$seed" "$FRAME_MS" "$LINGER_MS" >"$work/$name.creator" 2>&1 &
    creator_pid=$!
    if ! wait_line "$work/$name.creator" '^code [0-9A-Z]{6}$' 15 "$creator_pid"; then
        kill "$creator_pid" 2>/dev/null || true
        wait "$creator_pid" 2>/dev/null || true
        fail_case "$name" "no room code"
        continue
    fi
    code=$(awk '/^code / { print $2; exit }' "$work/$name.creator")
    in_ns "${home_host[$joiner]}" timeout -k 5 "$limit" "$room_play" "$NETNS_SERVER_ADDR" "$PORT" \
        join "$code" "$STEPS" $((seed + 1)) "$FRAME_MS" "$LINGER_MS" >"$work/$name.joiner" 2>&1 &
    joiner_pid=$!
    creator_status=0
    joiner_status=0
    wait "$creator_pid" || creator_status=$?
    wait "$joiner_pid" || joiner_status=$?
    seed=$((seed + 2))
    [ "$creator_status" -eq 0 ] && [ "$joiner_status" -eq 0 ] ||
        { fail_case "$name" "exit status $creator_status (creator), $joiner_status (joiner)"; continue; }
    creator_hash=$(grep -E "^hash at step $STEPS: " "$work/$name.creator" || true)
    joiner_hash=$(grep -E "^hash at step $STEPS: " "$work/$name.joiner" || true)
    [ -n "$creator_hash" ] && [ "$creator_hash" = "$joiner_hash" ] ||
        { fail_case "$name" "the two sides differ: \"$creator_hash\" and \"$joiner_hash\""; continue; }
    [[ $creator_hash == *", path $expected" ]] ||
        { fail_case "$name" "path ${creator_hash##*path }, expected $expected"; continue; }
    started=$(awk '/^started after / { print $3; exit }' "$work/$name.joiner")
    echo "$name: $expected, the same hash at step $STEPS on both sides; code entered to match started: $started ms"
done

kill -TERM "$server_pid" 2>/dev/null || true
wait "$server_pid" 2>/dev/null || true
echo "--- the server's log:"
cat "$work/server.out"
[ "$failures" -eq 0 ] || { echo "$failures case(s) failed" >&2; exit 1; }
