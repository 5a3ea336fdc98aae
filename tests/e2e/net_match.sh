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
# Usage: net_match.sh direct|impaired|killed PROGRAM DATA-DIR SHOT-CHECK RELAY
set -euo pipefail

mode=$1
program=$(realpath "$2")
data=$(realpath "$3")
shot_check=$(realpath "$4")
relay=$(realpath "$5")

HOLD=0.6
GAP=0.3
WAIT_STEP=20
WAIT_WINDOW=60
WAIT_GAME=200

work=$(mktemp -d)
declare -A xvfb_pid=() game_pid=() display=() window=()
relay_pid=""
cleanup() {
    local pid
    for pid in "${game_pid[@]}" "${xvfb_pid[@]}" $relay_pid; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL (net-match $mode): $*" >&2
    local side
    for side in host join; do
        echo "--- $side's log:" >&2
        cat "$work/$side/out" >&2 2>/dev/null || true
        cat "$work/$side/err" >&2 2>/dev/null || true
    done
    exit 1
}

# start_xvfb SIDE: a private X server for the side, its display in display[SIDE].
# The number is drawn from 200 to 999 among those without a socket, abstract
# or in /tmp: other machines' test servers may share this network namespace
# but not its /tmp, where Xvfb -displayfd looks for free numbers, and a
# client would reach theirs through the abstract socket.
start_xvfb() {
    mkdir -p "$work/$1"
    local n try
    for try in $(seq 20); do
        n=$((200 + RANDOM % 800))
        if ! grep -q "@/tmp/.X11-unix/X$n\b" /proc/net/unix && [ ! -e "/tmp/.X11-unix/X$n" ]; then
            break
        fi
    done
    Xvfb ":$n" -screen 0 800x600x24 -nolisten tcp -noreset -ardelay 60000 \
        2>"$work/$1/xvfb.log" &
    xvfb_pid[$1]=$!
    local _
    for _ in $(seq 100); do
        if DISPLAY=":$n" timeout 2 xdpyinfo >/dev/null 2>&1; then
            display[$1]=":$n"
            return
        fi
        kill -0 "${xvfb_pid[$1]}" 2>/dev/null || break
        sleep 0.1
    done
    cat "$work/$1/xvfb.log" >&2
    fail "Xvfb did not start for $1 on :$n"
}

# start_side SIDE ARGS...: the game on the side's display, in its own copy of
# the data, with SDL's disk audio driver. A sanitizer build leaves X11's own
# leaks to the suppressions.
start_side() {
    local side=$1
    shift
    local lsan="suppressions=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../lsan.supp")"
    cp -r "$data" "$work/$side/data"
    (cd "$work/$side/data" &&
        exec env DISPLAY="${display[$side]}" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
            LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}$lsan:print_suppressions=0" \
            timeout -k 5 "$WAIT_GAME" "$program" "$@" >"$work/$side/out" 2>"$work/$side/err") &
    game_pid[$side]=$!
}

x() {
    local side=$1
    shift
    DISPLAY="${display[$side]}" timeout -k 2 "$WAIT_STEP" xdotool "$@"
}

# find_window SIDE: waits for the side's game window (up to WAIT_WINDOW: a
# game starting beside other tests on a loaded machine has taken over 20 s to
# open it) and points the keyboard at it.
find_window() {
    window[$1]=$(DISPLAY="${display[$1]}" timeout -k 2 "$WAIT_WINDOW" \
        xdotool search --sync --onlyvisible --name "^Quellor" | head -n 1) ||
        fail "no window on $1's display ${display[$1]}: $(DISPLAY=${display[$1]} xdotool search --name . 2>&1 | head -n 3)"
    x "$1" mousemove --window "${window[$1]}" 10 10 || fail "no pointer on $1's display"
    x "$1" windowfocus --sync "${window[$1]}" 2>/dev/null || true
}

# press SIDE KEY...: holds the keys on the side's keyboard, then lets them go.
press() {
    local side=$1
    shift
    x "$side" keydown "$@" || fail "keydown $* on $side"
    sleep "$HOLD"
    x "$side" keyup "$@" || fail "keyup $* on $side"
    sleep "$GAP"
}

# log_count SIDE REGEX: lines of the side's log matching the whole REGEX.
log_count() {
    grep -cxE -- "$2" "$work/$1/out" 2>/dev/null || true
}

