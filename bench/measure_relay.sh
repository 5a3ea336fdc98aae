#!/usr/bin/env bash
# The relay's figures of docs/performance.md: a match server on the loopback
# pinned to one core, the load generator (build/bin/relay-load) pinned to
# the other, playing relayed matches at a match's real rate (25 packets a
# second each way per player). For each number of matches a fresh server,
# SECONDS of play (30 by default): packets delivered, the delay through the
# relay (p50, p99, largest), the server's time on a core per relayed packet
# and what that makes of one core, as the scheduler counts them (each line
# also says how long the programs waited for a core: on a busy machine the
# delays are the machine's). The capacity of one core is then taken from the
# largest load's cost per packet (the cost grows with the connections), and
# the delay measured again at half of it.
# On a machine that other work keeps busy, QUELLOR_BENCH_NICE=-10 (as root)
# gives both programs the cores they need for the short runs; without it the
# figures measure the machine's queue.
# Usage: bench/measure_relay.sh [SECONDS [MATCHES...]]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
loads=("$@")
[ ${#loads[@]} -gt 0 ] || loads=(250 500 1000 2000)
server=build/bin/quellor-server
load=build/bin/relay-load
[ -x "$server" ] && [ -x "$load" ] || { echo "build first: $server and $load" >&2; exit 2; }
cores=$(nproc)
server_core=0
load_core=$((cores > 1 ? 1 : 0))
nice=(nice -n "${QUELLOR_BENCH_NICE:-0}")
server_pid=""
trap '[ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true' EXIT

# run MATCHES: one measurement on a fresh server (on a free port, which it
# names); prints relay-load's line.
run() {
    local port="" out rooms=$(($1 + 15)) deadline=$((SECONDS + 20))
    [ "$rooms" -le 2015 ] || rooms=2015
    out=$(mktemp)
    # nice and taskset hand on their process: $! is the server's own, whose
    # processor time relay-load reads.
    "${nice[@]}" taskset -c "$server_core" "$server" --port 0 --max-rooms "$rooms" >"$out" 2>&1 &
    server_pid=$!
    until [ -n "$port" ] || [ $SECONDS -ge $deadline ]; do
        sleep 0.1
        port=$(sed -n 's/.*listening on UDP port \([0-9]*\).*/\1/p' "$out")
    done
    if [ -n "$port" ]; then
        "${nice[@]}" taskset -c "$load_core" timeout -k 5 $((seconds + 150)) \
            "$load" "$port" "$1" "$seconds" "$server_pid" || true
    else
        echo "the server did not start: $(cat "$out")"
    fi
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
    rm -f "$out"
}

capacity=""
for matches in "${loads[@]}"; do
    lines=$(run "$matches")
    echo "$lines"
    estimate=$(sed -n 's/.* so about \([0-9]*\) matches per core.*/\1/p' <<<"$lines")
    [ -z "$estimate" ] || capacity=$estimate
done
[ -n "$capacity" ] || { echo "no load was measured" >&2; exit 1; }
echo "capacity of one core: about $capacity relayed matches (at the largest load's cost per packet)"
half=$((capacity / 2))
[ "$half" -le 2000 ] || half=2000
echo "at half of it, $half matches:"
run "$half"
