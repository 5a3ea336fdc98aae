#!/usr/bin/env bash
# The Debian package as a player meets it: unpacked into a scratch root whose
# path has spaces, its launcher started under Xvfb from an unrelated folder
# with a fresh HOME. The title screen comes up, Escape moves on to the game,
# F1 saves a screenshot into the player's folder, Escape ends the game with
# exit status 0. Every wait is bounded.
# Usage: install-test.sh PACKAGE.deb
set -euo pipefail
deb=$1
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || {
        echo "FAIL: $tool is missing (tools/install-deps.sh installs it)" >&2
        exit 1
    }
done

scratch=$(mktemp -d)
xvfb_pid=
game_pid=
cleanup() {
    [ -z "$game_pid" ] || kill "$game_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

log=$scratch/game.log
die() {
    echo "FAIL: $*" >&2
    if [ -f "$log" ]; then
        echo "--- game log" >&2
        cat "$log" >&2
    fi
    exit 1
}

# Polls a condition every 0.1 s for at most $1 seconds (conditions that
# only read files; the window is looked for more gently, below).
wait_for() {
    local seconds=$1
    shift
    local tries=$((seconds * 10))
    while ! "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

root="$scratch/scratch root"
dpkg-deb --extract "$deb" "$root"
# What the package takes from its dependencies (the font of
# fonts-dejavu-core) is installed on this machine; link it into the root.
while IFS= read -r -d '' link; do
    inside=$(readlink -m -- "$link")
    [ ! -e "$inside" ] || continue
    host=${inside#"$root"}
    [ -e "$host" ] || die "${link#"$root"} leads to $host, which is not installed here"
    mkdir -p -- "${inside%/*}"
    ln -s -- "$host" "$inside"
done < <(find "$root" -type l -print0)
launcher=$root/usr/games/quellor
home="$scratch/player home"
elsewhere="$scratch/an unrelated folder"
mkdir -p "$home" "$elsewhere"
player_dir=$home/.local/share/quellor

# A display of our own (display.sh: -noreset, a free display number).
source "$(dirname "$0")/../e2e/display.sh"
display_start "$scratch" 1024x768x24 || die "Xvfb did not start: $(cat "$scratch/xvfb.log")"

(
    cd "$elsewhere"
    # SDL is held to X11: should the display fail, the game then ends with
    # "Can't init SDL!" at once instead of trying the console drivers.
    exec env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$DISPLAY" SDL_VIDEODRIVER=x11 \
        SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null timeout -k 10 240 "$launcher"
) >"$log" 2>&1 &
game_pid=$!

count_in_log() {
    grep -c -F -x -- "$1" "$log" || true
}
managers_ready() {
    [ "$(count_in_log "Resource manager initialized!")" -ge "$1" ]
}
game_running() { kill -0 "$game_pid" 2>/dev/null; }

# Generous bounds: the suite runs this beside other whole-program tests. An
# error box instead of the game's window fails at once, with its text.
display_find_window '^Quellor' 60 "$game_pid" "$log" || die "$display_failure"
wait_for 60 managers_ready 1 || die "the title screen's media did not load"
game_running || die "the game ended on the title screen"

# Keys go to the focused window. A key is held down until its effect shows
# (bounded): the game reads the keyboard once per frame, so a press and
# release that both land between two frames would go unseen. A key held from
# one screen into the next does not count there as a new press.
hold() {
    local key=$1 seconds=$2
    shift 2
    timeout -k 5 5 xdotool windowfocus --sync "$window" 2>/dev/null ||
        timeout -k 5 5 xdotool windowfocus "$window"
    timeout -k 5 5 xdotool keydown "$key"
    local seen=0
    wait_for "$seconds" "$@" || seen=$?
    timeout -k 5 5 xdotool keyup "$key" 2>/dev/null || true
    return "$seen"
}

hold Escape 20 managers_ready 2 || die "Escape on the title screen did not start the game"
game_running || die "Escape on the title screen ended the program"

screenshot_made() { [ -s "$player_dir/screenshot1.bmp" ]; }
hold F1 10 screenshot_made || die "F1 wrote no screenshot into $player_dir"

game_ended() { ! game_running; }
hold Escape 20 game_ended || die "Escape in the game did not end it"
status=0
wait "$game_pid" || status=$?
game_pid=
[ "$status" -eq 0 ] || die "exit status $status"

# The screenshot is an 800 x 600 BMP of the game window.
header=$(od -A n -t x1 -N 2 "$player_dir/screenshot1.bmp" | tr -d ' ')
[ "$header" = 424d ] || die "screenshot1.bmp is not a BMP (starts with $header)"
size=$(od -A n -t d4 -j 18 -N 8 "$player_dir/screenshot1.bmp" | xargs)
case $size in
    "800 600" | "800 -600") ;;
    *) die "screenshot1.bmp is $size pixels, not 800 x 600" ;;
esac

# Nothing was written to the folder the player started from or the install.
[ -z "$(ls -A "$elsewhere")" ] || die "files appeared in the starting folder: $(ls -A "$elsewhere")"
if find "$root" -name 'screenshot*' | grep -q .; then
    die "a screenshot landed in the installation"
fi

# A clean run: shut down in order, nothing unexpected in the log.
[ "$(count_in_log "Screenshot made!")" -eq 1 ] || die "\"Screenshot made!\" not logged once"
[ "$(count_in_log "Framework shut down!")" -eq 1 ] || die "no clean shut-down in the log"
if grep -E '^(Warning: |Error:)' "$log"; then
    die "the log reports problems"
fi
echo "installed game: all checks passed"
