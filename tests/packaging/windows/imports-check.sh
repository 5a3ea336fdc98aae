#!/usr/bin/env bash
# Checks that every Windows binary under a folder imports only system DLLs
# (the list) and DLLs shipped beside it in the same folder; names compare in
# lower case, as Windows does. Prints each binary's imports.
#
# Usage: imports-check.sh FOLDER SYSTEM-DLLS-LIST [OBJDUMP]
set -euo pipefail
folder=$1
list=$2
objdump=${3:-x86_64-w64-mingw32-objdump}
fail() { echo "FAIL: $*" >&2; exit 1; }

mapfile -t system < <(grep -v '^#' "$list" | tr '[:upper:]' '[:lower:]')
[ ${#system[@]} -gt 0 ] || fail "no system DLLs in $list"
mapfile -d '' binaries < <(find "$folder" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0 | sort -z)
[ ${#binaries[@]} -gt 0 ] || fail "no .exe or .dll under $folder"

for binary in "${binaries[@]}"; do
    dir=$(dirname "$binary")
    imports=$("$objdump" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]' |
              tr -d '\r' | sort -u)
    [ -n "$imports" ] || fail "$binary imports nothing: not a PE file read right"
    echo "${binary#"$folder"/}: $(tr '\n' ' ' <<<"$imports")"
    while read -r dll; do
        if printf '%s\n' "${system[@]}" | grep -qxF "$dll"; then
            continue
        fi
        find "$dir" -maxdepth 1 -type f -iname "$dll" | grep -q . ||
            fail "${binary#"$folder"/} imports $dll, neither a system DLL nor shipped beside it"
    done <<<"$imports"
done
echo "PASS (windows-imports): ${#binaries[@]} binaries"
