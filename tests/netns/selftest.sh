#!/usr/bin/env bash
# The simulated home networks' own check, before any game runs on them:
# - eim: a host's one socket keeps its source port toward three
#   destinations (two addresses, two ports), and the answers come back;
# - symmetric: the same socket shows the internet different ports for
#   different destinations;
# - same router: two hosts of one home reach each other on their LAN
#   addresses, not through the NAT;
# - hole punching: two hosts behind eim routers, each sending to the other's
#   public address and port at once, hear each other; with one of them
#   behind the symmetric router, neither does (what a relay is for);
# - a run that fails half-way, or is ended by SIGTERM, still removes every
#   namespace it made.
# Usage: selftest.sh (as root; exits 77, skipped, otherwise)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/netns.sh"
netns_require

# The system's Python: a per-user shim in front of it can take seconds to start.
python=/usr/bin/python3
[ -x "$python" ] || python=$(command -v python3)
probe=("$python" "$here/probe.py")
work=$(mktemp -d)
cleanup() {
    netns_cleanup
    rm -rf "$work"
}
netns_trap cleanup

fail() {
    echo "FAIL (netns self-test): $*" >&2
    exit 1
}

# ready_wait FILE: the listener has bound its sockets (at most 10 s).
ready_wait() {
    local deadline=$((SECONDS + 10))
    until [ -e "$1" ]; do
        [ $SECONDS -lt $deadline ] || fail "the probe's listener did not start"
        sleep 0.05
    done
}

# probe_from NAMESPACE NAME LISTENER-NAMESPACE DESTINATION...: sends from
# NAMESPACE (source port 40000) to the DESTINATIONs, where the listener in
# LISTENER-NAMESPACE records the first source each saw, in $work/NAME.seen;
# the sender's answer count goes to $work/NAME.replies.
probe_from() {
    local ns=$1 name=$2 listener=$3
    shift 3
    rm -f "$work/$name.ready"
    in_ns "$listener" timeout -k 2 10 "${probe[@]}" listen "$work/$name.ready" 8 "$@" \
        >"$work/$name.seen" &
    local listen_pid=$!
    ready_wait "$work/$name.ready"
    in_ns "$ns" timeout -k 2 10 "${probe[@]}" send 40000 5 "$@" >"$work/$name.replies" ||
        fail "$name: the sender failed"
    wait "$listen_pid" || fail "$name: not every destination heard the probe: $(cat "$work/$name.seen")"
}

# source_ports NAME: the distinct source ports the listener saw.
source_ports() {
    awk '{ split($2, a, ":"); print a[2] }' "$work/$1.seen" | sort -u
}

netns_begin
netns_internet
netns_home eim eim 2
netns_home sym symmetric 1
netns_home eim2 eim 1

destinations=("$NETNS_SERVER_ADDR:5001" "$NETNS_SERVER_ADDR:5002" "$NETNS_OTHER_ADDR:5001")

probe_from "${home_host[eim-1]}" eim "$NETNS_ID-net" "${destinations[@]}"
sources=$(awk '{ print $2 }' "$work/eim.seen" | sort -u)
[ "$sources" = "${home_wan[eim]}:40000" ] ||
    fail "eim: the internet saw $(echo $sources), expected only ${home_wan[eim]}:40000"
[ "$(cat "$work/eim.replies")" = "replies 3" ] ||
    fail "eim: answers did not come back through the router: $(cat "$work/eim.replies")"

probe_from "${home_host[sym-1]}" sym "$NETNS_ID-net" "${destinations[@]}"
[ "$(awk '{ split($2, a, ":"); print a[1] }' "$work/sym.seen" | sort -u)" = "${home_wan[sym]}" ] ||
    fail "symmetric: not masqueraded to ${home_wan[sym]}: $(cat "$work/sym.seen")"
[ "$(source_ports sym | wc -l)" -ge 2 ] ||
    fail "symmetric: one port toward every destination: $(cat "$work/sym.seen")"

probe_from "${home_host[eim-1]}" lan "${home_host[eim-2]}" "${home_addr[eim-2]}:5003"
[ "$(awk '{ print $2 }' "$work/lan.seen")" = "${home_addr[eim-1]}:40000" ] ||
    fail "same router: not reached over the LAN: $(cat "$work/lan.seen")"

# punch NAME HOST-A HOST-B: both hosts punch toward each other's public
# address, port 40000, for 3 s; $work/NAME.a and .b hold what each heard.
punch() {
    local a=$2 b=$3
    in_ns "${home_host[$a-1]}" timeout -k 2 10 "${probe[@]}" punch 40000 3 "${home_wan[$b]}:40000" \
        >"$work/$1.a" &
    local a_pid=$!
    in_ns "${home_host[$b-1]}" timeout -k 2 10 "${probe[@]}" punch 40000 3 "${home_wan[$a]}:40000" \
        >"$work/$1.b" || fail "$1: the punch failed"
    wait "$a_pid" || fail "$1: the punch failed"
}
punch eim-eim eim eim2
grep -qx 'heard [1-9][0-9]*' "$work/eim-eim.a" && grep -qx 'heard [1-9][0-9]*' "$work/eim-eim.b" ||
    fail "eim to eim: no hole punched: $(cat "$work/eim-eim.a" "$work/eim-eim.b" | tr '\n' ' ')"
punch sym-eim sym eim2
grep -qx 'heard 0' "$work/sym-eim.a" && grep -qx 'heard 0' "$work/sym-eim.b" ||
    fail "symmetric to eim: a hole was punched: $(cat "$work/sym-eim.a" "$work/sym-eim.b" | tr '\n' ' ')"

# A run that fails after building its networks leaves none behind, nor one
# ended by SIGTERM (a test's time limit) while it waits.
ids=$work/ids
leftovers() {
    local id
    id=$(cat "$ids" 2>/dev/null || true)
    [ -n "$id" ] || fail "the $1 run did not start"
    if ip netns list | grep -q "^$id-"; then
        fail "namespaces left behind by the $1 run: $(ip netns list | grep "^$id-" | tr '\n' ' ')"
    fi
}
rm -f "$ids"
(
    netns_trap netns_cleanup
    netns_begin
    echo "$NETNS_ID" >"$ids"
    netns_internet
    netns_home a eim 1
    false
) && fail "the failing run did not fail"
leftovers failing
rm -f "$ids"
bash -c 'set -euo pipefail
    source "$1"
    netns_trap netns_cleanup
    netns_begin
    netns_internet
    netns_home a eim 1
    echo "$NETNS_ID" >"$2"
    # Short sleeps: bash runs a trap only between commands.
    for ((i = 0; i < 600; i++)); do sleep 0.1; done' - "$here/netns.sh" "$ids" &
waiting=$!
deadline=$((SECONDS + 30))
until [ -s "$ids" ]; do
    [ $SECONDS -lt $deadline ] && kill -0 "$waiting" 2>/dev/null || fail "the waiting run did not start"
    sleep 0.1
done
kill -TERM "$waiting"
wait "$waiting" 2>/dev/null || true
leftovers terminated
echo "netns self-test passed (eim kept port 40000 toward 3 destinations; symmetric used ports $(source_ports sym | tr '\n' ' '))"
