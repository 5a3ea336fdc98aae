#!/usr/bin/env bash
# Checks the Windows dependencies end to end: builds the programs here with
# cmake/mingw-w64-x86_64.cmake (which builds the dependencies first if their
# cache folder is missing) and runs them under Wine through CTest, on an Xvfb
# display of its own. Usage: tools/windows-deps/smoke/run.sh [BUILD-DIR]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=${1:-$root/build-windows-smoke}

cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j 2
# The smoke program opens a real GDI window and real (null ALSA) sound.
xvfb-run -a -s "-screen 0 1024x768x24" \
    ctest --test-dir "$build" --output-on-failure --timeout 300 -j 2
