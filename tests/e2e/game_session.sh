#!/usr/bin/env bash
# End-to-end test of a whole game session in a real window under Xvfb: the
# start-up log, the window title and icon, the splash left with Enter, a round
# played until player 2 wins (player 1 stands in his line of fire), the
# game's own F1 screenshots of the running and the finished round, Enter for
# the next round, Escape, exit status 0 and the shut-down log.
#
# Usage: game_session.sh PROGRAM DATA-DIR SHOT-CHECK EXPECTED-LOG
# Set QUELLOR_E2E_SCREENSHOTS to a folder to keep the screenshots.
set -euo pipefail

program=$(realpath "$1")
data=$(realpath "$2")
shot_check=$(realpath "$3")
expected_log=$(realpath "$4")
source "$(dirname "$0")/harness.sh"
harness_begin game-session

SCORE2_AREA=(420 570 380 30)

start_xvfb
copy_data "$data"
start_game "$program"

find_window '^Quellor - Build: '
title=$(x getwindowname "$window") || fail "no window title"
stamp_re='^Quellor - Build: [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}$'
[[ $title =~ $stamp_re ]] || fail "window title \"$title\""
# The window icon: classic SDL hands X a pixmap with a mask, SDL 2 under
# sdl12-compat the picture itself (32 x 32).
icon=$(timeout -k 5 "$WAIT_STEP" xprop -id "$window" WM_HINTS _NET_WM_ICON) || fail "no window properties"
grep -qE 'bitmap id # to use for icon|_NET_WM_ICON\(CARDINAL\) =[[:space:]]+Icon \(32 x 32\)' <<<"$icon" ||
    fail "the window has no icon"

# The splash screen is up once its media are loaded; Enter leaves it and the
# game loads its own.
enter_game

# Player 2 fires three times, more than 500 ms apart, at player 1 standing
# in the same row.
press Control_L
press Control_L
running=""
screenshot running
press Control_L

[ "$("$shot_check" size "$running")" = "800 600" ] || fail "the screenshot is not 800 x 600"
[ "$(red_in_winner_area "$running")" -eq 0 ] || fail "a winner line while the round runs"

won=""
screenshot_once_won won || fail "no winner line after the three shots"
changed=$("$shot_check" diff "$running" "$won" "${WINNER_AREA[@]}")
[ "$changed" -gt 1000 ] || fail "the winner line's area barely changed ($changed pixels)"
[ "$("$shot_check" diff "$running" "$won" "${SCORE2_AREA[@]}")" -gt 0 ] ||
    fail "player 2's score did not change"

# Enter starts the next round: the messages go, the scores stay.
next=""
press_until Return shows_no_winner next
[ "$("$shot_check" diff "$won" "$next" "${SCORE2_AREA[@]}")" -eq 0 ] ||
    fail "player 2's score changed with the new round"

if [ -n "${QUELLOR_E2E_SCREENSHOTS:-}" ]; then
    mkdir -p "$QUELLOR_E2E_SCREENSHOTS"
    cp "$running" "$QUELLOR_E2E_SCREENSHOTS/round-running.bmp"
    cp "$won" "$QUELLOR_E2E_SCREENSHOTS/round-won.bmp"
    cp "$next" "$QUELLOR_E2E_SCREENSHOTS/next-round.bmp"
fi

leave Escape
expect_exit 0
expect_log_lines "$expected_log"
echo "PASS (game-session)"
