#!/usr/bin/env bash
# End-to-end test of the game on a damaged copy of data/: the splash screen
# comes up, Enter starts the game, whose resources cannot be loaded. The
# error box titled "Error" shows the message; Enter dismisses it, and the
# game ends with status 1 and the message in its log, then the shut-down.
#
# Usage: damaged_data.sh missing-list|unknown-extension|missing-picture PROGRAM DATA-DIR
set -euo pipefail

damage=$1
program=$(realpath "$2")
data=$(realpath "$3")
source "$(dirname "$0")/harness.sh"
harness_begin "damaged-data $damage"

start_xvfb
copy_data "$data"
list="$work/data/gameFilenames.txt"
case "$damage" in
missing-list)
    rm "$list"
    extra=()
    message="Can't load file: gameFilenames.txt!"
    ;;
unknown-extension)
    # A line that looks like an entry but names no kind of media.
    sed -i 's|^gfx/bullet\.bmp$|&\ngfx/notes.txt|' "$list"
    extra=("Extension:txt")
    message="Unknown resource!"
    ;;
missing-picture)
    rm "$work/data/gfx/p2hurt1.bmp"
    extra=()
    message="Can't load image: gfx/p2hurt1.bmp!"
    ;;
*) fail "unknown damage: $damage" ;;
esac

start_game "$program"
find_window '^Quellor - Build: '
leave_title

find_window '^Error$'
dismiss_error_box enter
expect_exit 1

expect_log_tail "${extra[@]}" "Error:" "$message" "Shutting down framework..." \
    "Framework shut down!"
[ "$(log_count "Resource manager initialized!")" -eq 1 ] ||
    fail "the game's resources were loaded after all"
echo "PASS (damaged-data $damage)"
