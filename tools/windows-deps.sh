#!/usr/bin/env bash
# Builds the libraries the Windows cross-build links, with Debian's mingw-w64
# (x86-64, posix threads), into a cache folder keyed by the recipe:
#
#   ${QUELLOR_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quellor/windows-deps}/<key>
#
# <key> hashes this script, its patches and the cross compiler's packages, so
# a change to any of them builds a new folder; an existing folder is used at
# once when its stamp (written last) is there. The folder is an install
# prefix: bin/ (the DLLs), include/, lib/ (import and static libraries,
# pkgconfig/, cmake/), share/licenses/ (what a package must ship beside the
# DLLs), logs/ (one build log per library).
#
# What is shared and what is static: SDL and its three companions are DLLs
# (SDL.dll, SDL_image.dll, SDL_mixer.dll, SDL_ttf.dll). SDL is LGPL, and as a
# DLL a player can swap it; the same four DLLs serve the game and every test
# program without relinking. The libraries under them (zlib, libpng,
# libjpeg-turbo, libogg, libvorbis, FreeType) are static and linked into the
# companion DLL that uses them, so a package carries four DLLs and no codec
# DLLs, and the codecs are linked, not loaded by name at run time (objdump
# shows every dependency). ENet, GoogleTest and Google Benchmark are static.
#
# Sources: Debian's source packages at pinned versions (apt-get source with an
# apt configuration of this script's own; /etc/apt is not touched), with
# Debian's patches applied as Debian ships them; ENet 1.3.18's original
# tarball from the newer suite (the archive here has no 1.3.17 tarball);
# SDL_image 1.2.12 and SDL_ttf 2.0.11 from ../shared/third-party/ (the
# releases tagged release-1.2.12 and release-2.0.11 in the SDL project's
# repositories); zlib from libz-mingw-w64-dev; GoogleTest from the googletest
# package's /usr/src/googletest. Our own patches: tools/windows-deps/patches/.
#
# Usage: tools/windows-deps.sh            build unless the cache is complete
#        tools/windows-deps.sh --prefix   print the cache folder, build nothing
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(dirname "$here")
patch_dir=$here/windows-deps/patches
third_party=$repo/../shared/third-party

host=x86_64-w64-mingw32
cc=$host-gcc-posix
cxx=$host-g++-posix
jobs=2

# ---- Pins --------------------------------------------------------------------
# Debian source packages: name, version, sha256 of the .dsc. apt checks the
# .dsc against the archive's signed index and dpkg-source checks every
# tarball against the .dsc, so this one sum pins the whole source.
debian_sources=(
    "libsdl1.2 1.2.15+dfsg2-8 ff6cf187235703226f91af9d636255c5d7141bf1a693aa37293ceeb11430cc33"
    "sdl-mixer1.2 1.2.12-17 be401f8d10dd238288499a4938bb9548ded7e43fa63e0a6e0433261f95d58b30"
    "libpng1.6 1.6.39-2+deb12u5 7b86211030a34deb6b0a2cd7e1d9db0fe92443fd30cab537fb89b1e7f7c9f188"
    "libjpeg-turbo 1:2.1.5-2 d718ead0dfbcbc8523665c02a7f7152e31039ded641d022868722623bb3b486d"
    "freetype 2.12.1+dfsg-5+deb12u4 eead829b4bc79107e8e79c4da006110dffe264f9d48b3ba02f76cf7e84b64389"
    "libogg 1.3.5-3 dd0bac7c6961f95290250f82940aba93582edc3924372afc8fd310af5db995a0"
    "libvorbis 1.3.7-1 b25d27beb9162607c95cf58aa2b764d110bd1a1568d3926a96c523320b49171f"
    "benchmark 1.7.1-1 14113b4e003a69ed226525bdcb283c57082497dd1d581af72d84f50f1c1e59d5"
)
# Only the original tarball of this one is in the archive (no .dsc).
enet_version=1.3.18+ds-1
enet_tarball=enet_1.3.18+ds.orig.tar.xz
enet_sha256=f1ba5f8aaf253cb19b9545031450bf74122f151435998259ca978808e9e4fec3
# From ../shared/third-party/ (see its README).
third_party_tarballs=(
    "SDL_image-1.2.12.tar.xz 97e325516a3da71080c7bbf062d726595ea7cd33e37189df2f7afd5c49cf9252"
    "SDL_ttf-2.0.11.tar.xz 213682d0782d88ad2a56e900bd7f7119f9179af92ad966f512c3a2d7594836ba"
)
# Installed Debian packages whose files are used as they are.
zlib_package="libz-mingw-w64-dev 1.2.13+dfsg-1"
googletest_package="googletest 1.12.1-0.2"
# The cross compiler: its packages' versions are part of the recipe.
toolchain_packages=(gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix
                    binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev)

