#!/usr/bin/env bash
# Builds Quellor and runs the whole test suite headless: the resource list,
# replay, network packet, match server packet and local network search
# packet fuzzers for a bounded time, the suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the
# browser build played in headless Chromium (alone, then in room matches
# against the desktop game through the match server), a smoke run of the benchmarks,
# the engine's reference (Doxygen, warnings as errors), and last the normal
# build's suite (unit and end-to-end tests, the 60-second soak run among
# them) twice: on classic SDL 1.2, which the build links, and on
# sdl12-compat (SDL 1.2 on SDL 2, what current distributions ship as SDL
# 1.2), and between the two the Windows build's tests under Wine. The second
# run's CTest summary closes the output.
set -euo pipefail
cd "$(dirname "$0")"
source tools/install-deps.sh
quellor_install_deps

jobs=$(nproc)
# Tests run two per core: the whole-program tests spend most of their time
# waiting for a window, a log line or a held key, each on an X server of its
# own.
test_jobs=$((2 * jobs))

# fuzz TARGET SEED-CORPUS SECONDS: runs a fuzzer on a scratch copy of its
# seed corpus (it adds what it finds to the corpus directory).
fuzz_corpus=$(mktemp -d)
trap 'rm -rf "$fuzz_corpus"' EXIT
fuzz() {
    local target=$1 seeds=$2 seconds=$3
    rm -rf "${fuzz_corpus:?}"/*
    cp "$seeds"/* "$fuzz_corpus"/
    if ! "build-fuzz/bin/$target" -max_total_time="$seconds" -timeout=5 \
            -artifact_prefix=build-fuzz/ "$fuzz_corpus" >"build-fuzz/$target.log" 2>&1; then
        tail -n 60 "build-fuzz/$target.log"
        echo "The fuzzer found a problem; the input is saved under build-fuzz/ (crash-*, timeout-*, leak-*)."
        exit 1
    fi
    tail -n 1 "build-fuzz/$target.log"
}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target resource-list-fuzzer replay-fuzzer \
    net-packet-fuzzer room-packet-fuzzer lan-packet-fuzzer
echo "== Fuzzing the resource list reader (60 s)"
fuzz resource-list-fuzzer tests/fuzz/corpus 60
echo "== Fuzzing the replay reader (30 s)"
fuzz replay-fuzzer tests/fuzz/replay-corpus 30
echo "== Fuzzing the network packet decoder (30 s)"
fuzz net-packet-fuzzer tests/fuzz/net-corpus 30
echo "== Fuzzing the match server's packet decoder (30 s)"
fuzz room-packet-fuzzer tests/fuzz/room-corpus 30
echo "== Fuzzing the local network search's packet decoder (20 s)"
fuzz lan-packet-fuzzer tests/fuzz/lan-corpus 20

echo "== Sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer)"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --preset sanitize -j "$test_jobs" --label-exclude 'slow|wine'

# The site is served on 127.0.0.1 and played in headless Chromium; the whole
# run is bounded, and the script stops the browser and the server it starts.
echo "== Browser build (Emscripten) and its tests in headless Chromium"
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
timeout -k 10 600 /usr/bin/python3 tests/web/web_test.py build-web/site data

echo "== Normal build"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"

# The browser build against the desktop game (and against another browser)
# through a real match server on 127.0.0.1: needs both builds. Bounded like
# the browser stage; the script stops every process it starts.
echo "== Browser against desktop: room matches through quellor-server"
timeout -k 10 600 /usr/bin/python3 tests/web/room_web_test.py build-web/site build/bin/quellor \
    build/bin/quellor-server data

# Doxygen over the engine's public headers: any warning (a public name
# without its contract written down) fails the run.
echo "== Reference of the engine's public interface (Doxygen)"
cmake --build --preset default --target reference

# Every benchmark once, briefly: they must run and their checks (the raw SDL
# scenes draw what the game draws) must hold. Nothing is timed or compared.
echo "== Benchmarks (smoke run)"
build/bin/quellor-bench --benchmark_min_time=0.01 >build/bench-smoke.log 2>&1 ||
    { cat build/bench-smoke.log; exit 1; }
if grep -q "ERROR OCCURRED" build/bench-smoke.log; then
    grep "ERROR OCCURRED" build/bench-smoke.log
    exit 1
fi
echo "$(grep -c ' ns \| us \| ms ' build/bench-smoke.log) benchmarks ran"

# Each run names the SDL it loads and stops at once if it is not the one meant.
# Tests labelled wine need the Windows build and run in its stage below.
sdl=$(build/bin/which-sdl --expect classic)
echo "== Normal build's tests on $sdl"
ctest --preset default -j "$test_jobs" --label-exclude wine

# The Windows build (Debian's mingw-w64; its libraries are built into a cache
# on first use, see docs/windows.md) and its tests under Wine: the unit suite,
# each test program through tools/wine-run.sh (the cross-compiling emulator),
# and the zip's and the installer's checks. The normal build's tests labelled
# wine (the Windows game against the Linux one, and its error box) need both
# builds and run here too. Wine is heavy, so these run one per core.
echo "== Windows build (mingw-w64) and its tests under Wine"
windows_start=$(date +%s)
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
ctest --preset windows -j "$jobs"
# The normal build registers its wine tests once it is told where the
# Windows build is.
cmake --preset default -DQUELLOR_WINDOWS_BUILD=build-windows >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs" --label-regex wine --no-tests=error
echo "The Windows stage took $(($(date +%s) - windows_start)) s"

# sdl12-compat installs beside classic SDL in a folder of its own; first on
# the library path, it is what every program of the run loads. Tests that
# never load SDL (the package's files and fields, the engine installed and
# the example built against it) ran above already; the package and the
# example they built are played again here.
compat_dir=$(dpkg -L libsdl1.2-compat | sed -n 's|/libSDL-1\.2\.so[.0-9]*$||p' | sort -u)
[ -n "$compat_dir" ] || { echo "libsdl1.2-compat holds no libSDL-1.2.so"; exit 1; }
export LD_LIBRARY_PATH="$compat_dir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
sdl=$(build/bin/which-sdl --expect sdl12-compat)
echo "== Normal build's tests on $sdl"
ctest --preset default -j "$test_jobs" --label-exclude 'no-sdl|wine' \
    --fixture-exclude-setup 'deb|installed-engine'
