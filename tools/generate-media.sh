#!/usr/bin/env bash
# Regenerates every media file in data/, the screen pictures in docs/, the
# desktop icons in packaging/icons/ and the example game's pictures and sound
# in examples/lantern/data/ from code: builds the generator, runs it,
# converts its pictures to JPG and PNG with ImageMagick and encodes the music
# with oggenc. Nothing is downloaded.
# Every run gives the same bytes; the checksums printed at the end show it.
#
# Needs, besides the build: imagemagick, vorbis-tools, fonts-dejavu-core.
set -euo pipefail
cd "$(dirname "$0")/.."

font_src=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
font_licence=/usr/share/doc/fonts-dejavu-core/copyright
for tool in convert oggenc; do
    command -v "$tool" >/dev/null || { echo "missing: $tool (see tools/README.md)" >&2; exit 1; }
done
[ -f "$font_src" ] || { echo "missing: $font_src (package fonts-dejavu-core)" >&2; exit 1; }

cmake --preset default >/dev/null
cmake --build --preset default --target quellor-mediagen
generator=build/bin/quellor-mediagen

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p data/gfx data/sfx data/music data/fonts docs
# The font goes under the name the resource lists give it ("font").
cp "$font_src" data/fonts/font.ttf
cp "$font_licence" data/fonts/LICENSE-DejaVu.txt

"$generator" media data/fonts/font.ttf "$work"

# JPG: no metadata, fixed quality, no chroma subsampling (keeps the divide sharp).
jpg() { convert "$1" -strip -quality 90 -sampling-factor 1x1 "$2"; }
# PNG: no metadata and no time stamps.
png() { convert "$1" -strip -define png:exclude-chunks=date,time "$2"; }

jpg "$work/background.bmp" data/gfx/background.jpg
jpg "$work/splash.bmp" data/gfx/splash.jpg
for sprite in p1hurt0 p1hurt1 p1hurt2 p1hurt3 p2hurt0 p2hurt1 p2hurt2 p2hurt3 bullet; do
    cp "$work/$sprite.bmp" "data/gfx/$sprite.bmp"
done
# The window's icon: the desktop icon's art, small, on the colour key.
cp "$work/icon.bmp" data/gfx/icon.bmp
cp "$work/shooting.wav" "$work/explosion.wav" data/sfx/
# A fixed stream serial number keeps the file the same from run to run.
oggenc --quiet --quality 4 --serial 20250 --output data/music/music.ogg "$work/music.wav"

# The finished screens, composed from data/ as the game draws them.
"$generator" screens data "$work"
png "$work/splash-screen.bmp" docs/splash.png
png "$work/game-screen.bmp" docs/game.png
png "$work/sprites.bmp" docs/sprites.png

# The desktop icon at each size: the colours joined with the tile's coverage
# as the alpha channel, so the rounded corners are smooth and see-through.
mkdir -p packaging/icons
for icon in "$work"/icon-*-alpha.bmp; do
    size=${icon##*/icon-}
    size=${size%-alpha.bmp}
    convert "$work/icon-$size.bmp" "$icon" -alpha off -compose CopyOpacity -composite \
        -strip -define png:exclude-chunks=date,time "packaging/icons/quellor-$size.png"
done

# The example game's pictures and sound; its font is a link to the game's.
example=examples/lantern/data
mkdir -p "$example/gfx" "$example/sfx"
"$generator" example "$work"
jpg "$work/meadow.bmp" "$example/gfx/meadow.jpg"
cp "$work/lantern.bmp" "$work/moth.bmp" "$example/gfx/"
cp "$work/chime.wav" "$example/sfx/"

sha256sum data/gfx/* data/sfx/* data/music/* data/fonts/* docs/*.png packaging/icons/*.png "$example"/gfx/* "$example"/sfx/*
