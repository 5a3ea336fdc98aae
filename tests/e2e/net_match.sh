#!/usr/bin/env bash
# End-to-end test of a network match: two games on 127.0.0.1, each in its own
# Xvfb with its own keyboard. The host plays player 1, the joining side
# player 2. Player 2 fires at player 1 (who stands in his line of
# fire) until the round is won; both logs must then name the same step,
# winner, scores and state hash, and F1 screenshots of both screens must be
# identical. Enter on the joining side starts the next round on both, player
# 1 wins it from the host's keyboard, and the same checks hold again. Escape
# on the joining side ends it, the host says that player 2 has left, Enter
# leaves, both with status 0.
#
#   direct    the two games talk directly
#   impaired  through the tests' relay: 80 ms each way, 20 ms jitter, 5 % loss,
#             2 % duplicates (seeded)
#   killed    the joining side is killed (SIGKILL) in the middle of the first
#             round: the host says so within a few seconds and leaves with Escape
#
# Every key whose effect a log line or a screenshot shows is held until it
# shows (harness.sh, press_until): a side takes no keys while it waits for
# the other's inputs, which on a loaded machine can outlast any fixed hold.
#
# With JOIN-PROGRAM the joining side runs that program instead: the Windows
# build's quellor.exe under Wine (harness.sh) against the Linux host, which
# must play the same match to the step, the hash and the pixel.
#
# Usage: net_match.sh direct|impaired|killed PROGRAM DATA-DIR SHOT-CHECK RELAY [JOIN-PROGRAM]
set -euo pipefail

mode=$1
program=$(realpath "$2")
data=$(realpath "$3")
shot_check=$(realpath "$4")
relay=$(realpath "$5")
join_program=$(realpath "${6:-$2}")
source "$(dirname "$0")/harness.sh"
harness_begin "net-match $mode"
# Two games share the machine here: each wait allows a little more.
WAIT_STEP=$(scaled_int 20)
WAIT_GAME=$(scaled_int 200)

# net_side SIDE ARGUMENT...: start_side with the joining side's own
# program.
net_side() {
    local side_program=$program
    [ "$1" != join ] || side_program=$join_program
    start_side "$1" "$side_program" "$data" "${@:2}"
}

# match_on: neither side has said that the match ended.
match_on() {
    local side
    for side in host join; do
        ! grep -qE -- "$LEFT_RE" "$work/$side/out" ||
            fail "the match ended on the $side's side: $(grep -E -- "$LEFT_RE" "$work/$side/out")"
    done
}
LEFT_RE='Player [12] has left the game\.|The two machines no longer play the same match.*'

# same_round N WINNER SCORES: both logs hold their N-th round line, the same
# on both, with that winner and those scores; both screens are identical.
same_round() {
    same_round_line "$@"
    same_screens
    echo "round $1 on both: $round_line"
}

port=$((30000 + ($$ % 5000) * 4))
join_port=$port
# The host answers searches on the local network: on a port of this test's
# own, never the real one.
export QUELLOR_LAN_PORT=$((port + 2)) QUELLOR_LAN_BROADCAST=127.255.255.255
if [ "$mode" = impaired ]; then
    join_port=$((port + 1))
    "$relay" "$join_port" "$port" 80 20 5 2 1 "$WAIT_GAME" >"$work/relay.log" 2>&1 &
    harness_pids+=($!)
fi
net_side host --host "$port" --record host.qrp
net_side join --join "127.0.0.1:$join_port" --record join.qrp

# Each side leaves its title screen, the joining side first: it keeps trying
# to connect until the host listens. The host counts the other side's
# silence from the moment it starts to host, and a HELLO does not restart
# that count; so a side that joins more than the silence limit (3 s) after
# that is taken as gone at once. On a loaded machine the joining side's
# title screen and loading alone can take that long.
on join enter_game
on join wait_for_log "Joining the network game at 127.0.0.1:$join_port!" 1
on host enter_game
on host wait_for_log_re "Tell the other player: quellor --join ([0-9.]+|ADDRESS):$port.*!" 1
on host wait_for_log "Player 2 has joined: the match begins!" 1
on join wait_for_log "Joined as player 2: the match begins!" 1

# The host learns that the other side has gone after its silence limit (3 s)
# at the latest.
LEFT_WAIT=$(scaled_int 8)

on join press Control_L
if [ "$mode" = killed ]; then
    use_run join
    pkill -KILL -P "$game_pid" || fail "could not kill the joining side"
    on host wait_for_log "Player 2 has left the game." 1 "$LEFT_WAIT"
    on host leave Escape
    on host expect_exit 0
    echo "PASS (net-match $mode)"
    exit 0
fi
fire_until_round join 1 match_on
same_round 1 2 0:300

# Enter from the joining side starts the next round on both (held until its
# own screen shows the round running); the host's player now wins it with
# his other key set (W A S D and left Ctrl).
join_shot=""
on join press_until Return shows_no_winner join_shot
fire_until_round host 2 match_on
same_round 2 1 300:300

on join leave Escape
on join expect_exit 0
on host wait_for_log "Player 2 has left the game." 1 "$LEFT_WAIT"
on host leave Return
on host expect_exit 0
for side in host join; do
    on "$side" wait_for_log_re \
        "Network match: [0-9]+ steps played on both sides, 0 malformed packets dropped\. Round trip [0-9]+ ms, [0-9]+ frames stalled, [0-9]+ rewinds!" 1
done
echo "PASS (net-match $mode)"
