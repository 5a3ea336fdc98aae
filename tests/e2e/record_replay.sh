#!/usr/bin/env bash
# End-to-end test of recording and replaying a match in a real window under
# Xvfb. The command line first: --help and --version print and exit 0, an
# unknown option prints the usage and exits 2; --no-sound with --fullscreen
# plays without the (broken) sound device. Then a match is recorded
# (--record) from the keyboard: both players walk about, then duel until
# player 2 wins; F1 is pressed while bullets fly and once the round is won,
# and each time the log tells how many steps the picture shows. Each of those
# pictures must come back pixel for pixel from a replay (--replay) of the
# recording cut after that many steps, taken once the replay has ended. A
# damaged recording ends in the error box with its message and status 1.
#
# Usage: record_replay.sh PROGRAM DATA-DIR SHOT-CHECK
set -euo pipefail

program=$(realpath "$1")
data=$(realpath "$2")
shot_check=$(realpath "$3")
source "$(dirname "$0")/harness.sh"
harness_begin record-replay

# --- The command line ------------------------------------------------------
status=0
timeout -k 5 "$WAIT_STEP" "$program" --help >"$work/help" 2>"$work/help.err" || status=$?
[ "$status" -eq 0 ] || fail "--help: exit status $status"
grep -q -- "--replay FILE" "$work/help" || fail "--help does not list --replay FILE"
[ ! -s "$work/help.err" ] || fail "--help wrote to standard error"
status=0
version=$(timeout -k 5 "$WAIT_STEP" "$program" --version) || status=$?
[ "$status" -eq 0 ] && [ "$version" = "Quellor 1.2" ] ||
    fail "--version: \"$version\", exit status $status"
status=0
timeout -k 5 "$WAIT_STEP" "$program" --record >/dev/null 2>"$work/usage" || status=$?
[ "$status" -eq 2 ] || fail "--record without a file: exit status $status, expected 2"
grep -qx "quellor: option --record needs a FILE" "$work/usage" || fail "no message for --record"
grep -q "^Usage: quellor \[--help\]" "$work/usage" || fail "no usage after a wrong option"

start_xvfb
copy_data "$data"

# --- Without sound, in full screen --------------------------------------------
# A sound device that cannot be opened: --no-sound never tries it.
start_game env SDL_AUDIODRIVER=none "$program" --no-sound --fullscreen
find_window '^Quellor - Build: '
enter_game Escape
leave Escape
expect_exit 0
grep -qx "Fullscreen = 1" "$work/out" || fail "--fullscreen: the video block says a window"
! grep -q "Audio initialized!" "$work/out" || fail "--no-sound opened the sound device"

match="$work/match.qrp"
start_game "$program" --record "$match"
find_window '^Quellor - Build: '
enter_game

# Both walk about, then up to the top edge, into the same row (the walk up
# stops there, so a longer one on a slow machine ends the same).
hold "$(scaled 0.5)" Right+a
hold "$(scaled 0.3)" Down+s
hold "$(scaled 0.4)" Left+d
hold "$(scaled 2)" Up+w
# Player 2 fires three times at player 1; F1 while the bullets fly.
press Control_L
press Control_L
running=""
screenshot running
running_steps=$(screenshot_steps 1)
press Control_L
won=""
screenshot_once_won won || fail "no winner line after the three shots"
won_steps=$(screenshot_steps "$(log_count "Screenshot made!")")
press Return
hold "$(scaled 0.4)" Down+a
leave Escape
expect_exit 0
total=$(recorded_steps "$match")
[ "$(log_count "Recorded $total steps to $match!")" -eq 1 ] ||
    fail "the log and the file disagree on the steps recorded ($total in the file)"
[ "$running_steps" -lt "$won_steps" ] && [ "$won_steps" -lt "$total" ] ||
    fail "screenshots after $running_steps and $won_steps steps of $total"
mv "$running" "$work/recorded-running.bmp"
mv "$won" "$work/recorded-won.bmp"
rm -f "$work"/data/screenshot*.bmp

# --- Replaying ---------------------------------------------------------------
for picture in running won; do
    steps_var=${picture}_steps
    replay_shows "$program" "$match" "${!steps_var}" "$work/recorded-$picture.bmp"
    leave Escape
    expect_exit 0
    if grep -q "^Warning: " "$work/out"; then
        fail "a warning while replaying"
    fi
done

# --- A damaged replay --------------------------------------------------------
lines=$(wc -l <"$match")
head -c -3 "$match" >"$work/damaged.qrp"
start_game "$program" --replay "$work/damaged.qrp"
find_window '^Error$'
dismiss_error_box enter
expect_exit 1
message="Replay $work/damaged.qrp, line $lines: the file ends in the middle of this line!"
printf '%s\n' "Error:" "$message" >"$work/expected"
cmp -s "$work/out" "$work/expected" || fail "the log is not: Error: / $message"
echo "PASS (record-replay)"
