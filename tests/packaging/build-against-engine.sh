#!/usr/bin/env bash
# Builds the example game (examples/lantern) as a project of its own against
# the engine installed under PREFIX, twice: with CMake through
# find_package(QuellorEngine), and with the compiler through pkg-config. Both
# builds treat warnings as errors and may see only the installed headers,
# never this source tree.
# Usage: build-against-engine.sh PREFIX SOURCE-DIR OUT-DIR
# Leaves OUT-DIR/cmake/lantern and OUT-DIR/pkg-config/lantern.
set -euo pipefail
prefix=$(realpath "$1")
source=$(realpath "$2")
out=$3
example=$source/examples/lantern
rm -rf "$out"
mkdir -p "$out/pkg-config"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# Every include path of a build must lie outside the engine's sources.
expect_no_source_tree() {
    if grep -F -- "-I$source/framework" "$1" >/dev/null ||
        grep -F -- "-isystem $source/framework" "$1" >/dev/null; then
        fail "$2 reaches into $source/framework"
    fi
}

# CMake: only the package under PREFIX (no package registry).
if ! cmake -S "$example" -B "$out/cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" \
    >"$out/configure.log" 2>&1; then
    cat "$out/configure.log" >&2
    fail "the example does not configure against $prefix"
fi
found=$(sed -n 's/^QuellorEngine_DIR:PATH=//p' "$out/cmake/CMakeCache.txt")
case $(realpath "$found") in
    "$prefix"/*) ;;
    *) fail "find_package found the engine in '$found', not under $prefix" ;;
esac
expect_no_source_tree "$out/cmake/compile_commands.json" "the CMake build"
cmake --build "$out/cmake" -j 2 >"$out/build.log" 2>&1 || {
    cat "$out/build.log" >&2
    fail "the example does not build against $prefix with CMake"
}

# pkg-config: the file the package installs, found through PKG_CONFIG_PATH.
pc=$(find "$prefix" -name quellor-engine.pc -print -quit)
[ -n "$pc" ] || fail "no quellor-engine.pc under $prefix"
flags=$(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags --libs quellor-engine) ||
    fail "pkg-config cannot read $pc"
expect_no_source_tree <(echo "$flags") "pkg-config's flags"
# shellcheck disable=SC2086 # the flags are words
c++ -std=c++17 -Wall -Wextra -Werror -DLANTERN_VERSION='"1.0"' \
    "$example/main.cpp" "$example/Meadow.cpp" $flags -o "$out/pkg-config/lantern" ||
    fail "the example does not build against $prefix with pkg-config ($flags)"
echo "the example builds against $prefix with CMake and with pkg-config"