# ---- The recipe's key and the cache folder ----------------------------------
die() {
    echo "windows-deps: $*" >&2
    exit 1
}

recipe_key() {
    {
        cat "$here/windows-deps.sh"
        find "$patch_dir" -name '*.patch' -type f -print0 | sort -z | xargs -0r cat
        dpkg-query -W -f='${Package} ${Version}\n' "${toolchain_packages[@]}"
        "$cc" -dumpfullversion -dumpmachine
    } | sha256sum | cut -c1-16
}

# The cross-build's own Debian packages, installed on first use.
# shellcheck source=install-deps.sh
source "$here/install-deps.sh"
quellor_install_deps windows >&2

if ! command -v "$cc" >/dev/null || ! command -v "$cxx" >/dev/null; then
    die "$cc / $cxx not found: install the packages of QUELLOR_WINDOWS_PACKAGES in tools/install-deps.sh"
fi
cache=${QUELLOR_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quellor/windows-deps}
key=$(recipe_key)
prefix=$cache/$key
stamp=$prefix/windows-deps.stamp

case ${1:-} in
    --prefix)
        echo "$prefix"
        exit 0
        ;;
    "") ;;
    *) die "usage: $0 [--prefix]" ;;
esac

if [ -f "$stamp" ]; then
    echo "Windows dependencies: ready in $prefix"
    exit 0
fi

# One build per cache at a time; a second caller waits, then finds the stamp.
mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9
if [ -f "$stamp" ]; then
    echo "Windows dependencies: ready in $prefix"
    exit 0
fi

# ---- Sources ----------------------------------------------------------------
downloads=$cache/downloads
work=$cache/work-$key
logs=$prefix/logs
rm -rf "$prefix" "$work"
mkdir -p "$downloads" "$work" "$logs" "$prefix/share/licenses"

sha256_of() { sha256sum "$1" | cut -d' ' -f1; }

# apt with a configuration of its own: the machine's suites as source
# entries, plus the newer suite for ENet's tarball; state and cache in the
# cache folder.
apt_dir=$cache/apt
apt_opts=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=/dev/null"
    -o "Dir::Etc::Preferences=/dev/null"
    -o "Dir::Etc::PreferencesParts=/dev/null"
    -o "Dir::State=$apt_dir/state"
    -o "Dir::State::status=$apt_dir/state/status"
    -o "Dir::Cache=$apt_dir/cache"
    -o "Debug::NoLocking=1"
    -o "APT::Sandbox::User=root"
    -q
)
apt_ready=no
apt_update() {
    [ "$apt_ready" = yes ] && return 0
    mkdir -p "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial"
    touch "$apt_dir/state/status"
    local suite codename
    # shellcheck source=/dev/null
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    {
        local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
        for suite in "$codename" "$codename-updates"; do
            echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian $suite main"
        done
        echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian-security" \
            "$codename-security main"
        echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian trixie main"
    } >"$apt_dir/sources.list"
    apt-get "${apt_opts[@]}" update >"$logs/apt-update.log" 2>&1 ||
        { tail -n 20 "$logs/apt-update.log"; die "apt-get update failed"; }
    apt_ready=yes
}

