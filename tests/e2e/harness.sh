# Shared by the end-to-end scripts (sourced, not run): a scratch folder, a
# private Xvfb, the game started from a scratch copy of data/, key presses
# held long enough for the game to see them, F1 screenshots, the log checks,
# and the end of a round told by its screenshots. The program under test runs
# as $game_pid, its output in $work/out and $work/err.
#
# Every wait is bounded, so that a game that ignores us fails the test instead
# of hanging it. The sourcing script calls harness_begin first.

# How long a key is held and the pause after it; a press shorter than one
# frame would be missed. QUELLOR_E2E_SLOWDOWN multiplies them (and the waits)
# for runs under valgrind.
SLOWDOWN=${QUELLOR_E2E_SLOWDOWN:-1}
HOLD=$(awk "BEGIN { print 0.6 * $SLOWDOWN }")
GAP=$(awk "BEGIN { print 0.2 * $SLOWDOWN }")
WAIT_STEP=$((15 * SLOWDOWN))
WAIT_GAME=$((120 * SLOWDOWN))

work=""
xvfb_pid=""
game_pid=""
window=""

# harness_begin NAME: a scratch folder for this run, removed at exit with the
# game and the X server.
harness_begin() {
    test_name=$1
    work=$(mktemp -d)
    trap harness_cleanup EXIT
}

harness_cleanup() {
    if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    if [ -n "$work" ]; then rm -rf "$work"; fi
}

fail() {
    echo "FAIL ($test_name): $*" >&2
    echo "--- standard output:" >&2
    cat "$work/out" >&2 2>/dev/null || true
    echo "--- standard error:" >&2
    cat "$work/err" >&2 2>/dev/null || true
    exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/display.sh"

# A private X server (display.sh: -noreset, a free display number). Key
# repeat starts only after a minute: a held key is one press, also for an
# error box that opens meanwhile.
start_xvfb() {
    display_start "$work" 800x600x24 -ardelay 60000 && return
    cat "$work/xvfb.log" >&2
    fail "Xvfb did not start"
}

# copy_data SOURCE: the game's working folder, $work/data.
copy_data() {
    cp -r "$1" "$work/data"
}

# start_game [WRAPPER...] PROGRAM: runs the program (under the wrapper, if
# any) in $work/data with SDL's disk audio driver, so that no sound card is
# needed; the log goes to $work/out. SDL is held to X11: a display that
# fails must end in "Can't init SDL!", never in another video driver. A
# sanitizer build leaves X11's own leaks to the suppressions.
start_game() {
    local lsan="suppressions=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../lsan.supp")"
    (cd "$work/data" &&
        exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
            LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}$lsan:print_suppressions=0" \
            timeout -k 10 "$WAIT_GAME" "$@" >"$work/out" 2>"$work/err") &
    game_pid=$!
}

# find_window NAME-REGEX: waits for the visible window and points the
# keyboard at it (there is no window manager to give it the focus). An error
# box instead, or the program's end, fails at once, the box with its text;
# so the wait can be long (four steps' time) for a start on a loaded
# machine. A timeout shows every window.
find_window() {
    display_find_window "$1" $((4 * WAIT_STEP)) "$game_pid" "$work/out" ||
        fail "$display_failure"
    timeout -k 5 "$WAIT_STEP" xdotool mousemove --window "$window" 10 10 ||
        fail "cannot move the pointer into the window"
    timeout -k 5 "$WAIT_STEP" xdotool windowfocus --sync "$window" 2>/dev/null || true
}

# log_count LINE: how many log lines are exactly LINE.
log_count() {
    grep -cxF -- "$1" "$work/out" 2>/dev/null || true
}

# wait_for_log LINE COUNT: waits until LINE stands at least COUNT times in
# the log.
wait_for_log() {
    local deadline=$((SECONDS + WAIT_STEP))
    while [ "$(log_count "$1")" -lt "$2" ]; do
        [ $SECONDS -lt $deadline ] || fail "waited in vain for \"$1\" (${2}x) in the log"
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended while waiting for \"$1\""
        sleep 0.1
    done
}

# press KEY...: holds the keys down together, then lets them go.
press() {
    timeout -k 5 "$WAIT_STEP" xdotool keydown "$@" || fail "xdotool keydown $*"
    sleep "$HOLD"
    timeout -k 5 "$WAIT_STEP" xdotool keyup "$@" || fail "xdotool keyup $*"
    sleep "$GAP"
}

