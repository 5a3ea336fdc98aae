#!/usr/bin/env bash
# End-to-end test of a match against the computer in a real window under
# Xvfb. The command line first: --help names --computer, a level the game
# does not know is refused with status 2. Then `--computer hard --record`:
# the human (player 1) walks and fires with both key sets, then stands still
# until a round is won; F1 once the winner line shows and again before
# Escape, each logging how many steps the picture shows. The recording says
# who played player 2, and a replay of it cut after each of those steps
# (no computer: player 2's keys are in the file) shows the very same
# picture and names the computer in its log. Last, C on the title screen
# starts a match against the computer at its default level, and a recording
# of it says so.
#
# Usage: computer_match.sh PROGRAM DATA-DIR SHOT-CHECK
set -euo pipefail

program=$(realpath "$1")
data=$(realpath "$2")
shot_check=$(realpath "$3")
source "$(dirname "$0")/harness.sh"
harness_begin computer-match

# --- The command line ------------------------------------------------------
status=0
timeout -k 5 "$WAIT_STEP" "$program" --help >"$work/help" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "--help: exit status $status"
grep -q -- "--computer \[LEVEL\] play alone" "$work/help" || fail "--help does not list --computer"
status=0
timeout -k 5 "$WAIT_STEP" "$program" --computer expert >/dev/null 2>"$work/usage" || status=$?
[ "$status" -eq 2 ] || fail "--computer expert: exit status $status, expected 2"
grep -qx 'quellor: option --computer needs a LEVEL of easy, normal or hard, not "expert"' \
    "$work/usage" || fail "no message for an unknown level"

# hold SECONDS KEY...: holds the keys down together for that long.
hold() {
    local seconds=$1
    shift
    timeout -k 5 "$WAIT_STEP" xdotool keydown "$@" || fail "xdotool keydown $*"
    sleep "$seconds"
    timeout -k 5 "$WAIT_STEP" xdotool keyup "$@" || fail "xdotool keyup $*"
}

start_xvfb
copy_data "$data"

# --- A recorded match against the hard computer -------------------------------
match="$work/match.qrp"
start_game "$program" --computer hard --record "$match"
find_window '^Quellor - Build: '
wait_for_log "Resource manager initialized!" 1
press Return
wait_for_log "Player 2: computer-hard!" 1
[ "$(log_count "Resource manager initialized!")" -eq 2 ] || fail "the game screen did not load"

# Player 1 walks down and right on the arrows, fires with right Ctrl, walks
# up on w and fires with left Ctrl (both key sets are his), then stands.
hold 0.6 Down Right
press Control_R
hold 0.4 w
press Control_L
# The computer wins a round against a player who stands (screenshot_once_won
# fires player 1's left Ctrl between its screenshots, which changes nothing).
won=""
screenshot_once_won won || fail "no winner line in a round against the hard computer"
won_steps=$(screenshot_steps "$(log_count "Screenshot made!")")
press Return
hold 0.4 s
last=""
screenshot last
last_steps=$(screenshot_steps "$(log_count "Screenshot made!")")
press Escape
expect_exit 0
total=$(recorded_steps "$match")
[ "$(log_count "Recorded $total steps to $match!")" -eq 1 ] ||
    fail "the log and the file disagree on the steps recorded ($total in the file)"
[ "$(head -n 1 "$match")" = "quellor-replay 1 game 1.2 player2 computer-hard" ] ||
    fail "the recording's header is \"$(head -n 1 "$match")\""
[ "$won_steps" -lt "$last_steps" ] && [ "$last_steps" -lt "$total" ] ||
    fail "screenshots after $won_steps and $last_steps steps of $total"
if grep -q "^Warning: " "$work/out"; then
    fail "a warning in the match against the computer"
fi
mv "$won" "$work/recorded-won.bmp"
mv "$last" "$work/recorded-last.bmp"
rm -f "$work"/data/screenshot*.bmp

# --- Replayed without the computer ----------------------------------------------
for picture in won last; do
    steps_var=${picture}_steps
    replay_shows "$program" "$match" "${!steps_var}" "$work/recorded-$picture.bmp" \
        "Player 2 in this replay: computer-hard!"
    press Escape
    expect_exit 0
    ! grep -q "^Player 2: computer" "$work/out" || fail "the replay played the computer"
done

# --- C on the title screen --------------------------------------------------------
alone="$work/alone.qrp"
start_game "$program" --record "$alone"
find_window '^Quellor - Build: '
wait_for_log "Resource manager initialized!" 1
press c
wait_for_log "Player 2: computer-normal!" 1
[ "$(log_count "Resource manager initialized!")" -eq 2 ] || fail "C did not start the game screen"
press Escape
expect_exit 0
[ "$(head -n 1 "$alone")" = "quellor-replay 1 game 1.2 player2 computer-normal" ] ||
    fail "the recording after C begins \"$(head -n 1 "$alone")\""
echo "PASS (computer-match)"
