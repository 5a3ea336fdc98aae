#!/usr/bin/env bash
# The watcher figures of docs/performance.md, from RUNS runs (5 by default)
# of the server tests' hundred-watcher case on 127.0.0.1
# (tests/server/WatcherLoadTest.cpp): how long one watcher takes to get a
# 10-minute match's 15000 final steps from quellor-server, and the players'
# relayed round trip (median) alone, while a hundred watchers catch up, and
# while they follow. The same case checks that every watcher got every step.
# Usage: bench/measure_watchers.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
for run in $(seq 1 "$runs"); do
    echo "== run $run"
    SDL_VIDEODRIVER=dummy timeout -k 5 300 build/bin/server-tests \
        --gtest_filter='WatcherLoadTest.*' | grep -E 'caught up|round trip|FAILED' || true
done
