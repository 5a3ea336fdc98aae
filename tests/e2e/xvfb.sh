# Helpers for whole-program tests in a private X server; source this file.
#
# start_xvfb WORKDIR: starts Xvfb (800x600x24) on a display number it picks
# itself, so parallel runs never race for one, and exports DISPLAY once the
# server is ready. Sets xvfb_pid; the caller kills it when done. Returns 1
# (after printing the server's log) if the server does not come up in 10 s.
start_xvfb() {
    local work=$1
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" \
        2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        if [ -s "$work/display" ]; then
            export DISPLAY=":$(head -n 1 "$work/display")"
            return 0
        fi
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    cat "$work/xvfb.log" >&2
    return 1
}

# press KEY [SECONDS]: a real key press (XTEST) held for SECONDS (0.1 by
# default) to the window under the pointer. Held across at least two 40 ms
# steps, so that the program's keyboard snapshot sees it down.
press() {
    timeout 10 xdotool keydown "$1"
    sleep "${2:-0.1}"
    timeout 10 xdotool keyup "$1"
}
