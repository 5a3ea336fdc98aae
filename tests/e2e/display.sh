# A private X server for whole-program runs, and the wait for a program's
# window (sourced, not run; the end-to-end harness and the installed-game
# test share it). The caller reports failures: these functions return a
# status and leave what they found in variables.
#
# Why -noreset: an X server resets when its last client leaves. SDL 1.2 opens
# a probe connection and closes it before its real one; on a fresh server
# that close is the last client leaving, and the next connection, landing
# during the reset, fails. SDL_Init then fails and the program shows its
# "Error" box instead of its window.

# display_start SCRATCH WIDTHxHEIGHTxDEPTH [XVFB-OPTION...]: starts Xvfb with
# its log in SCRATCH/xvfb.log; it picks a free display number and writes it
# to fd 3 once ready, so parallel runs never race for one. Sets xvfb_pid and
# exports DISPLAY; returns 1 if the server did not come up within
# $display_start_wait seconds (10).
display_start() {
    local scratch=$1 screen=$2
    shift 2
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset "$@" 3>"$scratch/display" \
        2>"$scratch/xvfb.log" &
    xvfb_pid=$!
    local _
    for _ in $(seq $((${display_start_wait:-10} * 10))); do
        if [ -s "$scratch/display" ]; then
            export DISPLAY=":$(head -n 1 "$scratch/display")"
            return 0
        fi
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    return 1
}

# display_await_window NAME-REGEX SECONDS PID: waits for a visible window
# whose name matches NAME-REGEX (extended) while process PID runs, and
# watches meanwhile for a window named "Error": the program's fatal-error box.
# Sets window on success. Returns 1 on timeout, 2 if PID ended, 3 if the
# error box came instead (its id in error_window). One search per half
# second: each xdotool run is a client of its own.
display_await_window() {
    local want=$1 deadline=$((SECONDS + $2)) pid=$3 id name
    window=""
    error_window=""
    while :; do
        for id in $(timeout -k 5 10 xdotool search --onlyvisible --name "($want)|^Error\$" \
            2>/dev/null); do
            name=$(timeout -k 5 10 xdotool getwindowname "$id" 2>/dev/null) || continue
            if [[ $name =~ $want ]]; then
                window=$id
                return 0
            fi
            [ "$name" != Error ] || error_window=$id
        done
        [ -z "$error_window" ] || return 3
        kill -0 "$pid" 2>/dev/null || return 2
        [ $SECONDS -lt "$deadline" ] || return 1
        sleep 0.5
    done
}

# display_find_window NAME-REGEX SECONDS PID LOG: display_await_window for
# PID's window, whose log is LOG. Sets window, or else returns 1 with the
# reason in display_failure: the box's text, if an error box came instead
# (after every window of the display on standard error, for the report).
display_find_window() {
    local found=0
    display_await_window "$1" "$2" "$3" || found=$?
    case $found in
    0) return 0 ;;
    2) display_failure="the program ended while waiting for a window named /$1/" ;;
    3)
        display_tree >&2
        display_failure="an error box instead of a window named /$1/, saying: $(
            display_dismiss_error_box "$error_window" "$3" "$2" "$4")"
        ;;
    *)
        display_tree >&2
        display_failure="no visible window named /$1/ within $2 s"
        ;;
    esac
    return 1
}

# display_tree: every window of the display, for a failure report.
display_tree() {
    echo "--- xwininfo -root -tree:"
    timeout -k 5 10 xwininfo -root -tree 2>&1 || echo "(xwininfo failed)"
}

# display_dismiss_error_box WINDOW PID SECONDS LOG: the program shows its
# error text only in the box and logs it once the box is dismissed, so Enter
# dismisses it; waits at most SECONDS for PID to end (or LOG to show the
# end of the shut-down) and prints the box's text from LOG, between "Error:"
# and the shut-down.
display_dismiss_error_box() {
    local box=$1 pid=$2 deadline=$((SECONDS + $3)) log=$4
    timeout -k 5 10 xdotool keydown --window "$box" Return 2>/dev/null || true
    while kill -0 "$pid" 2>/dev/null && ! grep -qx "Framework shut down!" "$log" &&
        [ $SECONDS -lt "$deadline" ]; do
        sleep 0.2
    done
    awk '/^Shutting down framework/ { on = 0 } on { print; n++ } /^Error:$/ { on = 1 }
        END { if (!n) print "(not in the log: the box was not dismissed in time)" }' "$log"
}
