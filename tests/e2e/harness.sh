# Shared by the end-to-end scripts (sourced, not run): a scratch folder, a
# private Xvfb, the game started from a scratch copy of data/, key presses
# held until the game shows that it saw them, F1 screenshots, the log checks,
# and the end of a round told by its screenshots.
#
# A program under test runs in a run folder ($run: $work itself, or one folder
# per program when a test runs several, see use_run), its output in $run/out
# and $run/err, its data in $run/data, its process as $game_pid.
#
# Every wait is bounded, so that a game that ignores us fails the test instead
# of hanging it. The sourcing script calls harness_begin first.
#
# Time: every hold, pause and limit below is a base figure times the time
# scale, QUELLOR_TEST_TIME_SCALE (1 unless set; 3 on a machine whose cores
# other builds keep busy), times the script's own factor for a program that
# runs slower by nature ($time_factor, set before sourcing: valgrind's, or
# the sanitizer build's through QUELLOR_E2E_BUILD_FACTOR). The game takes a
# step a frame (40 ms), and a starved game draws its frames late; so no test
# relies on a fixed hold alone: a key whose effect the game shows is held
# until it shows (press_until).

harness_scale_error() {
    echo "QUELLOR_TEST_TIME_SCALE and QUELLOR_E2E_BUILD_FACTOR must be positive numbers" >&2
    exit 2
}
TIME_SCALE=$(awk -v s="${QUELLOR_TEST_TIME_SCALE:-1}" -v b="${QUELLOR_E2E_BUILD_FACTOR:-1}" \
    -v f="${time_factor:-1}" 'BEGIN {
        if (s !~ /^[0-9]*\.?[0-9]+$/ || s <= 0 || b !~ /^[0-9]*\.?[0-9]+$/ || b <= 0) exit 1
        print s * b * f }') || harness_scale_error

# CTest's time limits were set when the build was configured, for the scale
# then in force: a larger scale now would have CTest kill a test that is
# merely slow, so it is refused at once with what to do instead.
if [ -n "${QUELLOR_E2E_CONFIGURED_SCALE:-}" ] &&
    awk -v now="${QUELLOR_TEST_TIME_SCALE:-1}" -v then="$QUELLOR_E2E_CONFIGURED_SCALE" \
        'BEGIN { exit !(now > then) }'; then
    echo "QUELLOR_TEST_TIME_SCALE is ${QUELLOR_TEST_TIME_SCALE} but the build was configured" \
        "for $QUELLOR_E2E_CONFIGURED_SCALE: configure again with it set (CTest's limits follow)" >&2
    exit 2
fi

# scaled SECONDS: SECONDS times the time scale, a fraction (for sleep).
scaled() {
    awk -v n="$1" -v s="$TIME_SCALE" 'BEGIN { print n * s }'
}

# scaled_int SECONDS: the same, rounded up to whole seconds (for deadlines).
scaled_int() {
    awk -v n="$1" -v s="$TIME_SCALE" 'BEGIN { v = n * s; i = int(v); print (v > i ? i + 1 : i) }'
}

# How long a key is held at the least (fifteen steps: a press held for less
# than a frame is never seen) and the pause after it; how long one awaited
# thing (a log line, a screenshot, a key's effect) may take; how long the
# program may run in all.
HOLD=$(scaled 0.6)
GAP=$(scaled 0.2)
WAIT_STEP=$(scaled_int 15)
WAIT_GAME=$(scaled_int 120)

work=""
run=""
xvfb_pid=""
game_pid=""
window=""
# Every X server and program the script started, for the clean-up; the
# Wine prefixes whose programs and server it ends.
harness_pids=()
harness_wine_prefixes=()
# The current run's Wine prefix while it runs a Windows program (see
# wine_start_game), else empty.
wine_prefix=""

# harness_begin NAME: a scratch folder for this run, removed at exit with the
# programs and the X servers.
harness_begin() {
    test_name=$1
    work=$(mktemp -d)
    run=$work
    trap harness_cleanup EXIT
}

