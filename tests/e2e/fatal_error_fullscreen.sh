#!/usr/bin/env bash
# End-to-end test of the fatal-error box over a program in full screen, which
# under X holds the keyboard and the pointer grabbed (e2e-x-request grabs
# tells), with the pointer hidden. The fatal error comes while a key is held
# down; the box must still take Enter, Escape or a click on OK, and the
# program must end with the error in its log, the shut-down and status 1.
#
# - engine: the engine on its default settings, in full screen from the
#   start; holding Space raises the error.
# - game: the game screen in its window; F2 switches to full screen, then
#   holding X makes the screen look up a picture its list lacks.
#
# Usage: fatal_error_fullscreen.sh engine|game enter|escape|click PROGRAM X-REQUEST [DATA-DIR]
set -euo pipefail

origin=$1
dismiss=$2
program=$(realpath "$3")
x_request=$(realpath "$4")
source "$(dirname "$0")/harness.sh"
harness_begin "fatal error in full screen, $origin, $dismiss"

# grab_held: full screen is on once the program holds a grab; without one
# this test would prove nothing.
grab_held() {
    local held
    held=$(timeout -k 5 "$WAIT_STEP" "$x_request" grabs) || fail "cannot ask X for the grabs"
    [ "$held" != none ]
}

message="Failed to get image: missing!"
start_xvfb
case "$origin" in
engine)
    mkdir "$work/data"
    start_game "$program" --on-space "$message"
    find_window '^Framework - Build: '
    wait_until "$WAIT_STEP" "a grab: full screen" grab_held
    trigger=space
    tail_lines=("Error:" "$message" "Shutting down framework..." "Framework shut down!")
    ;;
game)
    copy_data "$(realpath "$5")"
    start_game "$program"
    find_window '^Quellor - Build: '
    wait_for_log "Resource manager initialized!" 1
    press_until F2 grab_held
    trigger=x
    tail_lines=("Error:" "$message" "Shutting down framework..."
        "Shutting down resource manager..." "Resource manager shut down!" "Framework shut down!")
    ;;
*) fail "unknown origin: $origin" ;;
esac

# Held until the harness ends: the box opens over a key still down.
x keydown "$trigger" || fail "xdotool keydown $trigger"
find_window '^Error$'
dismiss_error_box "$dismiss"
expect_exit 1
expect_log_tail "${tail_lines[@]}"
echo "PASS (fatal error in full screen, $origin, $dismiss)"
