#!/usr/bin/env bash
# The network figures of docs/performance.md: a match between two game
# screens through the tests' relay on 127.0.0.1 (build/bin/net-random-play),
# with random play on both sides at 25 steps a second.
#   - at round trips of 0, 50, 100 and 200 ms (no jitter, no loss), SECONDS each
#     (60 by default): bytes sent, added local delay, rewinds;
#   - one long impaired run, LONG seconds (600 by default): 80 ms each way,
#     20 ms jitter, 5 % loss, 2 % duplicates: divergences must be 0.
# Usage: bench/measure_net.sh [SECONDS [LONG]]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
long=${2:-600}
measure=build/bin/net-random-play
port=$((32000 + ($$ % 1000) * 8))
for trip in 0 50 100 200; do
    echo "== round trip $trip ms, $seconds s"
    timeout -k 5 $((seconds + 60)) "$measure" "$trip" 0 0 0 "$seconds" 1 "$port"
    port=$((port + 2))
done
echo "== impaired: 80 ms each way, 20 ms jitter, 5 % loss, 2 % duplicates, $long s"
timeout -k 5 $((long + 60)) "$measure" 160 20 5 2 "$long" 7 "$port"
