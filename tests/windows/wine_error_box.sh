#!/usr/bin/env bash
# The fatal-error box of the Windows build under Wine: the title screen's
# picture is missing, so the game stops at start-up with Windows' own message
# box. A helper program in the same Wine prefix reads the box as a player
# sees it (title "Error", no owner, the engine's message, a warning icon, one
# OK button); Enter, then in a second start a click on OK, dismisses it; the
# game ends with status 1 and the message in its log, then the shut-down.
# A third start is a double click's (another helper starts the game without
# a console or standard handles): the box comes up alike, and the log goes to
# the player's log file, Quellor.log in the local application data folder.
#
# Usage: wine_error_box.sh QUELLOR.EXE WINDOW-TEXT.EXE DETACHED.EXE DATA-DIR
# Environment: WINE_DLLS, WINE_TEMPLATE (see harness.sh).
set -euo pipefail

program=$(realpath "$1")
window_text=$(realpath "$2")
detached=$(realpath "$3")
data=$(realpath "$4")
source "$(dirname "$0")/../e2e/harness.sh"
harness_begin wine-error-box
WAIT_STEP=$(scaled_int 20)

message="Can't load image: gfx/splash.jpg!"

# box_shown: the box is up, read from Windows' side into $run/box.
box_shown() {
    find_window '^Error$'
    wine_run "$window_text" Error "$WAIT_STEP" >"$run/box" 2>&1 || {
        cat "$run/box" >&2
        fail "the helper could not read the box"
    }
    # The text as the engine gave it; a message box's static text has id 65535.
    sed -i 's/\r$//' "$run/box"
    grep -qx "class #32770" "$run/box" || fail "not a dialog: $(cat "$run/box")"
    grep -qx "owner none" "$run/box" || fail "the box has an owner: $(cat "$run/box")"
    grep -qx "child Static 65535: $message" "$run/box" ||
        fail "the box does not say \"$message\": $(cat "$run/box")"
    grep -qE "^child Static [0-9-]+ icon: $" "$run/box" || fail "no icon in the box"
    [ "$(grep -c '^child Button' "$run/box")" -eq 1 ] && grep -qx "child Button 1: OK" "$run/box" ||
        fail "the box has not one OK button: $(cat "$run/box")"
}

# ended_with_message: status 1, the message logged after the box, then the
# shut-down.
ended_with_message() {
    expect_exit 1
    expect_log_tail "Error:" "$message" "Shutting down framework..." "Framework shut down!"
}

start_xvfb
copy_data "$data"
rm "$run/data/gfx/splash.jpg"

start_game "$program"
box_shown
cat "$run/box"
press Return
ended_with_message
echo "Enter dismissed the box"

start_game "$program"
box_shown
read -r x_ok y_ok < <(sed -n 's/^button OK at \([0-9]*\) \([0-9]*\)$/\1 \2/p' "$run/box")
[ -n "${y_ok:-}" ] || fail "no place of the OK button"
# A click beside the button leaves the box up.
x mousemove 2 2 click 1 || fail "could not click beside the box"
sleep "$(scaled 1)"
game_running || fail "a click beside the button dismissed the box"
x mousemove "$x_ok" "$y_ok" click 1 || fail "could not click OK"
ended_with_message
echo "A click on OK dismissed the box"

# The game copied into the run beside its data by the starts above, named as
# Windows names it.
start_game "$detached" "Z:${run//\//\\}\\quellor.exe"
box_shown
press Return
expect_exit 1
[ ! -s "$run/out" ] || fail "the double-clicked game wrote to the helper's output: $(cat "$run/out")"
log_file=$wine_prefix/drive_c/users/$(id -un)/AppData/Local/Quellor/Quellor.log
[ -f "$log_file" ] || fail "no log file $log_file"
tr -d '\r' <"$log_file" >"$run/log-file"
grep -qx -- "$message" "$run/log-file" || fail "the log file lacks the message: $(cat "$run/log-file")"
[ "$(tail -n 2 "$run/log-file" | tr '\n' '|')" = "Shutting down framework...|Framework shut down!|" ] ||
    fail "the log file does not end with the shut-down: $(tail -n 4 "$run/log-file")"
echo "Started without a console, the game logged to $(basename "$log_file")"
echo "PASS (wine-error-box)"
