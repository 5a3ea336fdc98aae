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
# Usage: soak.sh PROGRAM DATA-DIR SHOT-CHECK
#   SOAK_SECONDS       length of the driven run (60; the long run uses 600)
#   SOAK_SEED          seed of the random keys (1)
#   SOAK_RSS_SLACK_KB  allowed growth of resident memory after warm-up (2048)
#   SOAK_CHECK_RSS     0 to report resident memory without judging it (1)
set -euo pipefail

program=$(realpath "$1")
data=$(realpath "$2")
shot_check=$(realpath "$3")
seconds=${SOAK_SECONDS:-60}
seed=${SOAK_SEED:-1}
rss_slack_kb=${SOAK_RSS_SLACK_KB:-2048}
check_rss=${SOAK_CHECK_RSS:-1}
# Memory is compared only after the first cycles: loading, the first
# screenshot and the mixer's first chunks settle there.
warmup=$((seconds / 4 > 20 ? seconds / 4 : 20))

source "$(dirname "$0")/harness.sh"
harness_begin soak
# The game's own time limit covers the whole run.
WAIT_GAME=$((seconds + $(scaled_int 180)))
sampler_pid=""

soak_cleanup() {
    if [ -n "$sampler_pid" ]; then kill "$sampler_pid" 2>/dev/null || true; fi
    harness_cleanup
}
trap soak_cleanup EXIT

alive() {
    kill -0 "$game_pid" 2>/dev/null || fail "the program ended by itself"
}

# screenshot, counted; the caller removes the file, so that the program
# never runs out of its hundred numbers.
soak_screenshot() {
    screenshot "$1"
    screenshots=$((screenshots + 1))
}

random_phase() {
    local until=$((SECONDS + 4)) keys=(Left Right Up Down Control_R a d w s Control_L) pick shot
    while [ "$SECONDS" -lt "$until" ]; do
        alive
        pick=$((RANDOM % 16))
        if [ "$pick" -lt 10 ]; then
            # A key of player 1 and one of player 2 held together, briefly.
            local one=${keys[RANDOM % 5]} two=${keys[5 + RANDOM % 5]}
            hold "$(scaled "0.$((5 + RANDOM % 30))")" "$one+$two"
        elif [ "$pick" -eq 10 ]; then
            soak_screenshot shot
            rm -f "$shot"
        elif [ "$pick" -le 12 ]; then
            press $([ "$pick" -eq 11 ] && echo F3 || echo F4)
            gamma_steps=$((gamma_steps + 1))
        elif [ "$pick" -eq 13 ]; then
            press F5
            audio_toggles=$((audio_toggles + 1))
        else
            press Return
        fi
    done
}

# The end-of-round prompt stands at (270, 300) in pure yellow; nothing else
# on the field is pure yellow.
duel() {
    hold "$(scaled 2)" Up+w
    press Control_L
    press Control_L
    press Control_L
    sleep "$(scaled 5)"
    alive
    local shot yellow
    soak_screenshot shot
    yellow=$("$shot_check" count "$shot" 255 255 0 260 290 400 40) || fail "cannot read $shot"
    if [ "$yellow" -gt 100 ]; then
        rounds=$((rounds + 1))
    fi
    rm -f "$shot"
    press Return
}

# Resident memory of PID once a second, as "SECONDS KB".
sample_rss() {
    while kill -0 "$1" 2>/dev/null; do
        awk -v t="$SECONDS" '/^VmRSS:/ { print t, $2 }' "/proc/$1/status" 2>/dev/null || true
        sleep 1
    done
}

start_xvfb
copy_data "$data"
start_game "$program"
SECONDS=0
RANDOM=$seed
find_window '^Quellor'
enter_game

# start_game runs the program under timeout: the program is its child.
program_pid=$(program_pid)
[ -n "$program_pid" ] || fail "cannot find the program's process"
sample_rss "$program_pid" >"$work/rss" &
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
leave Escape
expect_exit 0
wait "$sampler_pid" 2>/dev/null || true
sampler_pid=""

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
# Standard error: nothing but SDL's notice about its disk audio driver, in
# classic SDL 1.2's words or in SDL 2's (under sdl12-compat).
notice='^(WARNING: You are using the SDL disk writer audio driver!| Writing to file \[.*\]\.|'
notice+='CRITICAL: You are using the SDL disk i/o audio driver!|CRITICAL:  Writing to file \[.*\]\.|)$'
! grep -Evq "$notice" "$work/err" || fail "unexpected output on standard error"

# Memory: the largest sample of the last third of the run after the warm-up
# against the largest of its first third.
read -r samples first_kb last_kb < <(awk -v w="$warmup" '$1 >= w { kb[n++] = $2 }
    END {
        third = int(n / 3); a = 0; b = 0
        for (i = 0; i < third; i++) if (kb[i] > a) a = kb[i]
        for (i = n - third; i < n; i++) if (kb[i] > b) b = kb[i]
        print n + 0, a, b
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
