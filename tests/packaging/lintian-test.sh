#!/usr/bin/env bash
# Lintian on the Debian package: no errors allowed; warnings are shown.
# Usage: lintian-test.sh PACKAGE.deb
set -euo pipefail
deb=$1
here=$(dirname "$0")
# --info shows each tag's explanation, so a failure says what to fix.
"$here/run-tool.sh" lintian lintian --fail-on error --display-level '>=warning' --info "$deb"