# fetch_debian NAME VERSION DSC-SHA256: the source package's files into
# downloads/, unless they are there with the pinned .dsc.
fetch_debian() {
    local name=$1 version=$2 sum=$3
    local dsc=$downloads/${name}_${version#*:}.dsc
    if [ -f "$dsc" ] && [ "$(sha256_of "$dsc")" = "$sum" ]; then
        return 0
    fi
    apt_update
    local offered
    offered=$(apt-cache "${apt_opts[@]}" showsrc "$name" 2>/dev/null | grep '^Version:' || true)
    if ! grep -qx "Version: $version" <<<"$offered"; then
        echo "The archive no longer offers $name $version; it offers:" >&2
        echo "${offered:-(nothing)}" >&2
        die "update the pin of $name in $0 (and check the build)"
    fi
    (cd "$downloads" && apt-get "${apt_opts[@]}" source --download-only "$name=$version") \
        >>"$logs/apt-source.log" 2>&1 ||
        { tail -n 20 "$logs/apt-source.log"; die "apt-get source $name=$version failed"; }
    [ "$(sha256_of "$dsc")" = "$sum" ] || die "$dsc: sha256 differs from the pinned one"
}

fetch_enet() {
    local tarball=$downloads/$enet_tarball
    if [ ! -f "$tarball" ] || [ "$(sha256_of "$tarball")" != "$enet_sha256" ]; then
        apt_update
        (cd "$downloads" && apt-get "${apt_opts[@]}" source --download-only --tar-only \
            "enet=$enet_version") >>"$logs/apt-source.log" 2>&1 ||
            { tail -n 20 "$logs/apt-source.log"; die "apt-get source enet=$enet_version failed"; }
    fi
    [ "$(sha256_of "$tarball")" = "$enet_sha256" ] ||
        die "$tarball: sha256 differs from the pinned one"
}

check_installed() {
    local name=$1 version=$2 have
    have=$(dpkg-query -W -f='${Version}' "$name" 2>/dev/null) ||
        die "$name is not installed: install the packages of QUELLOR_WINDOWS_PACKAGES in tools/install-deps.sh"
    [ "$have" = "$version" ] || die "$name is $have, the recipe pins $version: update the pin"
    dpkg --verify "$name" || die "$name's installed files differ from the package"
}

# unpack_debian NAME VERSION: the patched tree in work/, its path on stdout.
unpack_debian() {
    local name=$1 version=$2
    local dir=$work/$name
    dpkg-source --require-strong-checksums -x "$downloads/${name}_${version#*:}.dsc" "$dir" \
        >>"$logs/unpack.log" 2>&1 ||
        { tail -n 20 "$logs/unpack.log"; die "dpkg-source -x $name failed"; }
    echo "$dir"
}

# unpack_tarball TARBALL: the tree in work/, its path on stdout.
unpack_tarball() {
    local tarball=$1 dir
    dir=$work/$(tar -tf "$tarball" | head -n 1 | cut -d/ -f1)
    tar -xf "$tarball" -C "$work"
    echo "$dir"
}

# Our patches for SOURCE are tools/windows-deps/patches/SOURCE-*.patch.
apply_our_patches() {
    local name=$1 dir=$2 patch
    for patch in "$patch_dir/$name"-*.patch; do
        [ -e "$patch" ] || continue
        patch -d "$dir" -p1 --forward --batch <"$patch" >>"$logs/unpack.log" 2>&1 ||
            die "$(basename "$patch") no longer applies to $name"
    done
}

# Debian's patches change some configure.ac and Makefile.am files; the
# release's generated files are kept and made newer, so make never re-runs
# the autotools (whose output would differ with the machine's versions).
settle_autotools() {
    local dir=$1
    find "$dir" -name aclocal.m4 -exec touch {} +
    find "$dir" \( -name configure -o -name Makefile.in -o -name config.h.in \) -exec touch {} +
}

# ---- Building ----------------------------------------------------------------
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
export PKG_CONFIG_PATH=
# Plain release flags; -static-libgcc keeps libgcc_s_seh-1.dll out of the DLLs.
build_env=(
    CC="$cc" CXX="$cxx"
    AR="$host-ar" RANLIB="$host-ranlib" STRIP="$host-strip"
    RC="$host-windres" WINDRES="$host-windres" OBJDUMP="$host-objdump" DLLTOOL="$host-dlltool"
    CFLAGS="-O2" CXXFLAGS="-O2"
    CPPFLAGS="-I$prefix/include"
    LDFLAGS="-L$prefix/lib -static-libgcc"
    # libtool refuses by default to link a static library into a DLL.
    lt_cv_deplibs_check_method=pass_all
)

configure_make() {
    local dir=$1
    shift
    (
        cd "$dir"
        env "${build_env[@]}" ./configure --host=$host --build="$(gcc -dumpmachine)" \
            --prefix="$prefix" "$@"
        make -j "$jobs"
        make install
    )
    # libtool's .la files make it rewrite later link lines in an order of its
    # own (libSDLmain.a ahead of -lmingw32, which then misses WinMain); the
    # pkg-config and CMake files say all a consumer needs.
    find "$prefix/lib" -name '*.la' -delete
}

cmake_build() {
    local dir=$1
    shift
    cmake -S "$dir" -B "$dir/_build" -DCMAKE_SYSTEM_NAME=Windows \
        -DCMAKE_SYSTEM_PROCESSOR=AMD64 \
        -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_RC_COMPILER=$host-windres \
        -DCMAKE_FIND_ROOT_PATH="$prefix" \
        -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER \
        -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF "$@"
    cmake --build "$dir/_build" -j "$jobs"
    cmake --install "$dir/_build"
}

# licence NAME FILE...: copies what a package must ship with NAME's code.
licence() {
    local name=$1
    shift
    mkdir -p "$prefix/share/licenses/$name"
    cp "$@" "$prefix/share/licenses/$name/"
}

build_zlib() {
    # Debian's mingw build, static (libz.a only: the linker then never picks
    # zlib1.dll's import library).
    cp /usr/$host/include/zlib.h /usr/$host/include/zconf.h "$prefix/include/"
    cp /usr/$host/lib/libz.a "$prefix/lib/"
    licence zlib /usr/share/doc/libz-mingw-w64-dev/copyright
}

build_libpng() {
    local dir
    dir=$(unpack_debian libpng1.6 1.6.39-2+deb12u5)
    settle_autotools "$dir"
    configure_make "$dir" --disable-shared --enable-static --disable-tests --disable-tools
    licence libpng "$dir/LICENSE"
}

build_libjpeg() {
    local dir
    dir=$(unpack_debian libjpeg-turbo 1:2.1.5-2)
    cmake_build "$dir" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
        -DWITH_SIMD=ON -DCMAKE_ASM_NASM_COMPILER=nasm
    licence libjpeg-turbo "$dir/LICENSE.md" "$dir/README.ijg"
}

build_libogg() {
    local dir
    dir=$(unpack_debian libogg 1.3.5-3)
    settle_autotools "$dir"
    configure_make "$dir" --disable-shared --enable-static
    licence libogg "$dir/COPYING"
}

build_libvorbis() {
    local dir
    dir=$(unpack_debian libvorbis 1.3.7-1)
    settle_autotools "$dir"
    configure_make "$dir" --disable-shared --enable-static --disable-docs --disable-examples \
        --disable-oggtest
    licence libvorbis "$dir/COPYING"
}

build_freetype() {
    local dir
    dir=$(unpack_debian freetype 2.12.1+dfsg-5+deb12u4)
    # The fonts are TrueType files: no compressed, PNG-coloured or WOFF2
    # fonts, so FreeType needs none of the libraries for them.
    configure_make "$dir" --disable-shared --enable-static --enable-freetype-config \
        --without-zlib --without-bzip2 --without-png --without-harfbuzz --without-brotli
    licence freetype "$dir/LICENSE.TXT" "$dir/docs/FTL.TXT"
}

build_sdl() {
    local dir
    dir=$(unpack_debian libsdl1.2 1.2.15+dfsg2-8)
    apply_our_patches sdl "$dir"
    settle_autotools "$dir"
    # The GDI (windib) video driver and waveout audio: DirectX is left out.
    # No stdio redirect: a program's output stays where its caller put it.
    configure_make "$dir" --enable-shared --disable-static --disable-directx \
        --disable-stdio-redirect --disable-rpath
    licence SDL "$dir/COPYING"
}

build_sdl_image() {
    local dir
    dir=$(unpack_tarball "$third_party/SDL_image-1.2.12.tar.xz")
    settle_autotools "$dir"
    # Linked, not loaded by name at run time (the -shared options).
    configure_make "$dir" --enable-shared --disable-static --with-sdl-prefix="$prefix" \
        --disable-sdltest --enable-bmp --enable-png --enable-jpg \
        --disable-png-shared --disable-jpg-shared \
        --disable-gif --disable-lbm --disable-pcx --disable-pnm --disable-tga --disable-tif \
        --disable-xcf --disable-xpm --disable-xv --disable-webp
    licence SDL_image "$dir/COPYING"
}

build_sdl_mixer() {
    local dir
    dir=$(unpack_debian sdl-mixer1.2 1.2.12-17)
    settle_autotools "$dir"
    # Its check for libvorbisfile assumes shared libraries, which bring
    # libvorbis and libogg along; static ones need them named.
    configure_make "$dir" --enable-shared --disable-static --with-sdl-prefix="$prefix" \
        LIBS="-lvorbis -logg" \
        --disable-sdltest --enable-music-wave --enable-music-ogg --disable-music-ogg-shared \
        --disable-music-mod --disable-music-midi --disable-music-mp3 --disable-music-flac \
        --disable-music-cmd
    licence SDL_mixer "$dir/COPYING"
}

build_sdl_ttf() {
    local dir
    dir=$(unpack_tarball "$third_party/SDL_ttf-2.0.11.tar.xz")
    settle_autotools "$dir"
    configure_make "$dir" --enable-shared --disable-static --with-sdl-prefix="$prefix" \
        --with-freetype-prefix="$prefix" --disable-sdltest --without-x
    licence SDL_ttf "$dir/COPYING"
}

build_enet() {
    local dir src
    dir=$(unpack_tarball "$downloads/$enet_tarball")
    # Seven C files: compiled here rather than through its build system,
    # which installs nothing on Windows.
    for src in callbacks compress host list packet peer protocol win32; do
        "$cc" -O2 -I"$dir/include" -c "$dir/$src.c" -o "$dir/$src.o"
    done
    $host-ar rcs "$prefix/lib/libenet.a" "$dir"/*.o
    cp -r "$dir/include/enet" "$prefix/include/"
    cat >"$prefix/lib/pkgconfig/libenet.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libenet
Description: Low-latency UDP networking library supporting optional reliability
Version: 1.3.18
Cflags: -I\${includedir}
Libs: -L\${libdir} -lenet -lws2_32 -lwinmm
EOF
    licence ENet "$dir/LICENSE"
}

build_googletest() {
    cp -r /usr/src/googletest "$work/googletest"
    cmake_build "$work/googletest" -Dgtest_disable_pthreads=ON -DBUILD_GMOCK=ON
    licence GoogleTest /usr/share/doc/googletest/copyright
}

build_benchmark() {
    local dir
    dir=$(unpack_debian benchmark 1.7.1-1)
    # Debian names the version this way; the build reads no git tags.
    cmake_build "$dir" -DGIT_VERSION=1.7.1 -DBENCHMARK_ENABLE_TESTING=OFF \
        -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_LTO=OFF
    licence benchmark "$dir/LICENSE"
}

minutes() {
    local s=$1
    printf '%dm%02ds\n' $((s / 60)) $((s % 60))
}

# step NAME VERSION FUNCTION: runs a build into its log, one line on success,
# the log's tail on failure.
step() {
    local name=$1 version=$2 fn=$3 start log
    start=$SECONDS
    log=$logs/$name.log
    printf '  %-16s %-16s ' "$name" "$version"
    # Not under "if": there bash would ignore set -e inside the build.
    set +e
    (
        set -e
        "$fn"
    ) >"$log" 2>&1
    local status=$?
    set -e
    if [ $status -ne 0 ]; then
        echo "FAILED"
        tail -n 40 "$log"
        die "$name failed; the whole log: $log"
    fi
    minutes $((SECONDS - start))
}

total_start=$SECONDS
echo "Windows dependencies: building into $prefix (logs in $logs)"
# shellcheck disable=SC2086 # name and version
check_installed $zlib_package
# shellcheck disable=SC2086
check_installed $googletest_package
for pin in "${third_party_tarballs[@]}"; do
    read -r file sum <<<"$pin"
    [ -f "$third_party/$file" ] || die "$third_party/$file is missing"
    [ "$(sha256_of "$third_party/$file")" = "$sum" ] ||
        die "$third_party/$file: sha256 differs from the pinned one"
done
start=$SECONDS
printf '  %-16s %-16s ' sources "(apt-get source)"
for pin in "${debian_sources[@]}"; do
    # shellcheck disable=SC2086 # name, version, sum
    fetch_debian $pin
done
fetch_enet
minutes $((SECONDS - start))
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"

step zlib 1.2.13 build_zlib
step libpng 1.6.39 build_libpng
step libjpeg-turbo 2.1.5 build_libjpeg
step libogg 1.3.5 build_libogg
step libvorbis 1.3.7 build_libvorbis
step freetype 2.12.1 build_freetype
step SDL 1.2.15 build_sdl
step SDL_image 1.2.12 build_sdl_image
step SDL_mixer 1.2.12 build_sdl_mixer
step SDL_ttf 2.0.11 build_sdl_ttf
step ENet 1.3.18 build_enet
step GoogleTest 1.12.1 build_googletest
step benchmark 1.7.1 build_benchmark

# bin/ keeps the DLLs (and the -config scripts): the libraries' example
# programs are not part of the result.
rm -f "$prefix"/bin/*.exe
$host-strip --strip-unneeded "$prefix"/bin/*.dll
rm -rf "$work"
{
    echo "recipe $key"
    echo "built $(date -u +%Y-%m-%dT%H:%M:%SZ) in $((SECONDS - total_start)) s"
} >"$stamp"
echo "Windows dependencies: built in $(minutes $((SECONDS - total_start)))"
