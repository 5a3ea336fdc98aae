#!/usr/bin/env bash
# Memory check of the whole program: the game runs under valgrind's memcheck
# in a real window under Xvfb, through the splash screen, a round played
# until player 2 wins, the next round and Escape (status 0). With
# "fatal-error" the game's list lacks the background, so the game screen's
# first frame ends the program through the error box (status 1) with the
# players and the media still held. It must report no invalid read or write
# and nothing definitely lost; the suppressions cover only system libraries'
# own findings, each with its reason.
#
# Usage: memcheck.sh PROGRAM DATA-DIR SHOT-CHECK SUPPRESSIONS [fatal-error]
set -euo pipefail

program=$(realpath "$1")
data=$(realpath "$2")
shot_check=$(realpath "$3")
suppressions=$(realpath "$4")
scenario=${5:-session}
# Under valgrind a frame takes many times longer: every hold and wait is
# that many times the harness's (on top of QUELLOR_TEST_TIME_SCALE). SDL 2
# under sdl12-compat is slower again.
time_factor=5
if ldd "$program" | grep -q '/sdl12-compat/'; then
    time_factor=12
fi
source "$(dirname "$0")/harness.sh"
harness_begin "memcheck $scenario"

VALGRIND_STATUS=99
case "$scenario" in
session | fatal-error) ;;
*) fail "unknown scenario: $scenario" ;;
esac

start_xvfb
copy_data "$data"
[ "$scenario" = session ] || sed -i '/^gfx\/background\.jpg$/d' "$work/data/gameFilenames.txt"
start_game valgrind --tool=memcheck --error-exitcode=$VALGRIND_STATUS \
    --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \
    --track-origins=yes --num-callers=40 --suppressions="$suppressions" \
    --gen-suppressions=all --log-file="$work/valgrind.log" "$program"

show_report() {
    echo "--- valgrind:" >&2
    cat "$work/valgrind.log" >&2 2>/dev/null || true
}

find_window '^Quellor - Build: '
if [ "$scenario" = session ]; then
    enter_game
    # Under valgrind the game screen takes many seconds to start its music
    # and its first frame; a press made meanwhile comes and goes between two
    # looks at the keys, unseen. A screenshot tells that the loop runs.
    started=""
    screenshot started
    press Control_L
    press Control_L
    press Control_L
    won=""
    screenshot_once_won won 8 || { show_report; fail "no winner line after the three shots"; }
    next=""
    press_until Return shows_no_winner next
    leave Escape
    expected=0
else
    leave_title
    find_window '^Error$'
    dismiss_error_box enter
    expected=1
fi
status=0
wait "$game_pid" || status=$?
game_pid=""
if [ "$status" -ne "$expected" ]; then
    show_report
    [ "$status" -ne $VALGRIND_STATUS ] || fail "valgrind reported errors"
    fail "exit status $status, expected $expected"
fi
grep -q "ERROR SUMMARY: 0 errors" "$work/valgrind.log" || { show_report; fail "no clean summary"; }
tail -n 1 "$work/out" | grep -qxF "Framework shut down!" || fail "no shut-down at the end of the log"
echo "PASS (memcheck $scenario)"
