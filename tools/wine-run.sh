#!/usr/bin/env bash
# Runs a Windows program under Wine, bounded. The Windows build's CTest runs
# every test program through it (cmake/mingw-w64-x86_64.cmake makes it the
# cross-compiling emulator).
#
# Usage: tools/wine-run.sh [--dlls DIR]... [--wineprefix DIR] [--timeout SECONDS]
#                          [--desktop WxH] PROGRAM.exe [ARG...]
#
#   --dlls DIR        a folder Wine searches for DLLs (repeatable)
#   --wineprefix DIR  the Wine prefix, made on first use (default: under
#                     ${XDG_CACHE_HOME:-$HOME/.cache}/quellor/)
#   --timeout S       kill the program after S seconds (default
#                     $QUELLOR_WINE_TIMEOUT, else 600); exit status 124
#   --desktop WxH     run inside Wine's virtual desktop of that size, the only
#                     way key presses sent to Xvfb reach a Wine window
#
# The program's exit status is this script's. Wine says nothing (WINEDEBUG),
# shows no crash dialog and installs no Mono or Gecko; SDL keeps stdout and
# stderr (SDL_STDIO_REDIRECT=0); SDL_VIDEODRIVER and SDL_AUDIODRIVER pass
# through when set. Sound goes to ALSA's null device, so audio opens on a
# machine without a sound card and plays nothing.
set -euo pipefail

dlls=()
wineprefix=${QUELLOR_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/quellor/wine-prefix}
seconds=${QUELLOR_WINE_TIMEOUT:-600}
desktop=
while [ $# -gt 0 ]; do
    case $1 in
        --dlls) dlls+=("$2"); shift 2 ;;
        --wineprefix) wineprefix=$2; shift 2 ;;
        --timeout) seconds=$2; shift 2 ;;
        --desktop) desktop=$2; shift 2 ;;
        --) shift; break ;;
        -*) echo "wine-run: unknown option $1" >&2; exit 2 ;;
        *) break ;;
    esac
done
[ $# -ge 1 ] || { echo "usage: $0 [options] PROGRAM.exe [ARG...]" >&2; exit 2; }

# Wine takes only an absolute prefix.
WINEPREFIX=$(realpath -m "$wineprefix")
export WINEPREFIX
export WINEDEBUG=-all
export WINEARCH=win64
# No Mono and Gecko installers, no menu entries written into the home folder.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export SDL_STDIO_REDIRECT=0
# ALSA reads $XDG_CONFIG_HOME/alsa/asoundrc after the machine's files.
export XDG_CONFIG_HOME=$WINEPREFIX/quellor-config

# reg_add KEY VALUE TYPE DATA
reg_add() {
    timeout 60 wine reg add "$1" /v "$2" /t "$3" /d "$4" /f >/dev/null 2>&1
}

# Made once per prefix, under a lock: tests start in parallel.
if [ ! -f "$WINEPREFIX/quellor-ready" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    exec 8>"$WINEPREFIX.lock"
    flock 8
    if [ ! -f "$WINEPREFIX/quellor-ready" ]; then
        rm -rf "$WINEPREFIX"
        timeout 300 wineboot --init >/dev/null 2>&1 ||
            { echo "wine-run: wineboot could not make $WINEPREFIX" >&2; exit 1; }
        reg_add 'HKCU\Software\Wine\WineDbg' ShowCrashDialog REG_DWORD 0
        mkdir -p "$XDG_CONFIG_HOME/alsa"
        printf '%s\n' 'pcm.!default { type null }' 'ctl.!default { type hw card 0 }' \
            >"$XDG_CONFIG_HOME/alsa/asoundrc"
        timeout 60 wineserver -w
        touch "$WINEPREFIX/quellor-ready"
    fi
    flock -u 8
    exec 8>&-
fi

# A Wine server that outlives each program by half a minute: without it every
# program starts its prefix's server and services afresh (seconds each, the
# bulk of a unit test's run). It ends by itself once the prefix has been idle
# that long; one already running for the prefix is left as it is.
wineserver -p30 </dev/null >/dev/null 2>&1 || true

# The virtual desktop is a setting of the prefix; without --desktop it is
# turned off again, so each run gets what it asked for. The prefix's
# quellor-desktop file holds the size set last: each reg run is a Wine start
# of its own (seconds), so a prefix that has the size already is left as it is.
if [ -n "$desktop" ]; then
    if [ "$(cat "$WINEPREFIX/quellor-desktop" 2>/dev/null)" != "$desktop" ]; then
        reg_add 'HKCU\Software\Wine\Explorer\Desktops' Default REG_SZ "$desktop"
        reg_add 'HKCU\Software\Wine\Explorer' Desktop REG_SZ Default
        echo "$desktop" >"$WINEPREFIX/quellor-desktop"
    fi
elif [ -f "$WINEPREFIX/quellor-desktop" ]; then
    timeout 60 wine reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f >/dev/null 2>&1 || true
    rm -f "$WINEPREFIX/quellor-desktop"
fi

# Wine's DLL search path takes Windows paths; Z: is the machine's root.
winepath=
for dir in "${dlls[@]}"; do
    winepath+="${winepath:+;}Z:${dir//\//\\}"
done
export WINEPATH=$winepath

status=0
timeout -k 10 "$seconds" wine "$@" || status=$?
if [ $status -eq 124 ]; then
    echo "wine-run: $1 still ran after $seconds s and was stopped" >&2
fi
exit $status
