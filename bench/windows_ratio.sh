#!/usr/bin/env bash
# The Windows build under Wine against the Linux build, measured in turns in
# the same run so that both see the same load on the machine:
#
#   - start to the title screen: from starting the program until its log says
#     that the title screen's media are loaded (its first frame follows within
#     the step), in a private Xvfb (800 x 600 x 24). The Windows program runs
#     in Wine's virtual desktop in a prefix of its own (a copy of a prepared
#     one, made before the clock starts) whose Wine server is not running yet:
#     what a player's start costs. The log is polled every 10 ms;
#   - the finished-round draw with ten bullets (SceneDraw/finished_10_engine
#     of quellor-bench: the colour-keyed blit as each compiler built it), CPU
#     time per draw, median of 5 batches of at least 0.5 s, on SDL's dummy
#     video driver.
#
# Prints each round, then the medians and the ratios (Windows under Wine over
# Linux: above 1 is slower).
#
# Usage: bench/windows_ratio.sh [LINUX-BUILD [WINDOWS-BUILD]]   (ROUNDS=5 by default)
# Needs both builds' quellor and quellor-bench, Xvfb and Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
linux_build=$(realpath "${1:-$root/build}")
windows_build=$(realpath "${2:-$root/build-windows}")
rounds=${ROUNDS:-5}
export WINE_DLLS
WINE_DLLS=$("$root/tools/windows-deps.sh" --prefix)/bin
export WINE_TEMPLATE=${WINE_TEMPLATE:-$linux_build/wine-e2e/prefix}
source "$root/tests/e2e/harness.sh"
harness_begin windows-ratio

# start_ms RUN PROGRAM: milliseconds from the program's start to its title
# screen's media, on a display and in a folder of the run's own; the
# program is stopped afterwards.
start_ms() {
    use_run "$1"
    start_xvfb
    copy_data "$root/data"
    [[ $2 != *.exe ]] || wine_use_prefix
    local begin end
    begin=$(date +%s%N)
    start_game "$2"
    until grep -qxF "Resource manager initialized!" "$run/out" 2>/dev/null; do
        game_running || fail "the program ended before its title screen"
        sleep 0.01
    done
    end=$(date +%s%N)
    if [ -n "$wine_prefix" ]; then
        WINEPREFIX=$wine_prefix timeout -k 5 20 wineserver -k 2>/dev/null || true
    fi
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    echo $(((end - begin) / 1000000))
}

# draw_ns PROGRAM [WRAPPER...]: the median CPU time of one finished-round draw.
BENCH_ARGS=(--benchmark_filter='^SceneDraw/finished_10_engine$' --benchmark_min_time=0.5
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=csv)
draw_ns() {
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$@" "${BENCH_ARGS[@]}" 2>/dev/null |
        tr -d '\r' | awk -F, '/_median"/ { printf "%.0f", $4 }'
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

use_run bench
wine_use_prefix
bench_prefix=$wine_prefix
linux_starts=() windows_starts=() linux_draws=() windows_draws=()
for round in $(seq "$rounds"); do
    linux_starts+=("$(start_ms "linux$round" "$linux_build/bin/quellor")")
    windows_starts+=("$(start_ms "windows$round" "$windows_build/bin/quellor.exe")")
    linux_draws+=("$(draw_ns "$linux_build/bin/quellor-bench")")
    windows_draws+=("$(draw_ns "$WINE_RUN" --wineprefix "$bench_prefix" --dlls "$WINE_DLLS" \
        --timeout 300 "$windows_build/bin/quellor-bench.exe")")
    echo "round $round: start to title ${linux_starts[-1]} ms on Linux," \
        "${windows_starts[-1]} ms under Wine; finished-round draw ${linux_draws[-1]} ns on Linux," \
        "${windows_draws[-1]} ns under Wine"
done
ls_m=$(printf '%s\n' "${linux_starts[@]}" | median)
ws_m=$(printf '%s\n' "${windows_starts[@]}" | median)
ld_m=$(printf '%s\n' "${linux_draws[@]}" | median)
wd_m=$(printf '%s\n' "${windows_draws[@]}" | median)
awk -v l="$ls_m" -v w="$ws_m" 'BEGIN { printf "start to title: Linux %d ms, Wine %d ms, ratio %.1f\n", l, w, w / l }'
awk -v l="$ld_m" -v w="$wd_m" 'BEGIN { printf "finished-round draw: Linux %d ns, Wine %d ns, ratio %.2f\n", l, w, w / l }'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
