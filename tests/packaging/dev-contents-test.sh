#!/usr/bin/env bash
# The engine's -dev Debian package: its control fields and files, and the
# example game built against the package's own files, unpacked into a
# scratch root (its CMake package and pkg-config file find their prefix
# from where they lie, so /usr is not needed).
# Usage: dev-contents-test.sh PACKAGE.deb SOURCE-DIR OUT-DIR
set -euo pipefail
deb=$1
source=$2
out=$3
source "$(dirname "$0")/deb-checks.sh"

[ "$(field Package)" = quellor-engine-dev ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = 1.2 ] || fail "Version is '$(field Version)'"
[ "$(field Section)" = libdevel ] || fail "Section is '$(field Section)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
    fail "Architecture is '$(field Architecture)'"
case $(field Description) in
    *"development files"*find_package*) ;;
    *) fail "Description lacks its summary or long text: $(field Description)" ;;
esac
# What the headers include and the config file asks pkg-config for.
depends=$(field Depends)
for package in libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev libsdl-ttf2.0-dev \
    libx11-dev libenet-dev pkg-config; do
    case ", $depends," in
        *", $package "* | *", $package,"*) ;;
        *) fail "Depends lacks $package: $depends" ;;
    esac
done

has usr/include/quellor-engine/Framework.h
has usr/include/quellor-engine/Sprite.h
has usr/include/quellor-engine/NetSession.h
has 'usr/lib/([^/]+/)?libquellor-engine\.a'
has 'usr/lib/([^/]+/)?cmake/QuellorEngine/QuellorEngineConfig\.cmake'
has 'usr/lib/([^/]+/)?cmake/QuellorEngine/QuellorEngineConfigVersion\.cmake'
has 'usr/lib/([^/]+/)?pkgconfig/quellor-engine\.pc'
has usr/share/doc/quellor-engine-dev/copyright
has usr/share/doc/quellor-engine-dev/changelog.gz
# Nothing of the game: it is in its own package.
if grep -Eq '\./usr/(games|libexec|share/games)/' <<<"$listing"; then
    fail "the -dev package holds files of the game"
fi
[ "$failures" -eq 0 ] || exit 1

rm -rf "$out"
mkdir -p "$out/root"
dpkg-deb --extract "$deb" "$out/root"
"$(dirname "$0")/build-against-engine.sh" "$out/root/usr" "$source" "$out/example"
