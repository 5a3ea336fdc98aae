#!/usr/bin/env bash
# The Windows build under Wine against the Linux build, each in an Xvfb of its
# own: the Windows game leaves its title screen and plays one recorded round
# from real key presses (xdotool into Wine's virtual desktop) until player 2
# has won, as scripted, and takes an F1 screenshot; the Linux game plays the
# same script. Then each build replays the other's recording cut after the
# other's screenshot step: its screenshot at the replay's end must be the
# other build's picture, pixel for pixel and byte for byte (same media, same
# library versions), and the Linux recording replayed on both builds must end
# in the same state hash.
#
# Usage: wine_round.sh QUELLOR.EXE QUELLOR DATA-DIR SHOT-CHECK
# Environment: WINE_DLLS, WINE_TEMPLATE (see harness.sh).
set -euo pipefail

windows_program=$(realpath "$1")
linux_program=$(realpath "$2")
data=$(realpath "$3")
shot_check=$(realpath "$4")
source "$(dirname "$0")/../e2e/harness.sh"
harness_begin wine-round
# A Wine start takes seconds more than a Linux one, and the first start of a
# prefix longer still.
WAIT_STEP=$(scaled_int 20)

# play_round PROGRAM SHOT-VARIABLE STEPS-VARIABLE: on the current run, the
# game recorded to $run/match.qrp: the title screen, then both players walk
# about and up into the same row, player 2 fires until the winner line shows
# on an F1 screenshot (its path and step in the variables); Escape leaves
# with status 0 and the log names the recorded steps.
play_round() {
    local match=$run/match.qrp
    start_game "$1" --record "$match"
    find_window '^Quellor - Build: '
    enter_game
    hold "$(scaled 0.5)" Right+a
    hold "$(scaled 0.3)" Down+s
    hold "$(scaled 0.4)" Left+d
    hold "$(scaled 2)" Up+w
    press Control_L
    press Control_L
    press Control_L
    screenshot_once_won "$2" || fail "no winner line after the shots"
    printf -v "$3" '%s' "$(screenshot_steps "$(log_count "Screenshot made!")")"
    leave Escape
    expect_exit 0
    local total
    total=$(recorded_steps "$match")
    [ "$(log_count "Recorded $total steps to $match!")" -eq 1 ] ||
        fail "the log and the file disagree on the steps recorded ($total in the file)"
    [ "${!3}" -le "$total" ] || fail "a screenshot after ${!3} of $total steps"
}



on windows start_xvfb
on windows copy_data "$data"
windows_shot=""
windows_steps=""
on windows play_round "$windows_program" windows_shot windows_steps
mv "$windows_shot" "$work/windows-won.bmp"
echo "Windows: round won, screenshot after $windows_steps steps"

on linux start_xvfb
on linux copy_data "$data"
linux_shot=""
linux_steps=""
on linux play_round "$linux_program" linux_shot linux_steps
mv "$linux_shot" "$work/linux-won.bmp"
echo "Linux: round won, screenshot after $linux_steps steps"

# replayed_as PROGRAM RECORDING STEPS PICTURE HASH-VARIABLE: on the current
# run, PROGRAM replays RECORDING cut after STEPS steps to PICTURE (pixels and
# bytes) and leaves with status 0; the replay's final state hash goes to the
# variable.
replayed_as() {
    replay_shows "$1" "$2" "$3" "$4"
    cmp -s "$4" "$run/replayed.bmp" || fail "$4 and the replay's picture differ as files"
    leave Escape
    expect_exit 0
    printf -v "$5" '%s' "$(grep -xE "Replay finished after $3 steps, state hash [0-9a-f]{16}!" \
        "$run/out" | sed -E 's/.*state hash ([0-9a-f]{16})!/\1/')"
}

# The Windows recording on Linux, to the Windows picture.
hash=""
on linux replayed_as "$linux_program" "$work/windows/match.qrp" "$windows_steps" \
    "$work/windows-won.bmp" hash
echo "Linux replays the Windows round to the same picture; state hash $hash"

# The Linux recording on both, to the Linux picture and the same state.
linux_hash=""
windows_hash=""
on linux replayed_as "$linux_program" "$work/linux/match.qrp" "$linux_steps" \
    "$work/linux-won.bmp" linux_hash
on windows replayed_as "$windows_program" "$work/linux/match.qrp" "$linux_steps" \
    "$work/linux-won.bmp" windows_hash
[ -n "$linux_hash" ] && [ "$linux_hash" = "$windows_hash" ] ||
    fail "the Linux recording ends in state \"$linux_hash\" on Linux, \"$windows_hash\" on Windows"
echo "Windows replays the Linux round to the same picture and state hash $windows_hash"
echo "PASS (wine-round)"
