#!/usr/bin/env bash
# Starts or stops the environment that the tests run against:
#   test-env.sh start BUILD_DIR   writes BUILD_DIR/test-env/env (KEY=VALUE lines)
#   test-env.sh stop BUILD_DIR
set -euo pipefail
action=$1
build=$(cd "$2" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
state=$build/test-env
source "$root/scripts/lighttpd.sh"

case "$action" in
  start)
    "$0" stop "$build" || true
    rm -rf "$state"
    mkdir -p "$state"
    env_file=$state/env
    : > "$env_file"
    start_lighttpd "$state/lighttpd" "$build/server/glossixServer" \
      "GLOSSIX_SETTINGS=$state/glossix.conf"
    # Canned-answer CGI programs of the client's tests, next to the server.
    ln -sf "$root"/tests/client/canned/*.cgi "$state/lighttpd/cgi-bin/"
    echo "GLOSSIX_TEST_PORT=$LIGHTTPD_PORT" >> "$env_file"
    echo "GLOSSIX_TEST_URL=http://127.0.0.1:$LIGHTTPD_PORT/cgi-bin/glossixServer.cgi" >> "$env_file"
    ;;
  stop)
    stop_lighttpd "$state/lighttpd"
    ;;
esac