# screenshot VARIABLE: presses F1, waits for the game's "Screenshot made!"
# and stores the new file's path in VARIABLE. The first free number is the
# next one, since the data copy started without screenshots.
screenshot() {
    local made
    made=$(log_count "Screenshot made!")
    press F1
    wait_for_log "Screenshot made!" $((made + 1))
    local file="$work/data/screenshot$((made + 1)).bmp"
    [ -f "$file" ] || fail "no $file after F1"
    printf -v "$1" '%s' "$file"
}

# expect_exit STATUS: waits for the game (bounded by its timeout) and checks
# its exit status.
expect_exit() {
    local status=0
    wait "$game_pid" || status=$?
    game_pid=""
    [ "$status" -eq "$1" ] || fail "exit status $status, expected $1"
}

# expect_log_lines FILE: the log, without its screenshot lines, must match
# FILE line by line; each line of FILE is an extended regular expression
# matched against the whole log line, except comment lines starting "# ".
expect_log_lines() {
    local expected=$1
    grep -vxF "Screenshot made!" "$work/out" >"$work/log" || true
    local want got n=0
    exec 4<"$expected" 5<"$work/log"
    while IFS= read -r want <&4; do
        [[ $want == "# "* ]] && continue
        n=$((n + 1))
        IFS= read -r got <&5 || fail "log line $n missing, expected /$want/"
        [[ $got =~ ^$want$ ]] || fail "log line $n is \"$got\", expected /$want/"
    done
    if IFS= read -r got <&5; then
        fail "unexpected log line $((n + 1)): \"$got\""
    fi
    exec 4<&- 5<&-
}

# --- The end of a round, judged by screenshots (needs $shot_check) -----------

# The winner line stands at (270, 250) in pure red; nothing else on the field
# is pure red.
WINNER_AREA=(260 240 400 50)

# red_in_winner_area FILE: how many pure red pixels the screenshot has there.
red_in_winner_area() {
    "$shot_check" count "$1" 255 0 0 "${WINNER_AREA[@]}" || fail "cannot read $1"
}

# screenshot_once_won VARIABLE [WAITS]: F1 again and again until a screenshot
# shows the winner line, its path stored in VARIABLE; returns 1 if none does
# within WAITS (4) times WAIT_STEP. Bullets cross the field in about five
# seconds at 25 steps a second; a slow machine takes longer. Player 2 fires
# again before each further screenshot: the game takes one step a frame, so
# on a loaded machine (valgrind beside other tests) fewer steps than the
# real time pass, and a shot within 500 ms of step time of the last one is
# refused. Player 1 stays in the line of fire, so a refused shot is made up.
screenshot_once_won() {
    local deadline=$((SECONDS + ${2:-4} * WAIT_STEP)) first=1
    while :; do
        [ -n "$first" ] || press Control_L
        first=""
        sleep "$HOLD"
        screenshot "$1"
        [ "$(red_in_winner_area "${!1}")" -lt 200 ] || return 0
        [ $SECONDS -lt $deadline ] || return 1
    done
}

# win_round: on the game screen, player 2 fires three times at player 1, who
# stands in his row from the start, and F1 screenshots are taken until one
# shows the winner line.
win_round() {
    press Control_L
    press Control_L
    press Control_L
    local won=""
    screenshot_once_won won || fail "no winner line after the three shots"
}

# expect_log_tail LINE...: the log must end with exactly these lines.
expect_log_tail() {
    printf '%s\n' "$@" >"$work/expected-tail"
    tail -n $# "$work/out" | cmp -s - "$work/expected-tail" ||
        fail "the log does not end with: $(tr '\n' '|' <"$work/expected-tail")"
}

# dismiss_error_box enter|escape|click: dismisses the error box in $window
# (found with find_window) with a key press or a click on its OK button,
# which is centred, 28 pixels high, 18 pixels above the bottom edge. Only
# the key press is sent: the box is gone before a release could reach it.
dismiss_error_box() {
    case "$1" in
    enter) timeout -k 5 "$WAIT_STEP" xdotool keydown --window "$window" Return ;;
    escape) timeout -k 5 "$WAIT_STEP" xdotool keydown --window "$window" Escape ;;
    click)
        local WINDOW WIDTH HEIGHT X Y SCREEN
        eval "$(timeout -k 5 "$WAIT_STEP" xdotool getwindowgeometry --shell "$window")"
        timeout -k 5 "$WAIT_STEP" xdotool mousemove --window "$window" $((WIDTH / 2)) \
            $((HEIGHT - 18 - 14)) click 1
        ;;
    *) fail "unknown way to dismiss the error box: $1" ;;
    esac || fail "could not send $1 to the error box"
}

# program_pid: the program itself, which start_game runs under timeout.
program_pid() {
    pgrep -P "$game_pid" | head -n 1
}
