#!/usr/bin/env bash
# The engine against pygame on the finished-round scene with 10 bullets: runs
# the engine's benchmark (SceneDraw/finished_10_engine) and bench/pygame_scene.py
# in turns, so that both see the same load on the machine, and prints the CPU
# time per draw of each (median of 5 batches of at least 0.5 s) and the ratio.
#
# Usage: bench/compare_pygame.sh [BENCH_BINARY]   (ROUNDS=5 by default)
# Needs Debian's python3-pygame (apt-get install python3-pygame).
set -euo pipefail
cd "$(dirname "$0")/.."
bench=${1:-build/bin/quellor-bench}
rounds=${ROUNDS:-5}

engine_ns() {
    "$bench" --benchmark_filter='^SceneDraw/finished_10_engine$' --benchmark_min_time=0.5 \
        --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_format=csv 2>/dev/null | awk -F, '/_median"/ { printf "%.0f", $4 }'
}

pygame_ns() {
    /usr/bin/python3 bench/pygame_scene.py --min-time 0.5 --repetitions 5 |
        sed -E 's/.*: ([0-9]+) ns.*/\1/'
}

ratios=()
for round in $(seq "$rounds"); do
    engine=$(engine_ns)
    pygame=$(pygame_ns)
    ratio=$(awk -v e="$engine" -v p="$pygame" 'BEGIN { printf "%.2f", p / e }')
    ratios+=("$ratio")
    echo "round $round: engine $engine ns, pygame $pygame ns, engine is ${ratio}x as fast"
done
printf '%s\n' "${ratios[@]}" | sort -n |
    awk '{ r[NR] = $1 } END { print "median: engine is " r[int((NR + 1) / 2)] "x as fast as pygame" }'
