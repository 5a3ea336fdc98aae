#!/usr/bin/env bash
# Runs a checking tool, or fails saying which Debian package brings it.
# Usage: run-tool.sh DEBIAN-PACKAGE COMMAND [ARG...]
set -euo pipefail
package=$1
shift
if ! command -v "$1" >/dev/null; then
    echo "FAIL: $1 is missing; install the Debian package $package (tools/install-deps.sh)" >&2
    exit 1
fi
exec "$@"
