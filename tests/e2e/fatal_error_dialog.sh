#!/usr/bin/env bash
# End-to-end test of the fatal-error box: runs the fatal-error program in a
# private Xvfb, finds the dialog titled "Error", dismisses it one way, and
# checks the exit status 1 and the log. With "nodisplay" it runs with no
# display at all: the message must then go to standard error.
#
# Usage: fatal_error_dialog.sh enter|escape|click|close|nodisplay PROGRAM X-REQUEST
# X-REQUEST (e2e-x-request) sends a window WM_DELETE_WINDOW, as a window
# manager's close button.
# Set QUELLOR_E2E_SCREENSHOTS to a folder to keep a picture of the dialog.
set -euo pipefail

mode=$1
program=$2
x_request=$3

source "$(dirname "$0")/harness.sh"
harness_begin "$mode"
# Every wait is bounded, so that a dialog that ignores us fails the test
# instead of hanging it.
WAIT_PROGRAM=$(scaled_int 30)

# 300 characters: more than the box takes (259) and more than one line.
message="Can't load image: data/images/a-rather-long-file-name.bmp!"
while [ ${#message} -lt 300 ]; do
    message+=" The quick brown fox jumps over the lazy dog."
done
message=${message:0:300}

check_log() {
    [ "$(head -n 1 "$work/out")" = "Initializing framework..." ] ||
        fail "the log does not start with the start-up"
    grep -qx "Framework initialized!" "$work/out" || fail "the framework did not start"
    expect_log_tail "Error:" "$message" "Shutting down framework..." "Framework shut down!"
}

if [ "$mode" = nodisplay ]; then
    env -u DISPLAY timeout -k 10 "$WAIT_PROGRAM" "$program" "$message" >"$work/out" 2>"$work/err" &
    game_pid=$!
    expect_exit 1
    check_log
    [ "$(cat "$work/err")" = "Error: ${message:0:259}" ] ||
        fail "standard error does not hold the message cut to 259 characters"
    echo "PASS ($mode)"
    exit 0
fi

start_xvfb
timeout -k 10 "$WAIT_PROGRAM" "$program" "$message" >"$work/out" 2>"$work/err" &
game_pid=$!
harness_pids+=("$game_pid")

find_window '^Error$'
timeout -k 5 "$WAIT_STEP" xprop -id "$window" WM_PROTOCOLS | grep -q WM_DELETE_WINDOW ||
    fail "the dialog does not accept WM_DELETE_WINDOW"

if [ -n "${QUELLOR_E2E_SCREENSHOTS:-}" ] && command -v import >/dev/null; then
    mkdir -p "$QUELLOR_E2E_SCREENSHOTS"
    timeout -k 5 10 import -window "$window" "$QUELLOR_E2E_SCREENSHOTS/fatal-error-dialog.png" ||
        true
fi

case "$mode" in
enter | escape) dismiss_error_box "$mode" ;;
click)
    # A click beside the button must not dismiss the box.
    x mousemove --window "$window" 5 5 click 1 || fail "could not click beside the button"
    sleep "$(scaled 0.5)"
    game_running || fail "a click beside the button dismissed the box"
    dismiss_error_box click
    ;;
close) timeout -k 5 "$WAIT_STEP" "$x_request" close "$window" || fail "could not send WM_DELETE_WINDOW" ;;
*) fail "unknown way to dismiss: $mode" ;;
esac

expect_exit 1
check_log
[ ! -s "$work/err" ] || fail "unexpected output on standard error"
echo "PASS ($mode)"
