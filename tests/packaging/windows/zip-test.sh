#!/usr/bin/env bash
# The Windows zip: it unpacks into one folder holding exactly the expected
# files, its read-me has Windows line ends, every binary in it imports only
# Windows' own DLLs and the shipped ones, and the game from the unpacked
# folder prints its version and runs from the title screen to a clean end
# under Wine, in a prefix and on an X server of the test's own.
#
# Usage: zip-test.sh ZIP SOURCE-DIR VERSION
set -euo pipefail
zip=$(realpath "$1")
root=$(realpath "$2")
version=$3
here=$(dirname "$(realpath "$0")")
# shellcheck source=wine.sh
source "$here/wine.sh"
wine_begin windows-zip

[ -f "$zip" ] || fail "no $zip"
top=$(basename "$zip" .zip)
mkdir "$scratch/unpacked"
unzip -q "$zip" -d "$scratch/unpacked"
[ "$(ls -A "$scratch/unpacked")" = "$top" ] || fail "the zip does not unpack into the one folder $top"
folder=$scratch/unpacked/$top

diff -u <(grep -v '^#' "$here/package-files.txt") \
        <(cd "$folder" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) ||
    fail "the zip's files differ from package-files.txt (- expected, + in the zip)"
[ -z "$(find "$folder" -type d -empty)" ] || fail "empty folders in the zip"

# Every line of the read-me ends in CR LF, and it names this version.
readme=$folder/README.txt
lines=$(grep -c '' "$readme")
[ "$(grep -c $'\r$' "$readme")" -eq "$lines" ] || fail "README.txt has lines without CR LF"
[ "$(tail -c 2 "$readme" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "README.txt does not end in CR LF"
grep -q "^Quellor $version for Windows" "$readme" || fail "README.txt does not name version $version"

"$here/imports-check.sh" "$folder" "$root/packaging/windows/system-dlls.txt"

out=$(cd "$folder" && wine_run ./quellor.exe --version) || fail "quellor.exe --version failed"
[ "$(tr -d '\r' <<<"$out")" = "Quellor $version" ] || fail "quellor.exe --version printed \"$out\""

play_title_and_quit "$folder/quellor.exe" "$folder"
echo "PASS (windows-zip)"
