#!/usr/bin/env bash
# The engine's layering, checked on the sources: everything framework/
# includes in quotes is a file of framework/ itself (the engine never
# reaches into the game), and none of the texts the game shows about a
# network match stands in the engine's network code (its session and its
# transports say why a match ended as values; the words are the game's).
# Usage: layering-test.sh SOURCE-DIR
set -euo pipefail
source=$(realpath "$1")
engine=$source/framework
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Each quoted include must resolve inside framework/: beside the file, or
# from framework/ or framework/net/ (the engine's include folders).
while IFS=: read -r file header; do
    dir=$(dirname "$file")
    if [ ! -e "$dir/$header" ] && [ ! -e "$engine/$header" ] && [ ! -e "$engine/net/$header" ]; then
        fail "$file includes \"$header\", which is not the engine's"
    fi
done < <(grep -rHo --include='*.h' --include='*.cpp' '^#include "[^"]*"' "$engine" |
    sed 's/:#include "\(.*\)"$/:\1/')

# The game's network texts: every string literal of ten characters or more
# in game/NetworkTexts.cpp must be absent from the engine's network code.
network_code=("$engine"/net/*.cpp "$engine"/net/*.h "$engine"/platform/NetTransport.h
    "$engine"/platform/*/NetTransport*.cpp)
texts=0
while IFS= read -r text; do
    texts=$((texts + 1))
    if grep -F -q -- "$text" "${network_code[@]}"; then
        fail "the engine's network code says \"$text\""
    fi
done < <(python3 - "$source/game/NetworkTexts.cpp" <<'PY'
import re, sys
code = "".join(line for line in open(sys.argv[1]) if not line.startswith("#"))
for text in re.findall(r'"((?:[^"\\]|\\.)*)"', code):
    if len(text) >= 10:
        print(text.replace('\\"', '"'))
PY
)
[ "$texts" -ge 5 ] || fail "found only $texts texts in game/NetworkTexts.cpp: is it still where they are?"

[ "$failures" -eq 0 ] || exit 1
echo "the engine includes only itself, and its network code words nothing for players ($texts texts)"
