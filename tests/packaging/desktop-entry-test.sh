#!/usr/bin/env bash
# desktop-file-validate on the desktop entry. It exits 0 on problems it calls
# "error (will be fatal in the future)", so any message at all fails the test.
# Usage: desktop-entry-test.sh FILE.desktop
set -euo pipefail
here=$(dirname "$0")
status=0
messages=$("$here/run-tool.sh" desktop-file-utils desktop-file-validate "$1" 2>&1) || status=$?
if [ "$status" -ne 0 ] || [ -n "$messages" ]; then
    printf '%s\n' "$messages" >&2
    exit 1
fi
echo "desktop entry: valid, no messages"
