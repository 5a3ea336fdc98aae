#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quellor
# need, and only those that are missing. Sourced by run.sh and test.sh.
#
# The one list of packages; keep it sorted.
QUELLOR_PACKAGES=(
    appstream
    chromium
    clang
    cmake
    desktop-file-utils
    doxygen
    dpkg-dev
    emscripten
    fonts-dejavu-core
    g++
    googletest
    iproute2
    libbenchmark-dev
    libclang-rt-14-dev
    libenet-dev
    libgtest-dev
    libsdl-image1.2-dev
    libsdl-mixer1.2-dev
    libsdl-ttf2.0-dev
    libsdl1.2-compat
    libsdl1.2-dev
    libwebsockets-dev
    libx11-dev
    lintian
    man-db
    nftables
    node-acorn
    pkg-config
    python3-websocket
    systemd
    valgrind
    x11-utils
    xdotool
    xvfb
)

# What the Windows cross-build adds (tools/windows-deps.sh installs them on
# first use): the mingw-w64 compilers, the tools its libraries build with,
# Wine to run the programs, NSIS for the installer and icoutils for its icon.
QUELLOR_WINDOWS_PACKAGES=(
    dpkg-dev
    g++-mingw-w64-x86-64-posix
    icoutils
    libz-mingw-w64-dev
    make
    nasm
    nsis
    wine
    wine64
)

# quellor_install_deps [windows]: the packages of the normal builds, or with
# "windows" those of the Windows cross-build.
quellor_install_deps() {
    local wanted=("${QUELLOR_PACKAGES[@]}")
    if [ "${1:-}" = windows ]; then
        wanted=("${QUELLOR_WINDOWS_PACKAGES[@]}")
    fi
    local missing=()
    local pkg
    for pkg in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing missing packages: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
