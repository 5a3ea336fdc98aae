#!/usr/bin/env bash
# The harness's wait for a program's window, where no window comes:
#
# - error-box: the program shows its "Error" box instead (the fatal-error
#   program). The wait must fail at once, not run out of time, with the
#   box's text, the display's windows and the program's log; the box is
#   dismissed on the way, so the program ends with status 1.
# - no-display: the display cannot be opened. start_game holds SDL to X11,
#   so the program must end with "Can't init SDL!" (on standard error, with
#   no display for the box) instead of falling back to another video driver,
#   and the wait must say that it ended.
#
# Usage: window_wait.sh error-box|no-display FATAL-ERROR-PROGRAM QUELLOR DATA-DIR
set -euo pipefail

mode=$1
fatal_error=$(realpath "$2")
program=$(realpath "$3")
data=$(realpath "$4")
source "$(dirname "$0")/harness.sh"
harness_begin "window wait, $mode"

# wait_in_vain NAME-REGEX: find_window in a subshell, whose failure would
# end this script; its report goes to $work/report. The report tells which
# way the wait ended: a wait that ran out of time says so ("within N s"),
# not what it saw.
wait_in_vain() {
    if (find_window "$1") 2>"$work/report"; then
        fail "found a window named /$1/"
    fi
}

# report_has TEXT: the failure report holds TEXT.
report_has() {
    grep -qF -- "$1" "$work/report" || {
        cat "$work/report" >&2
        fail "the report lacks \"$1\""
    }
}

case "$mode" in
error-box)
    message="Can't load image: gfx/a-picture-no-list-names.bmp!"
    start_xvfb
    mkdir "$work/data"
    start_game "$fatal_error" "$message"
    wait_in_vain '^Quellor - Build: '
    report_has "an error box instead of a window named /^Quellor - Build: /, saying: $message"
    report_has "xwininfo -root -tree"
    report_has '"Error": ('
    expect_exit 1
    ;;
no-display)
    copy_data "$data"
    # A display number no server has: there is no X server at all.
    export DISPLAY=:$((RANDOM + 40000))
    start_game "$program"
    wait_in_vain '^Quellor - Build: '
    report_has "the program ended while waiting for a window named /^Quellor - Build: /"
    expect_exit 1
    grep -qx "Can't init SDL!" "$work/out" || fail "no \"Can't init SDL!\" in the log"
    grep -q "^Error: Can't init SDL!" "$work/err" || fail "no error message on standard error"
    ;;
*) fail "unknown case: $mode" ;;
esac
echo "PASS (window wait, $mode)"
