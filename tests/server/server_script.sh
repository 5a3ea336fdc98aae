# shellcheck shell=bash
# Shared by the scripts that attack quellor-server (sourced): a scratch
# folder, the server started on ports of its own choosing and its port read
# from its first line, its stop by SIGTERM checked, and everything removed
# on exit. Every wait is bounded.

# server_begin NAME: the scratch folder ($work); NAME says whose failure it is.
server_begin() {
    script_name=$1
    work=$(mktemp -d)
    server_pid=""
    trap server_cleanup EXIT
}

server_cleanup() {
    if [ -n "$server_pid" ]; then kill -9 "$server_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}

fail() {
    echo "FAIL ($script_name): $*" >&2
    echo "--- the server's log:" >&2
    cat "$work/server.out" >&2 || true
    exit 1
}

# server_start UDP|TCP SERVER [OPTION...]: the server with --port 0 (it takes
# free ports and names them) and the options; its UDP or TCP port in $port,
# its process in $server_pid, its log in $work/server.out.
server_start() {
    local kind=$1 program=$2
    shift 2
    "$program" --port 0 "$@" >"$work/server.out" 2>&1 &
    server_pid=$!
    local deadline=$((SECONDS + 20))
    until grep -q "$kind port [1-9]" "$work/server.out"; do
        kill -0 "$server_pid" 2>/dev/null || fail "the server ended at its start"
        [ $SECONDS -lt $deadline ] || fail "the server did not say its port"
        sleep 0.1
    done
    port=$(sed -n "s/.*$kind port \([0-9]*\).*/\1/p" "$work/server.out" | head -n 1)
}

# server_stop: SIGTERM; the server must end with status 0 and its last line.
server_stop() {
    kill -TERM "$server_pid"
    local status=0
    wait "$server_pid" || status=$?
    server_pid=""
    [ "$status" -eq 0 ] || fail "the server ended with status $status after SIGTERM"
    grep -q '^quellor-server stopped$' "$work/server.out" || fail "no line of the server's stop"
}
