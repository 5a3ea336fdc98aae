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

# start_side SIDE ARGUMENT...: the side's display, its copy of the data and
# the game on it, with the keyboard pointed at its window. One side after the
# other: a game starting beside another on a loaded machine may take long to
# open its window.
#
# Each game draws one picture a step and sleeps for the rest of it
# (--redraw-limit 25): without a limit a game redraws all the time, so the
# two games and their X servers would keep both cores busy by themselves and
# starve each other; a side that then goes 3 s without a frame is taken as
# gone, as it would be between two machines.
start_side() {
    local side=$1 side_program=$program
    shift
    [ "$side" != join ] || side_program=$join_program
    on "$side" start_xvfb
    on "$side" copy_data "$data"
    on "$side" start_game "$side_program" --redraw-limit 25 "$@"
    on "$side" find_window '^Quellor'
}

# The rows of the line "You are player N (...)." under a round's winner.
OWN_LINE=(340 390)

ROUND_RE='Round over after [0-9]+ steps: player [12] has won, scores [0-9]+:[0-9]+, state hash [0-9a-f]{16}!'

# match_on: neither side has said that the match ended.
match_on() {
    local side
    for side in host join; do
        ! grep -qE -- "$LEFT_RE" "$work/$side/out" ||
            fail "the match ended on the $side's side: $(grep -E -- "$LEFT_RE" "$work/$side/out")"
    done
}
LEFT_RE='Player [12] has left the game\.|The two machines no longer play the same match.*'

# fire_until_round SIDE N: the side fires again and again (each shot hits the
# other player, who stands in his row) until the host's log has its N-th
# round line: a shot is not logged, and one taken while a side waits for the
# other is refused (within 500 ms of the last one) or lost.
fire_until_round() {
    local deadline=$((SECONDS + 3 * WAIT_STEP))
    until on host log_reaches_re "$ROUND_RE" "$2"; do
        match_on
        [ $SECONDS -lt $deadline ] || fail "round $2 not won within $((3 * WAIT_STEP)) s of shooting"
        on "$1" press Control_L
    done
}

# same_round N WINNER SCORES: both logs hold their N-th round line, the same
# on both, with that winner and those scores; both screens are identical.
same_round() {
    on host wait_for_log_re "$ROUND_RE" "$1" $((2 * WAIT_STEP))
    on join wait_for_log_re "$ROUND_RE" "$1" $((2 * WAIT_STEP))
    local host_line join_line
    host_line=$(grep -xE -- "$ROUND_RE" "$work/host/out" | sed -n "${1}p")
    join_line=$(grep -xE -- "$ROUND_RE" "$work/join/out" | sed -n "${1}p")
    [ "$host_line" = "$join_line" ] || fail "the rounds differ: \"$host_line\" / \"$join_line\""
    [[ $host_line == *"player $2 has won, scores $3,"* ]] || fail "unexpected round: $host_line"
    local host_shot="" join_shot="" above below differ
    on host screenshot host_shot
    on join screenshot join_shot
    # Each side says which player it plays, in the band OWN_LINE: the rest
    # of the screens must be the same.
    above=$("$shot_check" diff "$host_shot" "$join_shot" 0 0 800 "${OWN_LINE[0]}") ||
        fail "cannot compare"
    below=$("$shot_check" diff "$host_shot" "$join_shot" 0 "${OWN_LINE[1]}" 800 \
        $((600 - OWN_LINE[1]))) || fail "cannot compare"
    differ=$((above + below))
    [ "$differ" -eq 0 ] || fail "the two screens differ in $differ pixels after round $1"
    echo "round $1 on both: $host_line"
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
start_side host --host "$port" --record host.qrp
start_side join --join "127.0.0.1:$join_port" --record join.qrp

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
fire_until_round join 1
same_round 1 2 0:300

# Enter from the joining side starts the next round on both (held until its
# own screen shows the round running); the host's player now wins it with
# his other key set (W A S D and left Ctrl).
join_shot=""
on join press_until Return shows_no_winner join_shot
fire_until_round host 2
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
