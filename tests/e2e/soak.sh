#!/usr/bin/env bash
# Soak run of the real program in a private Xvfb: both players driven by
# random keys (seeded) for a bounded time, through many rounds, with F1
# screenshots, F5 audio toggles and F3/F4 gamma steps on the way. It must not
# crash; its resident memory after the warm-up must not grow beyond noise; its
# log must consist of known lines only; and Escape must end it with status 0.
#
# Each cycle is a random phase (random keys of both players and the function
# keys) and a duel: both players walk up to the top edge, player 2 fires three
# shots along the same line, and the round should be over; F1 then takes a
# screenshot whose end-of-round prompt (pure yellow text) counts the round,
# and Enter starts the next one. (xdotool presses Control_R together with
# Control_L, so player 1 cannot be made to fire alone.)
#
# Usage: soak.sh PROGRAM DATA_DIR
#   SOAK_SECONDS   length of the driven run (60; the long run uses 600)
#   SOAK_SEED      seed of the random keys (1)
#   SOAK_RSS_SLACK_KB  allowed growth of resident memory after warm-up (2048)
#   SOAK_CHECK_RSS 0 to report resident memory without judging it (1)
# The program runs in a copy of DATA_DIR, with SDL's dummy audio driver.
set -euo pipefail

program=$(realpath "$1")
data_source=$(realpath "$2")
seconds=${SOAK_SECONDS:-60}
seed=${SOAK_SEED:-1}
rss_slack_kb=${SOAK_RSS_SLACK_KB:-2048}
check_rss=${SOAK_CHECK_RSS:-1}
# Memory is compared only after the first cycles: loading, the first
# screenshot and the mixer's first chunks settle there.
warmup=$((seconds / 4 > 20 ? seconds / 4 : 20))

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
sampler_pid=""

# shellcheck source=tests/e2e/xvfb.sh
source "$(dirname "$0")/xvfb.sh"

cleanup() {
    if [ -n "$sampler_pid" ]; then kill "$sampler_pid" 2>/dev/null || true; fi
    if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL (soak, seed $seed): $*" >&2
    echo "--- last lines of the log:" >&2
    tail -n 20 "$work/out" >&2 2>/dev/null || true
    echo "--- standard error:" >&2
    tail -n 20 "$work/err" >&2 2>/dev/null || true
    exit 1
}

alive() {
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended by itself"
}

log_count() {
    grep -cx "$1" "$work/out" || true
}

# Pure yellow pixels (the end-of-round prompt) in a 24-bit BMP that SDL
# wrote: rows 300 to 324, columns 270 to 649.
yellow_in_prompt() {
    local bmp=$1 offset width height row_size y first
    offset=$(od -An -tu4 -j10 -N4 "$bmp" | tr -d ' ')
    width=$(od -An -td4 -j18 -N4 "$bmp" | tr -d ' ')
    height=$(od -An -td4 -j22 -N4 "$bmp" | tr -d ' ')
    row_size=$(((width * 3 + 3) / 4 * 4))
    for y in $(seq 300 324); do
        first=$((offset + (height - 1 - y) * row_size + 270 * 3))
        od -An -v -tu1 -w3 -j "$first" -N $((380 * 3)) "$bmp"
    done | awk '$1 == 0 && $2 == 255 && $3 == 255 { n++ } END { print n + 0 }'
}

# F1, then waits for the screenshot and hands its path back; the caller
# removes it, so that the program always writes screenshot1.bmp.
screenshot() {
    local made
    made=$(log_count "Screenshot made!")
    press F1
    for _ in $(seq 50); do
        if [ "$(log_count "Screenshot made!")" -gt "$made" ]; then
            echo "$work/data/screenshot1.bmp"
            return 0
        fi
        sleep 0.1
    done
    fail "F1 made no screenshot"
}

random_phase() {
    local until=$((SECONDS + 4)) keys=(Left Right Up Down Control_R a d w s Control_L) pick
    while [ "$SECONDS" -lt "$until" ]; do
        alive
        pick=$((RANDOM % 16))
        if [ "$pick" -lt 10 ]; then
            # A key of player 1 and one of player 2 held together.
            local one=${keys[RANDOM % 5]} two=${keys[5 + RANDOM % 5]}
            timeout 10 xdotool keydown "$one" keydown "$two"
            sleep "0.$((5 + RANDOM % 30))"
            timeout 10 xdotool keyup "$one" keyup "$two"
        elif [ "$pick" -eq 10 ]; then
            rm -f "$(screenshot)"
            screenshots=$((screenshots + 1))
        elif [ "$pick" -eq 11 ]; then
            press F3
            gamma_steps=$((gamma_steps + 1))
        elif [ "$pick" -eq 12 ]; then
            press F4
            gamma_steps=$((gamma_steps + 1))
        elif [ "$pick" -eq 13 ]; then
            press F5
            audio_toggles=$((audio_toggles + 1))
        else
            press Return
        fi
    done
}

