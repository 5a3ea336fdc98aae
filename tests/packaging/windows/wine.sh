# shellcheck shell=bash
# Shared by the Windows package tests (sourced): a scratch folder, a Wine
# prefix and an X server of the test's own, all removed on exit, and a game
# run from the title screen to its end under Wine. Every wait is bounded.
#
# shellcheck disable=SC2154 # root is set by the sourcing script.
# The sourcing script sets `root` (the source tree) and calls wine_begin NAME.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

xvfb_pid=
game_pid=
wine_end() {
    local status=$?
    [ -z "$game_pid" ] || kill "$game_pid" 2>/dev/null || true
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        timeout 30 wineserver -k 2>/dev/null || true
    fi
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    if [ $status -ne 0 ] && [ -f "${scratch:-}/game.log" ]; then
        echo "--- the game's last output:" >&2
        tail -n 20 "$scratch/game.log" >&2
    fi
    rm -rf "${scratch:?}"
}

# wine_begin NAME: the scratch folder ($scratch) and the Wine prefix in it
# ($WINEPREFIX, made by the first wine_run).
wine_begin() {
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/quellor-$1.XXXXXX")
    trap wine_end EXIT
    export WINEPREFIX=$scratch/prefix
    export WINEDEBUG=-all
    # Before any Wine program: the prefix's Wine server and its desktop
    # outlive each program and keep the display they started on, so a first
    # run without one (or on another) would leave every later window without
    # an X server.
    start_xvfb
}

# Every program of a test runs in the same virtual desktop: the prefix's
# desktop outlives each program and keeps the kind it started as, and only in
# a virtual desktop do key presses sent to Xvfb reach a Wine window.
wine_desktop=800x600

# wine_run [wine-run.sh options] PROGRAM [ARG...]: a bounded run in the
# test's prefix; the program's status is the function's.
wine_run() {
    "$root/tools/wine-run.sh" --wineprefix "$WINEPREFIX" --timeout "${WINE_RUN_TIMEOUT:-300}" \
        --desktop "$wine_desktop" "$@"
}

# start_xvfb: an X server on a free display of its own ($DISPLAY).
start_xvfb() {
    local fifo=$scratch/display
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    xvfb_pid=$!
    local display
    read -r -t 30 display <"$fifo" || fail "Xvfb did not start"
    export DISPLAY=:$display
}

# wait_log PATTERN COUNT SECONDS: until the game's log has COUNT lines
# matching PATTERN; fails if the game ends first or time runs out.
wait_log() {
    local pattern=$1 count=$2 seconds=$3 i
    for ((i = 0; i < seconds * 5; i++)); do
        [ "$(grep -c -- "$pattern" "$scratch/game.log" || true)" -ge "$count" ] && return 0
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended before \"$pattern\" (x$count)"
        sleep 0.2
    done
    fail "no \"$pattern\" (x$count) in the game's log after $seconds s"
}

# key_down KEY / key_up KEY: a key into Wine's virtual desktop, focused first.
key_down() {
    local desktop
    desktop=$(timeout 10 xdotool search --name 'Wine desktop' | head -n 1) || true
    [ -n "$desktop" ] || fail "no Wine desktop window"
    timeout 10 xdotool windowfocus "$desktop" mousemove 400 300
    timeout 10 xdotool keydown "$1"
}
key_up() {
    timeout 10 xdotool keyup "$1" || true
}

# play_title_and_quit PROGRAM FOLDER: starts PROGRAM with FOLDER as its
# working directory (as a double click or a shortcut does), waits for the
# title screen, leaves it with Escape for the game screen, ends the game with
# Escape and expects status 0 and the whole shut-down in its log. Each key
# is held until the game has reacted, so a busy machine cannot lose it
# between two steps.
play_title_and_quit() {
    local program=$1 folder=$2 status=0 i
    (cd "$folder" && exec "$root/tools/wine-run.sh" --wineprefix "$WINEPREFIX" --timeout 180 \
        --desktop "$wine_desktop" "$program") >"$scratch/game.log" 2>&1 &
    game_pid=$!
    # The title screen's resources (the splash picture and the font), then
    # the game screen's.
    wait_log '^Loaded image: gfx/splash.jpg!' 1 120
    wait_log '^Resource manager initialized!' 1 60
    # Held until the title screen lets go of its media, then let go: the
    # game screen must see a new press.
    key_down Escape
    wait_log '^Shutting down resource manager...' 1 60
    key_up Escape
    wait_log '^Loaded music: music/music.ogg!' 1 60
    wait_log '^Resource manager initialized!' 2 60
    key_down Escape
    for ((i = 0; i < 300; i++)); do
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.2
    done
    key_up Escape
    kill -0 "$game_pid" 2>/dev/null && fail "the game still ran 60 s after Escape on the game screen"
    wait "$game_pid" || status=$?
    game_pid=
    [ $status -eq 0 ] || fail "the game ended with status $status"
    grep -q '^Framework shut down!' "$scratch/game.log" || fail "no shut-down in the game's log"
}
