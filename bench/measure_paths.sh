#!/usr/bin/env bash
# WebSocket against ENet on the same simulated network (docs/performance.md):
# quellor-server in an "internet" namespace, both players in one home's host
# namespace behind its router (tests/netns/netns.sh), build/bin/relay-paths
# playing them: A on ENet, B on ENet or on WebSocket, each through an
# impaired link of its own on the host's loopback (the tests' UdpRelay for
# ENet, relay-paths' delaying TCP proxy for WebSocket). Loss is an nftables
# rule in the host's namespace dropping packets on a random number, half of
# the given percentage on the way out to the server and half on the way in,
# so that an input from one player to the other, which passes both, loses
# about the percentage given.
#
# Cases: no delay and no loss; a 60 ms round trip between the players (each
# of the four passes holds 13 ms plus up to 4) without loss and with LOSS %.
# Each for SECONDS seconds (60 by default), first both on ENet, then B on
# WebSocket.
# Usage: bench/measure_paths.sh [SECONDS] [LOSS]   (as root)
set -euo pipefail
cd "$(dirname "$0")/.."
here=$(pwd)
source "$here/tests/netns/netns.sh"
netns_require
seconds=${1:-60}
loss=${2:-1}
server_bin=$here/build/bin/quellor-server
paths_bin=$here/build/bin/relay-paths
[ -x "$server_bin" ] && [ -x "$paths_bin" ] || {
    echo "build quellor-server and relay-paths first" >&2
    exit 1
}

work=$(mktemp -d)
cleanup() {
    netns_cleanup
    rm -rf "$work"
}
netns_trap cleanup

netns_begin
netns_internet
netns_home home eim 1
host=${home_host[home-1]}
# Any free pair of ports will do inside a namespace of our own.
port=$((20000 + RANDOM % 20000))

in_ns "$NETNS_ID-net" timeout -k 5 $((seconds * 8 + 120)) "$server_bin" --port "$port" \
    --web-port "$port" >"$work/server.out" 2>&1 &
server_pid=$!
for _ in $(seq 1 50); do
    grep -q 'listening on UDP port' "$work/server.out" 2>/dev/null && break
    kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.out" >&2; exit 1; }
    sleep 0.1
done

# set_loss PERCENT: the host's link drops PERCENT/2 % each way (0: nothing).
set_loss() {
    in_ns "$host" nft delete table inet paths_loss 2>/dev/null || true
    [ "$1" -gt 0 ] || return 0
    in_ns "$host" nft -f - <<EOF
table inet paths_loss {
    chain out {
        type filter hook output priority filter; policy accept;
        oifname "eth0" numgen random mod 200 < $1 counter drop
    }
    chain in {
        type filter hook input priority filter; policy accept;
        iifname "eth0" numgen random mod 200 < $1 counter drop
    }
}
EOF
}

run() {
    local name=$1 delay=$2 jitter=$3 percent=$4 mode
    set_loss "$percent"
    for mode in enet websocket; do
        echo "== $name, $mode"
        in_ns "$host" timeout -k 5 $((seconds + 60)) "$paths_bin" "$NETNS_SERVER_ADDR" "$port" \
            "$port" "$mode" "$seconds" "$delay" "$jitter" 7 || echo "(relay-paths failed)"
    done
    if [ "$percent" -gt 0 ]; then
        in_ns "$host" nft list table inet paths_loss | grep -E 'packets [0-9]+' || true
    fi
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
run "no delay, no loss" 0 0 0
run "60 ms round trip, no loss" 13 4 0
run "60 ms round trip, $loss % loss" 13 4 "$loss"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