harness_cleanup() {
    local pid prefix
    for pid in "${harness_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    # Wine's processes of this run's prefixes, and their server.
    for prefix in "${harness_wine_prefixes[@]}"; do
        WINEPREFIX=$prefix timeout -k 5 20 wineserver -k 2>/dev/null || true
    done
    if [ -n "$work" ]; then rm -rf "$work"; fi
}

# fail MESSAGE: ends the test with MESSAGE and the output of every program
# it ran.
fail() {
    echo "FAIL ($test_name): $*" >&2
    local folder
    for folder in "$work" "$work"/*/; do
        folder=${folder%/}
        [ -e "$folder/out" ] || [ -e "$folder/err" ] || continue
        local name=${folder#"$work"}
        echo "--- standard output${name:+ of ${name#/}}:" >&2
        cat "$folder/out" >&2 2>/dev/null || true
        echo "--- standard error${name:+ of ${name#/}}:" >&2
        cat "$folder/err" >&2 2>/dev/null || true
    done
    exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/display.sh"
display_start_wait=$(scaled_int 10)

# --- Several programs at once ------------------------------------------------
# A test that runs more than one program (each on its own display) names
# each; use_run NAME makes NAME's folder, display, process and window the
# current ones, which every function below then works on. on NAME COMMAND...
# runs one command that way, keeps what it changed for NAME and returns its
# status (under set -e a failure outside a condition still ends the script).
declare -A run_display=() run_game=() run_window=() run_xvfb=() run_wine=()

use_run() {
    run=$work/$1
    mkdir -p "$run"
    current_run=$1
    export DISPLAY=${run_display[$1]:-${DISPLAY:-}}
    game_pid=${run_game[$1]:-}
    window=${run_window[$1]:-}
    xvfb_pid=${run_xvfb[$1]:-}
    wine_prefix=${run_wine[$1]:-}
}

on() {
    use_run "$1"
    shift
    "$@"
    local status=$?
    run_display[$current_run]=${DISPLAY:-}
    run_game[$current_run]=$game_pid
    run_window[$current_run]=$window
    run_xvfb[$current_run]=$xvfb_pid
    run_wine[$current_run]=$wine_prefix
    return $status
}

# --- The display and the program ---------------------------------------------

# A private X server (display.sh: -noreset, a free display number). Key
# repeat starts only after a minute: a held key is one press, also for an
# error box that opens meanwhile.
start_xvfb() {
    if display_start "$run" 800x600x24 -ardelay 60000; then
        harness_pids+=("$xvfb_pid")
        return
    fi
    harness_pids+=("$xvfb_pid")
    cat "$run/xvfb.log" >&2
    fail "Xvfb did not start"
}

# copy_data SOURCE: the program's working folder, $run/data.
copy_data() {
    cp -r "$1" "$run/data"
}

# start_game [WRAPPER...] PROGRAM [ARGUMENT...]: runs the program (under the
# wrapper, if any) in $run/data with SDL's disk audio driver, so that no sound
# card is needed; the log goes to $run/out. SDL is held to X11: a display that
# fails must end in "Can't init SDL!", never in another video driver. A
# sanitizer build leaves X11's own leaks to the suppressions. A PROGRAM
# named *.exe runs under Wine instead (wine_start_game).
start_game() {
    # A Windows build's program runs under Wine (see wine_start_game).
    if [[ $1 == *.exe ]]; then
        wine_start_game "$@"
        return
    fi
    local lsan="suppressions=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../lsan.supp")"
    (cd "$run/data" &&
        exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
            LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}$lsan:print_suppressions=0" \
            timeout -k 10 "$WAIT_GAME" "$@" >"$run/out" 2>"$run/err") &
    game_pid=$!
    harness_pids+=("$game_pid")
}

# x COMMAND...: one bounded xdotool run on the current display.
x() {
    timeout -k 5 "$WAIT_STEP" xdotool "$@"
}

# find_window NAME-REGEX: waits for the visible window and points the
# keyboard at it (there is no window manager to give it the focus). An error
# box instead, or the program's end, fails at once, the box with its text;
# so the wait can be long (four steps' time) for a start on a loaded
# machine. A timeout shows every window.
find_window() {
    display_find_window "$1" $((4 * WAIT_STEP)) "$game_pid" "$run/out" ||
        fail "$display_failure"
    x mousemove --window "$window" 10 10 || fail "cannot move the pointer into the window"
    if [ -n "$wine_prefix" ]; then
        wine_focus_desktop
    else
        x windowfocus --sync "$window" 2>/dev/null || true
    fi
}

# game_running: the program has not ended.
game_running() {
    kill -0 "$game_pid" 2>/dev/null
}

# game_ended: the program has ended.
game_ended() {
    ! game_running
}

# --- The log -----------------------------------------------------------------

# log_count LINE: how many log lines are exactly LINE.
log_count() {
    grep -cxF -- "$1" "$run/out" 2>/dev/null || true
}

# log_count_re REGEX: how many log lines match the whole (extended) REGEX.
log_count_re() {
    grep -cxE -- "$1" "$run/out" 2>/dev/null || true
}

# log_reaches LINE COUNT, log_reaches_re REGEX COUNT: LINE stands at least
# COUNT times in the log.
log_reaches() {
    [ "$(log_count "$1")" -ge "$2" ]
}
log_reaches_re() {
    [ "$(log_count_re "$1")" -ge "$2" ]
}

# wait_until SECONDS WHAT COMMAND...: waits until COMMAND succeeds; fails
# with "waited in vain for WHAT" after SECONDS, or at once if the program has
# ended without it.
wait_until() {
    local deadline=$((SECONDS + $1)) what=$2
    shift 2
    until "$@"; do
        game_running || "$@" || fail "the program ended while waiting for $what"
        [ $SECONDS -lt $deadline ] || fail "waited in vain for $what"
        sleep 0.1
    done
}

# wait_for_log LINE COUNT [SECONDS]: waits until LINE stands at least COUNT
# times in the log (at most WAIT_STEP). wait_for_log_re: the same for a REGEX.
wait_for_log() {
    wait_until "${3:-$WAIT_STEP}" "\"$1\" (${2}x) in the log" log_reaches "$1" "$2"
}
wait_for_log_re() {
    wait_until "${3:-$WAIT_STEP}" "/$1/ (${2}x) in the log" log_reaches_re "$1" "$2"
}

# --- Keys --------------------------------------------------------------------

# hold SECONDS KEY: holds KEY (keys held together joined by "+", as xdotool
# takes them) down for that long.
hold() {
    x keydown "$2" || fail "xdotool keydown $2"
    sleep "$1"
    x keyup "$2" || fail "xdotool keyup $2"
}

# press KEY: holds KEY for HOLD, then lets it go and pauses. For keys whose
# effect the program does not show at once (a player's walk or shot).
press() {
    hold "$HOLD" "$1"
    sleep "$GAP"
}

# press_until KEY COMMAND...: holds KEY (keys held together joined by "+", as
# xdotool takes them) down until COMMAND succeeds, for HOLD at the least and
# WAIT_STEP at the most, then lets it go; fails if COMMAND never succeeds. The game reads the
# keyboard once a frame and acts on a key newly down, so a key held until its
# effect shows is one press however late the frames come; a network match
# takes no local keys at all while it waits for the other side.
press_until() {
    local key=$1
    shift
    x keydown "$key" || fail "xdotool keydown $key"
    sleep "$HOLD"
    local deadline=$((SECONDS + WAIT_STEP)) seen=1
    until "$@"; do
        if [ $SECONDS -ge $deadline ] || game_ended; then
            "$@" || seen=0
            break
        fi
        sleep 0.1
    done
    x keyup "$key" 2>/dev/null || game_ended || fail "xdotool keyup $key"
    [ "$seen" = 1 ] || fail "$key held in vain for: $*"
    sleep "$GAP"
}

# leave KEY: holds KEY until the program has ended (Escape from the game,
# Enter after a network match).
leave() {
    press_until "$1" game_ended
}

# screenshots: every screenshot*.bmp the current run's program has written:
# in its data folder, or (a Windows program) in the player's Pictures
# folder of its Wine prefix.
screenshots() {
    local folder
    for folder in "$run/data" ${wine_prefix:+"$wine_prefix/drive_c/users/$(id -un)/Pictures/Quellor"}; do
        ls -1d "$folder"/screenshot*.bmp 2>/dev/null || true
    done
}

# screenshot VARIABLE: holds F1 until the game logs "Screenshot made!" once
# more, and stores the new file's path in VARIABLE: the one screenshot*.bmp
# that was not there before (the game takes the first free number).
screenshot() {
    local made before new
    made=$(log_count "Screenshot made!")
    before=$(screenshots)
    press_until F1 log_reaches "Screenshot made!" $((made + 1))
    new=$(screenshots | grep -vxF -e "$before" || true)
    [ -n "$new" ] && [ "$(wc -l <<<"$new")" -eq 1 ] ||
        fail "not one new screenshot after F1 but: ${new:-none}"
    printf -v "$1" '%s' "$new"
}

# leave_title [KEY]: KEY (Enter) on the title screen, once it is up, held
# until the title screen has let go of its media.
leave_title() {
    wait_for_log "Resource manager initialized!" 1
    press_until "${1:-Return}" log_reaches "Shutting down resource manager..." 1
}

# enter_game [KEY]: leave_title, then waits for the game screen's media.
enter_game() {
    leave_title "$@"
    wait_for_log "Resource manager initialized!" 2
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
    grep -vxF "Screenshot made!" "$run/out" >"$run/log" || true
    local want got n=0
    exec 4<"$expected" 5<"$run/log"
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

# expect_log_tail LINE...: the log must end with exactly these lines.
expect_log_tail() {
    printf '%s\n' "$@" >"$run/expected-tail"
    tail -n $# "$run/out" | cmp -s - "$run/expected-tail" ||
        fail "the log does not end with: $(tr '\n' '|' <"$run/expected-tail")"
}

# --- The end of a round, judged by screenshots (needs $shot_check) -----------

# The winner line stands at (270, 250) in pure red; nothing else on the field
# is pure red.
WINNER_AREA=(260 240 400 50)

# red_in_winner_area FILE: how many pure red pixels the screenshot has there.
red_in_winner_area() {
    "$shot_check" count "$1" 255 0 0 "${WINNER_AREA[@]}" || fail "cannot read $1"
}

# shows_no_winner VARIABLE: a new screenshot, its path in VARIABLE, shows no
# winner line the round runs.
shows_no_winner() {
    screenshot "$1"
    [ "$(red_in_winner_area "${!1}")" -eq 0 ]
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

# --- Two games in one match (sides named host and join) -----------------------

# start_side SIDE PROGRAM DATA-DIR ARGUMENT...: the side's display, its copy of
# the data and the game on it, with the keyboard pointed at its window. One
# side after the other: a game starting beside another on a loaded machine may
# take long to open its window.
#
# Each game draws one picture a step and sleeps for the rest of it
# (--redraw-limit 25): without a limit two games and their X servers would
# keep both cores busy by themselves and starve each other; a side that then
# goes 3 s without a frame is taken as gone, as it would be between two
# machines.
start_side() {
    local side=$1 side_program=$2 side_data=$3
    shift 3
    on "$side" start_xvfb
    on "$side" copy_data "$side_data"
    on "$side" start_game "$side_program" --redraw-limit 25 "$@"
    on "$side" find_window '^Quellor'
}

ROUND_RE='Round over after [0-9]+ steps: player [12] has won, scores [0-9]+:[0-9]+, state hash [0-9a-f]{16}!'

# fire_until_round SIDE N [CHECK]: the side fires again and again (each shot
# hits the other player, who stands in his row) until the host's log has its
# N-th round line, running CHECK (a command that fails the test) before each
# shot: a shot is not logged, and one taken while a side waits for the other
# is refused (within 500 ms of the last one) or lost.
fire_until_round() {
    local deadline=$((SECONDS + 3 * WAIT_STEP))
    until on host log_reaches_re "$ROUND_RE" "$2"; do
        [ -z "${3:-}" ] || "$3"
        [ $SECONDS -lt $deadline ] || fail "round $2 not won within $((3 * WAIT_STEP)) s of shooting"
        on "$1" press Control_L
    done
}

# same_round_line N [WINNER SCORES]: both logs hold their N-th round line, the
# same on both (with that winner and those scores, when given); the line in
# round_line.
same_round_line() {
    on host wait_for_log_re "$ROUND_RE" "$1" $((2 * WAIT_STEP))
    on join wait_for_log_re "$ROUND_RE" "$1" $((2 * WAIT_STEP))
    local join_line
    round_line=$(grep -xE -- "$ROUND_RE" "$work/host/out" | sed -n "${1}p")
    join_line=$(grep -xE -- "$ROUND_RE" "$work/join/out" | sed -n "${1}p")
    [ "$round_line" = "$join_line" ] || fail "the rounds differ: \"$round_line\" / \"$join_line\""
    [ $# -lt 3 ] || [[ $round_line == *"player $2 has won, scores $3,"* ]] ||
        fail "unexpected round: $round_line"
}

# The rows of the line "You are player N (...)." under a round's winner.
OWN_LINE=(340 390)

# same_screens: F1 on both sides; the two pictures are identical but for the
# band OWN_LINE, where each side says which player it plays.
same_screens() {
    local host_shot="" join_shot="" above below
    on host screenshot host_shot
    on join screenshot join_shot
    above=$("$shot_check" diff "$host_shot" "$join_shot" 0 0 800 "${OWN_LINE[0]}") ||
        fail "cannot compare"
    below=$("$shot_check" diff "$host_shot" "$join_shot" 0 "${OWN_LINE[1]}" 800 \
        $((600 - OWN_LINE[1]))) || fail "cannot compare"
    [ $((above + below)) -eq 0 ] || fail "the two screens differ in $((above + below)) pixels"
}

# --- The match server ----------------------------------------------------------

# start_server SERVER: quellor-server on a free port of its own choosing,
# which its first line names; "127.0.0.1:PORT" in server_at.
start_server() {
    timeout -k 10 "$WAIT_GAME" "$1" --port 0 >"$work/server.log" 2>&1 &
    local pid=$! deadline=$((SECONDS + WAIT_STEP))
    harness_pids+=("$pid")
    until grep -qE 'listening on UDP port [0-9]+' "$work/server.log"; do
        kill -0 "$pid" 2>/dev/null || fail "quellor-server ended: $(cat "$work/server.log")"
        [ $SECONDS -lt $deadline ] || fail "quellor-server did not say its port"
        sleep 0.1
    done
    server_at="127.0.0.1:$(grep -oE 'listening on UDP port [0-9]+' "$work/server.log" | grep -oE '[0-9]+$')"
}

# read_room_code SIDE: the room code the side's log shows, in room_code.
read_room_code() {
    local code_re='Room code: [2-9A-HJ-NP-Z]{6}'
    on "$1" wait_for_log_re "$code_re" 1
    room_code=$(grep -xE -- "$code_re" "$work/$1/out" | head -n 1 | cut -d' ' -f3)
    echo "room code: $room_code"
}

# --- The error box -----------------------------------------------------------

# dismiss_error_box enter|escape|click: dismisses the error box in $window
# (found with find_window) with a key press or a click on its OK button,
# which is centred, 28 pixels high, 18 pixels above the bottom edge. Only
# the key press is sent: the box is gone before a release could reach it.
dismiss_error_box() {
    case "$1" in
    enter) x keydown --window "$window" Return ;;
    escape) x keydown --window "$window" Escape ;;
    click)
        local WINDOW WIDTH HEIGHT X Y SCREEN
        eval "$(x getwindowgeometry --shell "$window")"
        x mousemove --window "$window" $((WIDTH / 2)) $((HEIGHT - 18 - 14)) click 1
        ;;
    *) fail "unknown way to dismiss the error box: $1" ;;
    esac || fail "could not send $1 to the error box"
}

# program_pid: the program itself, which start_game runs under timeout.
program_pid() {
    pgrep -P "$game_pid" | head -n 1
}

# --- Recordings and replays ---------------------------------------------------

# screenshot_steps K: the number of steps the K-th screenshot of this run
# shows, from its "Screenshot after N steps!" line.
screenshot_steps() {
    local pattern='Screenshot after [0-9]+ steps!'
    wait_for_log_re "$pattern" "$1"
    grep -xE "$pattern" "$run/out" | sed -n "${1}p" | tr -dc '0-9'
}

# recorded_steps FILE: the steps the replay file holds.
recorded_steps() {
    tail -n +2 "$1" | awk '{ n += $1 } END { print n + 0 }'
}

# cut_replay STEPS FROM TO: the first STEPS steps of the replay file FROM as
# the replay file TO.
cut_replay() {
    awk -v n="$1" 'NR == 1 { print; next }
        n > 0 { c = $1 + 0; if (c > n) c = n; printf "%05d %s\n", c, $2; n -= c }' \
        "$2" >"$3"
}

# replay_shows PROGRAM FILE STEPS PICTURE [LINE]: the replay file cut after
# STEPS steps, played by PROGRAM to its end (logging LINE too, if given),
# shows what the BMP picture shows, pixel for pixel ($shot_check compares).
# The program is left running on its last step; its screenshot is kept as
# $run/replayed.bmp.
replay_shows() {
    local program=$1 file=$2 steps=$3 picture=$4 cut="$work/cut-$3.qrp" shot="" differing
    cut_replay "$steps" "$file" "$cut"
    start_game "$program" --replay "$cut"
    find_window '^Quellor - Build: '
    wait_for_log "Replaying $cut: $steps steps!" 1
    if [ $# -ge 5 ]; then wait_for_log "$5" 1; fi
    wait_for_log_re "Replay finished after $steps steps, state hash [0-9a-f]{16}!" 1 $((WAIT_STEP * 4))
    screenshot shot
    [ "$(screenshot_steps 1)" -eq "$steps" ] || fail "the replay's screenshot is not after $steps steps"
    differing=$("$shot_check" diff "$picture" "$shot" 0 0 800 600)
    [ "$differing" -eq 0 ] ||
        fail "the replay's screenshot after $steps steps differs from $picture in $differing pixels"
    mv "$shot" "$run/replayed.bmp"
}

# --- Windows programs under Wine -------------------------------------------------
# The same runs with the Windows build's program under Debian's Wine
# (tools/wine-run.sh: bounded, WINEDEBUG=-all, no crash dialog). The caller
# sets WINE_DLLS (the folder of the SDL DLLs) and WINE_TEMPLATE (a prepared
# Wine prefix, shared by the tests of a build). Keys reach a Wine window under
# Xvfb only in Wine's virtual desktop, so every program runs in one of the
# display's size; its windows are X windows inside the desktop's, so
# find_window finds them by name as on Linux, and the keyboard is pointed at
# the desktop.

WINE_RUN=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../../tools/wine-run.sh")
WINE_DESKTOP=800x600

# wine_template_ready: makes WINE_TEMPLATE once (wineboot, the crash dialog
# off, the virtual desktop set; about a minute) under a lock, as parallel
# tests share it, and again when Wine's version or this recipe changed.
# Wine links the user's Pictures, Documents, Desktop... to the home folder;
# they become folders of the prefix, so that a program's screenshots stay in
# its test's prefix instead of landing in one folder for every test.
wine_template_ready() {
    [ -n "${WINE_TEMPLATE:-}" ] || fail "WINE_TEMPLATE is not set"
    local version
    version="recipe 2, $(wine --version 2>/dev/null)" || fail "wine --version failed"
    mkdir -p "$(dirname "$WINE_TEMPLATE")"
    (
        flock 9
        if [ "$(cat "$WINE_TEMPLATE/quellor-e2e-ready" 2>/dev/null)" != "$version" ]; then
            rm -rf "$WINE_TEMPLATE"
            "$WINE_RUN" --wineprefix "$WINE_TEMPLATE" --desktop "$WINE_DESKTOP" --timeout 300 \
                cmd /c exit 0 >/dev/null 2>&1 || exit 1
            # The registry is written when the server ends.
            WINEPREFIX=$WINE_TEMPLATE timeout -k 5 60 wineserver -w
            local link
            find "$WINE_TEMPLATE/drive_c/users" -mindepth 2 -maxdepth 2 -type l -print0 |
                while IFS= read -r -d '' link; do
                    rm "$link" && mkdir "$link"
                done
            echo "$version" >"$WINE_TEMPLATE/quellor-e2e-ready"
        fi
    ) 9>"$WINE_TEMPLATE.e2e-lock" || fail "could not prepare the Wine prefix $WINE_TEMPLATE"
}

# wine_use_prefix: the current run's own Wine prefix, $run/wine-prefix, made
# on the run's first Windows program as a copy of the template: a fresh
# prefix costs a minute of wineboot, a copy about 3 s on a busy machine. The
# DLLs and programs of system32 and winsxs (nearly all of its 700 MB) are
# hard links, which Wine only reads; the registry and everything else, which
# Wine writes in place, are copies.
wine_use_prefix() {
    wine_prefix=$run/wine-prefix
    [ ! -d "$wine_prefix" ] || return 0
    wine_template_ready
    harness_wine_prefixes+=("$wine_prefix")
    local item sub
    mkdir -p "$wine_prefix/drive_c/windows"
    for item in "$WINE_TEMPLATE"/* "$WINE_TEMPLATE"/.update-timestamp; do
        [ "$(basename "$item")" = drive_c ] || cp -a "$item" "$wine_prefix/"
    done
    for item in "$WINE_TEMPLATE"/drive_c/*; do
        [ "$(basename "$item")" = windows ] || cp -a "$item" "$wine_prefix/drive_c/"
    done
    for item in "$WINE_TEMPLATE"/drive_c/windows/*; do
        sub=$(basename "$item")
        case $sub in
        system32 | winsxs) cp -al "$item" "$wine_prefix/drive_c/windows/" ;;
        *) cp -a "$item" "$wine_prefix/drive_c/windows/" ;;
        esac
    done || fail "could not copy the Wine prefix"
}

# wine_start_game PROGRAM.exe [ARGUMENT...]: start_game for a Windows
# program: under wine-run.sh in the virtual desktop, in the run's own prefix
# (wine_use_prefix), in $run/data, its log in $run/out. A Windows program
# ends its lines with CR LF; the log is kept with Linux line ends, so that
# the log checks read both alike. The process waited for ends when the log
# is complete; its status is the program's.
#
# The program is copied into $run, beside $run/data: a Windows game uses the
# data folder beside its program wherever it is started, and must find the
# run's copy, not one in the build.
wine_start_game() {
    wine_use_prefix
    cp "$1" "$run/" || fail "cannot copy $1"
    local program
    program=$run/$(basename "$1")
    shift
    (
        set -o pipefail
        cd "$run/data" &&
            timeout -k 10 "$WAIT_GAME" "$WINE_RUN" \
                --wineprefix "$wine_prefix" --dlls "$WINE_DLLS" --desktop "$WINE_DESKTOP" \
                --timeout "$WAIT_GAME" "$program" "$@" 2>"$run/err" | sed -u 's/\r$//' >"$run/out"
    ) &
    game_pid=$!
    harness_pids+=("$game_pid")
}

# wine_run PROGRAM.exe [ARGUMENT...]: another Windows program (a test helper)
# in the current run's prefix and desktop, beside the game, bounded by
# WAIT_STEP; its output on standard output.
wine_run() {
    (cd "$run" && "$WINE_RUN" --wineprefix "$wine_prefix" --dlls "$WINE_DLLS" \
        --desktop "$WINE_DESKTOP" --timeout "$WAIT_STEP" "$@")
}

# wine_focus_desktop: points the keyboard at Wine's desktop window, which
# hands the keys to the Windows window in front.
wine_focus_desktop() {
    local desktop
    desktop=$(x search --name ' - Wine desktop$' 2>/dev/null | head -n 1)
    [ -n "$desktop" ] || fail "no Wine desktop window"
    x windowfocus --sync "$desktop" 2>/dev/null || true
}
