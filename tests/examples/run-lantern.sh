#!/usr/bin/env bash
# Runs the example game headless (SDL's dummy video and audio drivers) from a
# scratch copy of its data for a few steps, and checks that it loaded its
# list, played the steps, shut the engine down and ended with status 0; and
# that a wrong command line is refused with status 2.
# Usage: run-lantern.sh LANTERN-BINARY DATA-DIR [RUNNER ARG...]
# A runner (tools/wine-run.sh and its options, for the Windows build) starts
# the program; its log's Windows line ends are taken as plain ones.
set -euo pipefail
binary=$(realpath "$1")
data=$2
shift 2
runner=("$@")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# -L: the font is a link into the game's data, which the copy must not need.
cp -RL "$data/." "$scratch/"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

status=0
(cd "$scratch" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    LSAN_OPTIONS="suppressions=$(dirname "$(realpath "$0")")/../lsan.supp:print_suppressions=0" \
    timeout -k 5 60 "${runner[@]}" "$binary" --steps 30 >log.raw 2>stderr) || status=$?
tr -d '\r' <"$scratch/log.raw" >"$scratch/log"
[ "$status" -eq 0 ] || fail "exit status $status"
for line in "Loaded image: gfx/meadow.jpg!" "Loaded image: gfx/moth.bmp!" \
    "Loaded sound: sfx/chime.wav!" "Loaded font: fonts/font.ttf!" \
    "Lantern: 30 steps played!" "Resource manager shut down!"; do
    grep -qxF "$line" "$scratch/log" || fail "no log line \"$line\""
done
[ "$(tail -n 1 "$scratch/log")" = "Framework shut down!" ] ||
    fail "the log does not end with the engine's shut-down"
if grep -E '^(Warning: |Error:)' "$scratch/log"; then
    fail "warnings or errors in the log"
fi
if [ "$failures" -ne 0 ]; then
    cat "$scratch/log" "$scratch/stderr" >&2
fi

status=0
(cd "$scratch" && timeout -k 5 30 "${runner[@]}" "$binary" --steps 0 >/dev/null 2>"$scratch/usage") ||
    status=$?
[ "$status" -eq 2 ] || fail "--steps 0: exit status $status"
grep -q "usage:" "$scratch/usage" || fail "--steps 0: no usage on standard error"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "lantern: all checks passed"
