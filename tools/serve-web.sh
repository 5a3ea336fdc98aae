#!/usr/bin/env bash
# Builds the browser version if needed and serves it on 127.0.0.1 for a quick
# look: open the address it prints. Ctrl+C stops the server.
#
# Usage: tools/serve-web.sh [PORT]     (8000 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8000}
source tools/install-deps.sh
quellor_install_deps

cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)"

echo "Quellor in a browser: http://127.0.0.1:$port/"
exec /usr/bin/python3 -m http.server --bind 127.0.0.1 --directory build-web/site "$port"