# wait_for_log SIDE REGEX COUNT [SECONDS]
wait_for_log() {
    local deadline=$((SECONDS + ${4:-$WAIT_STEP}))
    while [ "$(log_count "$1" "$2")" -lt "$3" ]; do
        [ $SECONDS -lt $deadline ] || fail "waited in vain for /$2/ (${3}x) in $1's log"
        sleep 0.1
    done
}

# screenshot SIDE VARIABLE: F1 on the side, the new file's path in VARIABLE.
screenshot() {
    local made
    made=$(log_count "$1" "Screenshot made!")
    press "$1" F1
    wait_for_log "$1" "Screenshot made!" $((made + 1))
    printf -v "$2" '%s' "$work/$1/data/screenshot$((made + 1)).bmp"
}

# expect_exit SIDE STATUS
expect_exit() {
    local status=0
    wait "${game_pid[$1]}" || status=$?
    unset "game_pid[$1]"
    [ "$status" -eq "$2" ] || fail "$1 ended with status $status, expected $2"
}

ROUND_RE='Round over after [0-9]+ steps: player [12] has won, scores [0-9]+:[0-9]+, state hash [0-9a-f]{16}!'

# fire_until_round SIDE N: the side fires again and again (each shot hits the
# other player, who stands in his row) until the host's log has its N-th
# round line, so that a press lost on a loaded machine costs only time.
fire_until_round() {
    local deadline=$((SECONDS + 60))
    while [ "$(log_count host "$ROUND_RE")" -lt "$2" ]; do
        [ $SECONDS -lt $deadline ] || fail "round $2 not won within 60 s of shooting"
        press "$1" Control_L
    done
}

# same_round N WINNER SCORES: both logs hold their N-th round line, the same
# on both, with that winner and those scores; both screens are identical.
same_round() {
    wait_for_log host "$ROUND_RE" "$1" 40
    wait_for_log join "$ROUND_RE" "$1" 40
    local host_line join_line
    host_line=$(grep -xE -- "$ROUND_RE" "$work/host/out" | sed -n "${1}p")
    join_line=$(grep -xE -- "$ROUND_RE" "$work/join/out" | sed -n "${1}p")
    [ "$host_line" = "$join_line" ] || fail "the rounds differ: \"$host_line\" / \"$join_line\""
    [[ $host_line == *"player $2 has won, scores $3,"* ]] || fail "unexpected round: $host_line"
    local host_shot join_shot
    screenshot host host_shot
    screenshot join join_shot
    local differ
    differ=$("$shot_check" diff "$host_shot" "$join_shot" 0 0 800 600) || fail "cannot compare"
    [ "$differ" -eq 0 ] || fail "the two screens differ in $differ pixels after round $1"
    echo "round $1 on both: $host_line"
}

port=$((30000 + ($$ % 5000) * 4))
join_port=$port
start_xvfb host
start_xvfb join
if [ "$mode" = impaired ]; then
    join_port=$((port + 1))
    "$relay" "$join_port" "$port" 80 20 5 2 1 "$WAIT_GAME" >"$work/relay.log" 2>&1 &
    relay_pid=$!
fi
# One after the other: a game starting beside another on a loaded machine
# may take long to open its window.
start_side host --host "$port" --record host.qrp
find_window host
start_side join --join "127.0.0.1:$join_port" --record join.qrp
find_window join

# Each side leaves its title screen; the host waits for the other side.
for side in host join; do
    wait_for_log "$side" "Resource manager initialized!" 1
    press "$side" Return
done
wait_for_log host "Player 2 has joined: the match begins!" 1
wait_for_log join "Joined as player 2: the match begins!" 1

press join Control_L
if [ "$mode" = killed ]; then
    pkill -KILL -P "${game_pid[join]}" || fail "could not kill the joining side"
    wait_for_log host "Player 2 has left the game." 1 8
    press host Escape
    expect_exit host 0
    echo "PASS (net-match $mode)"
    exit 0
fi
fire_until_round join 1
same_round 1 2 0:300

# Enter from the joining side starts the next round on both; the host's
# player now wins it with his other key set (W A S D and left Ctrl).
press join Return
fire_until_round host 2
same_round 2 1 300:300

press join Escape
expect_exit join 0
wait_for_log host "Player 2 has left the game." 1 8
press host Return
expect_exit host 0
for side in host join; do
    wait_for_log "$side" "Network match: [0-9]+ steps played on both sides, 0 malformed packets dropped!" 1
done
echo "PASS (net-match $mode)"
