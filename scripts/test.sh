#!/usr/bin/env bash
# The test command: installs what is missing, builds, and runs every test.
# The tests start their own environment (database, Firebird server, lighttpd
# on 127.0.0.1) through the CTest fixture and stop it at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --test
"$root/scripts/build.sh"
cd "${GLOSSIX_BUILD_DIR:-$root/build}"
ctest --output-on-failure -j 2 --timeout 600
