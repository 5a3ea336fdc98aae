#!/usr/bin/env bash
# The installed launcher, with a stand-in for the game that records where and
# how it was started: the player's folder, the links to the installed data,
# the environment it honours, and its failures.
# Usage: launcher-test.sh BUILD-DIR GAMES-DIR LIBEXEC-DIR DATA-DIR
# (the three install folders relative to the prefix)
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# An installation under a prefix with spaces, with the stand-in game.
prefix="$scratch/install prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
launcher=$prefix/$2/quellor
stub=$prefix/$3/quellor
data=$prefix/$4
cat >"$stub" <<'STUB'
#!/bin/sh
# Records its working directory, arguments and the folder it was started
# from, checks that the resource lists are reachable from its working
# directory, and exits with the status it is told.
{ pwd -P; printf '%s\n' "$@"; } >"$STUB_RECORD"
printf '%s\n' "${QUELLOR_START_DIR-unset}" >"$STUB_RECORD.start"
[ -r splashFilenames.txt ] && [ -r gameFilenames.txt ] || exit 3
exit "${STUB_STATUS:-0}"
STUB
install_listing() {
    (cd "$prefix" && find . -printf '%p %y %m\n' | sort)
}
before=$(install_listing)

record=$scratch/record
elsewhere="$scratch/some place"
mkdir -p "$elsewhere"

# Runs the launcher from $elsewhere with a clean environment plus the given
# assignments; sets $status and $stderr.
run() {
    rm -f "$record"
    status=0
    stderr=$(cd "$elsewhere" &&
        env -i PATH=/usr/bin:/bin STUB_RECORD="$record" "$@" 2>&1 >/dev/null) || status=$?
}

expect_started_in() {
    local dir=$1 what=$2
    if [ "$status" -ne 0 ]; then
        fail "$what: exit status $status ($stderr)"
        return
    fi
    if [ ! -f "$record" ]; then
        fail "$what: the game was not started"
        return
    fi
    local started_in
    started_in=$(head -n 1 "$record")
    [ "$started_in" = "$(cd "$dir" && pwd -P)" ] || fail "$what: started in '$started_in', not '$dir'"
}

# Every installed data entry is linked into the player's folder.
expect_links() {
    local dir=$1 item name
    for item in "$data"/*; do
        name=${item##*/}
        [ -L "$dir/$name" ] || {
            fail "$dir/$name is not a link"
            continue
        }
        [ "$(readlink -f "$dir/$name")" = "$(readlink -f "$item")" ] ||
            fail "$dir/$name points to $(readlink "$dir/$name")"
    done
}

# Which folder the game runs in, for each environment.
home="$scratch/home dir"
xdg="$scratch/xdg data"
expect_folder() {
    local expected=$1 what=$2
    shift 2
    run "$@" "$launcher"
    expect_started_in "$expected" "$what"
    expect_links "$expected"
    [ -z "$stderr" ] || fail "$what: unexpected message: $stderr"
    [ ! -e "$elsewhere/splashFilenames.txt" ] || fail "$what: links made in the current directory"
}
expect_folder "$home/.local/share/quellor" "HOME alone" HOME="$home"
expect_folder "$xdg/quellor" "absolute XDG_DATA_HOME" HOME="$home" XDG_DATA_HOME="$xdg"
expect_folder "$home/.local/share/quellor" "relative XDG_DATA_HOME" \
    HOME="$home" XDG_DATA_HOME=relative/dir
expect_folder "$home/.local/share/quellor" "empty XDG_DATA_HOME" HOME="$home" XDG_DATA_HOME=
expect_folder "$xdg/quellor" "XDG_DATA_HOME without HOME" XDG_DATA_HOME="$xdg"

# Arguments reach the game unchanged, and its exit status comes back.
run HOME="$home" STUB_STATUS=1 "$launcher" "two words" "*"
[ "$status" -eq 1 ] || fail "the game's exit status 1 came back as $status"
[ "$(sed -n '2,$p' "$record" 2>/dev/null)" = "two words
*" ] || fail "arguments changed on the way: $(cat "$record" 2>/dev/null)"
# Relative file names in them mean the folder the launcher was started from.
[ "$(cat "$record.start" 2>/dev/null)" = "$elsewhere" ] ||
    fail "the game was told it was started from '$(cat "$record.start" 2>/dev/null)'"

# Started through a link on the PATH, as a desktop would.
mkdir -p "$scratch/bin dir"
ln -s "$launcher" "$scratch/bin dir/quellor"
run HOME="$home" PATH="$scratch/bin dir:/usr/bin:/bin" quellor
expect_started_in "$home/.local/share/quellor" "through a link on the PATH"

# Neither HOME nor XDG_DATA_HOME: no folder to use, so a message and status 1.
run "$launcher"
[ "$status" -eq 1 ] || fail "without HOME: exit status $status"
[ ! -f "$record" ] || fail "without HOME: the game was started"
case $stderr in
    *HOME*) ;;
    *) fail "without HOME: no message naming HOME: '$stderr'" ;;
esac

# Each start renews the links: a stale one goes, a wrong one is corrected,
# the player's own files (screenshots, a file of his own) are left alone.
player=$home/.local/share/quellor
ln -sfn "$scratch/gone" "$player/removed-media"
ln -sfn "$scratch" "$player/gameFilenames.txt"
echo "picture" >"$player/screenshot1.bmp"
first_entry=$(cd "$data" && ls | head -n 1)
rm "$player/$first_entry"
echo "mine" >"$player/$first_entry"
run HOME="$home" "$launcher"
[ ! -L "$player/removed-media" ] || fail "a stale link was kept"
[ "$(readlink -f "$player/gameFilenames.txt")" = "$(readlink -f "$data/gameFilenames.txt")" ] ||
    fail "a wrong link was not corrected"
[ "$(cat "$player/screenshot1.bmp")" = picture ] || fail "a screenshot was touched"
[ "$(cat "$player/$first_entry")" = mine ] || fail "the player's own $first_entry was replaced"
case $stderr in
    *"keeping your own $player/$first_entry"*) ;;
    *) fail "no word about keeping the player's own $first_entry: '$stderr'" ;;
esac

# The installation is never written to.
[ "$(install_listing)" = "$before" ] || fail "the installed tree changed"

# A missing game is reported, not run.
rm "$stub"
run HOME="$home" "$launcher"
[ "$status" -eq 1 ] || fail "missing game: exit status $status"
case $stderr in
    *"the game is missing"*) ;;
    *) fail "missing game: '$stderr'" ;;
esac

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "launcher: all checks passed"
