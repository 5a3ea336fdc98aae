#!/usr/bin/env bash
# End-to-end test of quit signals: the game gets SIGTERM, SIGINT or SIGHUP,
# one or several in a row, on the title screen, during a round (in full
# screen after F2, which restarts SDL's video, and a key held), after a round
# is won, or while the error box is open (a copy of data/
# without one of the game's pictures). With no other input it must end at
# once: from a screen with status 0, that screen's own shut-down and the
# framework's closing the log, and no later screen started; from the error
# box with status 1, the error and the shut-down closing the log.
#
# Usage: quit_signals.sh title|round|won|error-box SIGNAL[,SIGNAL...] PROGRAM DATA-DIR SHOT-CHECK
set -euo pipefail

where=$1
signals=${2//,/ }
program=$(realpath "$3")
data=$(realpath "$4")
shot_check=$(realpath "$5")
source "$(dirname "$0")/harness.sh"
harness_begin "quit signals $2, $where"

# The frame loop sees a request within a frame, the box at once; the bound
# leaves room for a loaded machine.
QUIT_WAIT=$(scaled_int 5)

start_xvfb
copy_data "$data"
[ "$where" != error-box ] || rm "$work/data/gfx/p2hurt1.bmp"
start_game "$program"
find_window '^Quellor - Build: '
wait_for_log "Resource manager initialized!" 1

case "$where" in
title) ;;
round)
    enter_game
    press F2
    # Player 1 moves while the signal comes; the key stays down.
    x keydown Down || fail "xdotool keydown Down"
    ;;
won)
    enter_game
    win_round
    ;;
error-box)
    leave_title
    find_window '^Error$'
    ;;
*) fail "unknown place: $where" ;;
esac

pid=$(program_pid)
[ -n "$pid" ] || fail "the program is not running"
for signal in $signals; do
    kill -s "$signal" "$pid" 2>/dev/null || true
done
deadline=$((SECONDS + QUIT_WAIT))
while kill -0 "$pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "still running $QUIT_WAIT s after SIG${signals// /, SIG}"
    sleep 0.05
done

if [ "$where" = error-box ]; then
    expect_exit 1
    expect_log_tail "Error:" "Can't load image: gfx/p2hurt1.bmp!" "Shutting down framework..." \
        "Framework shut down!"
else
    expect_exit 0
    expect_log_tail "Shutting down resource manager..." "Resource manager shut down!" \
        "Shutting down framework..." "Framework shut down!"
    [ "$(log_count "Error:")" -eq 0 ] || fail "an error in the log"
    screens=$([ "$where" = title ] && echo 1 || echo 2)
    [ "$(log_count "Resource manager initialized!")" -eq "$screens" ] ||
        fail "a later screen started after the signal"
fi
echo "PASS (quit signals $2, $where)"