duel() {
    timeout 10 xdotool keydown Up keydown w
    sleep 2
    timeout 10 xdotool keyup Up keyup w
    for _ in 1 2 3; do
        press Control_L
        sleep 0.6
    done
    sleep 5
    alive
    local shot
    shot=$(screenshot)
    if [ "$(yellow_in_prompt "$shot")" -gt 100 ]; then
        rounds=$((rounds + 1))
    fi
    rm -f "$shot"
    screenshots=$((screenshots + 1))
    press Return
}

# Resident memory once a second, as "SECONDS KB".
sample_rss() {
    while kill -0 "$program_pid" 2>/dev/null; do
        awk -v t="$SECONDS" '/^VmRSS:/ { print t, $2 }' "/proc/$program_pid/status" 2>/dev/null ||
            true
        sleep 1
    done
}

start_xvfb "$work" || fail "Xvfb did not start"
cp -r "$data_source" "$work/data"
(cd "$work/data" && SDL_AUDIODRIVER=dummy exec "$program" >"$work/out" 2>"$work/err") &
program_pid=$!
SECONDS=0
RANDOM=$seed

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quellor' | head -n 1) ||
    fail "no window titled Quellor"
timeout 10 xdotool mousemove --window "$window" 400 300
for _ in $(seq 300); do
    [ "$(log_count "Resource manager initialized!")" -ge 1 ] && break
    sleep 0.1
done
press Return
for _ in $(seq 300); do
    [ "$(log_count "Resource manager initialized!")" -ge 2 ] && break
    alive
    sleep 0.1
done
[ "$(log_count "Resource manager initialized!")" -ge 2 ] || fail "the game screen never loaded"

sample_rss >"$work/rss" &
sampler_pid=$!

rounds=0
cycles=0
screenshots=0
audio_toggles=0
gamma_steps=0
start=$SECONDS
while [ $((SECONDS - start)) -lt "$seconds" ]; do
    random_phase
    duel
    cycles=$((cycles + 1))
done

alive
press Escape
status=0
for _ in $(seq 300); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
wait "$program_pid" || status=$?
program_pid=""
wait "$sampler_pid" 2>/dev/null || true
sampler_pid=""
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"

# The log: known lines only, from the start-up to the shut-down.
known='^(Initializing framework\.\.\.|=+|Video informations:|Audio informations:'
known+='|Screen (width|height|bits per pixel) = [0-9]+|(Double buffering|Fullscreen) = [01]'
known+='|Max frames per second = [0-9]+|Caption = "Quellor"|All video modes are available!'
known+='|Available video modes:|Mode Nr\. [0-9]+: width=[0-9]+ height=[0-9]+|Video mode set!'
known+='|(Frequency|Channels|Chunk size) = [0-9]+|Audio initialized!|Number of keys: [0-9]+'
known+='|Framework initialized!|State added!|Initializing resource manager\.\.\.'
known+='|Loaded (image|sound|music|font): [^ ]+!|Resource manager initialized!'
known+='|Shutting down resource manager\.\.\.|Resource manager shut down!|Screenshot made!'
known+='|Warning: Setting gamma failed!|Shutting down framework\.\.\.|Framework shut down!)$'
unknown=$(grep -Evc "$known" "$work/out" || true)
[ "$unknown" -eq 0 ] || fail "unknown log lines: $(grep -Ev "$known" "$work/out" | head -n 5)"
[ "$(head -n 1 "$work/out")" = "Initializing framework..." ] || fail "the log does not start right"
printf '%s\n' "Shutting down framework..." "Framework shut down!" >"$work/expected-tail"
tail -n 2 "$work/out" | cmp -s - "$work/expected-tail" || fail "the log does not end right"
[ "$(log_count "Screenshot made!")" -eq "$screenshots" ] ||
    fail "$screenshots screenshots asked for, $(log_count "Screenshot made!") made"
[ ! -s "$work/err" ] || fail "unexpected output on standard error"

# Memory: the largest sample of the last third of the run after the warm-up
# against the largest of its first third.
read -r samples first_kb last_kb < <(awk -v w="$warmup" '$1 >= w { t[n] = $1; kb[n++] = $2 }
    END {
        third = int(n / 3); a = 0; b = 0
        for (i = 0; i < third; i++) if (kb[i] > a) a = kb[i]
        for (i = n - third; i < n; i++) if (kb[i] > b) b = kb[i]
        print n, a, b
    }' "$work/rss")
[ "$samples" -ge 6 ] || fail "too few memory samples after the warm-up ($samples)"
growth=$((last_kb - first_kb))
echo "soak: ${seconds} s, seed $seed, $cycles cycles, $rounds rounds ended by a duel," \
    "$screenshots screenshots, $audio_toggles audio toggles, $gamma_steps gamma steps" \
    "($(log_count "Warning: Setting gamma failed!") refused by the display)"
echo "soak: VmRSS after warm-up ${first_kb} kB, at the end ${last_kb} kB (growth ${growth} kB," \
    "allowed ${rss_slack_kb} kB); peak $(awk 'm < $2 { m = $2 } END { print m }' "$work/rss") kB"
[ "$check_rss" = 0 ] || [ "$growth" -le "$rss_slack_kb" ] || fail "resident memory grew by ${growth} kB"
[ "$rounds" -ge $((cycles / 2)) ] || fail "only $rounds of $cycles duels ended a round"
echo "PASS (soak)"
