# Simulated home networks in network namespaces (sourced, not run): an
# "internet" and homes behind NAT routers, for tests of play from one home
# to another. Needs root (or CAP_NET_ADMIN and CAP_SYS_ADMIN), iproute2 and
# nftables; nothing touches the machine's own network: every link, address
# and rule lives inside namespaces made here, named uniquely per run, and
# netns_cleanup (on exit) removes them with whatever runs inside.
#
#   internet    ("$NETNS_ID-net"): a bridge holding 198.18.0.1 (the server's
#               address) and 198.18.0.2 (a second destination), in the range
#               set aside for benchmarking networks
#   home K      a router ("$NETNS_ID-NAME-r", WAN address 198.18.0.(10 + K))
#               with a LAN bridge 192.168.1.1/24, and hosts behind it
#               ("$NETNS_ID-NAME-hJ", 192.168.1.(10 K + J)): every home
#               uses the same LAN range, as homes do, so the other home's
#               local address leads nowhere
#
# Router modes: eim (masquerade keeping the source port, one mapping
# whatever the destination), symmetric (masquerade fully-random: a new port
# per destination). Either way the router drops what comes in from the
# internet unasked, like a home router's firewall; that also keeps a
# stray early packet from taking the port a later outgoing mapping needs.

NETNS_SERVER_ADDR=198.18.0.1
NETNS_OTHER_ADDR=198.18.0.2
NETNS_ID=""
netns_names=()
netns_homes=0

# netns_require: exits 77 (CTest's "skipped") where namespaces cannot be
# made: not root, or a tool missing.
netns_require() {
    local tool
    for tool in ip nft timeout; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed" >&2; exit 77; }
    done
    [ "$(id -u)" -eq 0 ] || { echo "SKIP: network namespaces need root" >&2; exit 77; }
}

# netns_trap COMMAND: runs COMMAND (which calls netns_cleanup) at exit, also
# when a signal ends the script (interrupted, killed by a time limit, its
# output closed), which would otherwise skip the EXIT trap.
netns_trap() {
    trap "$1" EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 141' PIPE
    trap 'exit 143' TERM
}

# netns_begin: picks this run's unique prefix. The caller must have set
# netns_trap (or an EXIT trap of its own) calling netns_cleanup.
netns_begin() {
    NETNS_ID="qn$(od -An -N3 -tx1 /dev/urandom | tr -d ' \n')$BASHPID"
}

# netns_cleanup: ends every process inside this run's namespaces and
# removes them (which removes their links, addresses and rules).
netns_cleanup() {
    local ns pid
    for ns in "${netns_names[@]}"; do
        for pid in $(ip netns pids "$ns" 2>/dev/null); do
            kill -9 "$pid" 2>/dev/null || true
        done
    done
    for ns in "${netns_names[@]}"; do
        ip netns del "$ns" 2>/dev/null || true
    done
    netns_names=()
}

netns_add() {
    ip netns add "$1"
    netns_names+=("$1")
    ip -n "$1" link set lo up
}

# in_ns NAMESPACE COMMAND...: runs COMMAND inside NAMESPACE.
in_ns() {
    local ns=$1
    shift
    ip netns exec "$ns" "$@"
}

# netns_internet: the internet namespace and its bridge.
netns_internet() {
    local net=$NETNS_ID-net
    netns_add "$net"
    ip -n "$net" link add br0 type bridge
    ip -n "$net" addr add "$NETNS_SERVER_ADDR/24" dev br0
    ip -n "$net" addr add "$NETNS_OTHER_ADDR/24" dev br0
    ip -n "$net" link set br0 up
}

# netns_home NAME MODE HOSTS: a home of that name behind a router in MODE
# (eim or symmetric) with HOSTS hosts, after netns_internet. Sets
# home_router[NAME] and home_wan[NAME]; host J's namespace and address are
# home_host[NAME-J] and home_addr[NAME-J].
declare -A home_router=() home_wan=() home_host=() home_addr=()
netns_home() {
    local name=$1 mode=$2 hosts=$3 net=$NETNS_ID-net
    local router=$NETNS_ID-$name-r k=$((netns_homes + 1)) j masquerade
    case "$mode" in
    eim) masquerade="masquerade persistent" ;;
    symmetric) masquerade="masquerade fully-random" ;;
    *)
        echo "netns_home: unknown mode $mode" >&2
        return 1
        ;;
    esac
    netns_homes=$k
    netns_add "$router"
    home_router[$name]=$router
    home_wan[$name]=198.18.0.$((10 + k))
    ip -n "$router" link add wan type veth peer name "wan$k" netns "$net"
    ip -n "$net" link set "wan$k" master br0 up
    ip -n "$router" addr add "${home_wan[$name]}/24" dev wan
    ip -n "$router" link set wan up
    ip -n "$router" link add lan0 type bridge
    ip -n "$router" addr add 192.168.1.1/24 dev lan0
    ip -n "$router" link set lan0 up
    in_ns "$router" sysctl -qw net.ipv4.ip_forward=1
    in_ns "$router" nft -f - <<EOF
table ip nat {
    chain postrouting {
        type nat hook postrouting priority srcnat; policy accept;
        oifname "wan" $masquerade
    }
}
table ip filter {
    chain input {
        type filter hook input priority filter; policy accept;
        iifname "wan" ct state established,related accept
        iifname "wan" drop
    }
    chain forward {
        type filter hook forward priority filter; policy accept;
        iifname "wan" ct state established,related accept
        iifname "wan" drop
    }
}
EOF
    for ((j = 1; j <= hosts; j++)); do
        local host=$NETNS_ID-$name-h$j
        netns_add "$host"
        home_host[$name-$j]=$host
        home_addr[$name-$j]=192.168.1.$((10 * k + j))
        ip -n "$router" link add "lan$j" type veth peer name eth0 netns "$host"
        ip -n "$router" link set "lan$j" master lan0 up
        ip -n "$host" addr add "${home_addr[$name-$j]}/24" dev eth0
        ip -n "$host" link set eth0 up
        ip -n "$host" route add default via 192.168.1.1
    done
}
