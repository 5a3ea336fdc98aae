#!/usr/bin/env bash
# `cmake --install` of the engine's "dev" component into a fresh prefix: the
# public headers, each usable on its own (none may include one that stays
# private), none of the private ones, the library; then the example game
# built against that prefix alone (build-against-engine.sh).
# Usage: engine-install-test.sh BUILD-DIR SOURCE-DIR OUT-DIR
set -euo pipefail
build=$1
source=$2
out=$3
prefix=$out/prefix
rm -rf "$out"
mkdir -p "$out"
cmake --install "$build" --component dev --prefix "$prefix" >"$out/install.log"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
includes=$prefix/include/quellor-engine
for public in Framework.h NetGame.h NetSession.h NetWatch.h; do
    [ -f "$includes/$public" ] || fail "no $public in $includes"
done
[ -n "$(find "$prefix" -name libquellor-engine.a)" ] || fail "no libquellor-engine.a"
for private in platform net ColorKeyBlit.h ResourceList.h NetPacket.h StepSync.h; do
    [ ! -e "$includes/$private" ] || fail "the private $private is installed"
done
# Each header alone, as a game's first include: it must bring what it needs.
pc_dir=$(dirname "$(find "$prefix" -name quellor-engine.pc -print -quit)")
cflags=$(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags quellor-engine)
for header in "$includes"/*.h; do
    # shellcheck disable=SC2086 # the flags are words
    echo "#include \"${header##*/}\"" |
        c++ -std=c++17 -Wall -Wextra -Werror -fsyntax-only $cflags -x c++ - ||
        fail "${header##*/} does not compile on its own"
done
[ "$failures" -eq 0 ] || exit 1

"$(dirname "$0")/build-against-engine.sh" "$prefix" "$source" "$out/example"
