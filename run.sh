#!/usr/bin/env bash
# Builds Quellor and starts it, with data/ as its working directory.
set -euo pipefail
cd "$(dirname "$0")"
source tools/install-deps.sh
quellor_install_deps

cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target quellor

cd data
exec ../build/bin/quellor
