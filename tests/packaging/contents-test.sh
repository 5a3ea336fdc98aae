#!/usr/bin/env bash
# The Debian package's control fields and the files it installs.
# Usage: contents-test.sh PACKAGE.deb
set -euo pipefail
deb=$1
source "$(dirname "$0")/deb-checks.sh"

[ "$(field Package)" = quellor ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = 1.2 ] || fail "Version is '$(field Version)'"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
    fail "Architecture is '$(field Architecture)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
case $(field Description) in
    *two-player*Player\ 1*) ;;
    *) fail "Description lacks its summary or long text: $(field Description)" ;;
esac

# The runtime libraries of SDL 1.2 and its companions, found by dpkg-shlibdeps.
depends=$(field Depends)
for library in libsdl1.2debian libsdl-image1.2 libsdl-mixer1.2 libsdl-ttf2.0-0 libc6; do
    case ", $depends," in
        *", $library "* | *", $library,"*) ;;
        *) fail "Depends lacks $library: $depends" ;;
    esac
done

has usr/games/quellor -rwxr-xr-x
has usr/libexec/quellor/quellor -rwxr-xr-x
has usr/share/games/quellor/splashFilenames.txt -rw-r--r--
has usr/share/games/quellor/gameFilenames.txt -rw-r--r--
has usr/share/applications/quellor.desktop -rw-r--r--
has usr/share/metainfo/io.github.quellor.Quellor.metainfo.xml -rw-r--r--
has usr/share/icons/hicolor/64x64/apps/quellor.png -rw-r--r--
has usr/share/icons/hicolor/128x128/apps/quellor.png -rw-r--r--
has usr/share/icons/hicolor/256x256/apps/quellor.png -rw-r--r--
has usr/share/man/man6/quellor.6.gz -rw-r--r--
has usr/share/doc/quellor/copyright -rw-r--r--
has usr/share/doc/quellor/changelog.gz -rw-r--r--

# Every file the resource lists name is in the package.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb --extract "$deb" "$scratch"
data=$scratch/usr/share/games/quellor

# A link out of the package (the font) must lead to a file of a package that
# this one depends on.
provided_by_dependency() {
    local inside owner
    inside=$(readlink -m -- "$1")
    owner=$(dpkg-query --search "${inside#"$scratch"}" 2>/dev/null | cut -d: -f1) || return 1
    case ", $depends," in
        *", $owner "* | *", $owner,"*) return 0 ;;
        *) return 1 ;;
    esac
}
for list in splashFilenames.txt gameFilenames.txt; do
    [ -f "$data/$list" ] || continue
    # Entry lines begin with a letter; the line after a font is its size.
    awk 'skip { skip = 0; next } /^[A-Za-z]/ { sub(/\r$/, ""); print; if ($0 ~ /\.ttf$/) skip = 1 }' \
        "$data/$list" >"$scratch/entries"
    [ -s "$scratch/entries" ] || fail "$list names no media"
    while IFS= read -r entry; do
        [ -e "$data/$entry" ] || provided_by_dependency "$data/$entry" ||
            fail "$list names $entry, which neither the package nor its dependencies hold"
    done <"$scratch/entries"
done

# Nothing from a developer's run of the game slips into the package.
if grep -Eq 'screenshot[0-9]+\.bmp|sdlaudio\.raw' <<<"$listing"; then
    fail "the package holds leftovers of a game run"
fi

end_checks "package contents"
