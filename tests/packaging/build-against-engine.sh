#!/usr/bin/env bash
# Builds each example game (examples/lantern, examples/netcount) as a project
# of its own against the engine installed under PREFIX, twice: with CMake
# through find_package(QuellorEngine), and with the compiler through
# pkg-config. Both builds treat warnings as errors and may see only the
# installed headers, never this source tree.
# Usage: build-against-engine.sh PREFIX SOURCE-DIR OUT-DIR
# Leaves OUT-DIR/cmake/NAME and OUT-DIR/pkg-config/NAME for each example NAME.
set -euo pipefail
prefix=$(realpath "$1")
source=$(realpath "$2")
out=$3
rm -rf "$out"
mkdir -p "$out/cmake" "$out/pkg-config"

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

# build_example NAME: both builds of examples/NAME, whose version macro is
# NAME_VERSION in capitals.
build_example() {
    local name=$1
    local example=$source/examples/$name
    local build=$out/cmake-build/$name

    # CMake: only the package under PREFIX (no package registry).
    if ! cmake -S "$example" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
        -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" \
        >"$build.configure.log" 2>&1; then
        cat "$build.configure.log" >&2
        fail "$name does not configure against $prefix"
    fi
    local found
    found=$(sed -n 's/^QuellorEngine_DIR:PATH=//p' "$build/CMakeCache.txt")
    case $(realpath "$found") in
        "$prefix"/*) ;;
        *) fail "find_package found the engine in '$found', not under $prefix" ;;
    esac
    expect_no_source_tree "$build/compile_commands.json" "the CMake build of $name"
    cmake --build "$build" -j 2 >"$build.build.log" 2>&1 || {
        cat "$build.build.log" >&2
        fail "$name does not build against $prefix with CMake"
    }
    cp "$build/$name" "$out/cmake/$name"

    # pkg-config: the file the package installs, found through PKG_CONFIG_PATH.
    # shellcheck disable=SC2086 # the flags are words
    c++ -std=c++17 -Wall -Wextra -Werror -D"${name^^}_VERSION"='"1.0"' \
        "$example"/*.cpp $flags -o "$out/pkg-config/$name" ||
        fail "$name does not build against $prefix with pkg-config ($flags)"
}

mkdir -p "$out/cmake-build"
pc=$(find "$prefix" -name quellor-engine.pc -print -quit)
[ -n "$pc" ] || fail "no quellor-engine.pc under $prefix"
flags=$(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags --libs quellor-engine) ||
    fail "pkg-config cannot read $pc"
expect_no_source_tree <(echo "$flags") "pkg-config's flags"
for name in lantern netcount; do
    build_example "$name"
done
echo "the examples build against $prefix with CMake and with pkg-config"
