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
source "$root/scripts/firebird.sh"
SUDO=""
[[ $(id -u) -ne 0 ]] && SUDO="sudo"

case "$action" in
  start)
    "$0" stop "$build" || true
    rm -rf "$state"
    mkdir -p "$state"
    env_file=$state/env
    (umask 077; : > "$env_file")
    # Embedded databases (Classic root, one lock folder), the settings file
    # that the server reads, and this environment's file on the shared server.
    fb=$state/firebird
    make_firebird_root "$fb"
    create_dictionary_database "$fb" "$fb/glossix.fdb"
    create_dictionary_database "$fb" "$fb/empty.fdb" schema-only
    use_async_writes "$fb" "$fb/glossix.fdb"
    write_settings "$state/glossix.conf" "$fb/glossix.fdb" SYSDBA "" "$state/cgi.log" "$fb"
    {
      echo "GLOSSIX_TEST_SETTINGS=$state/glossix.conf"
      echo "GLOSSIX_TEST_DATABASE=$fb/glossix.fdb"
      echo "GLOSSIX_TEST_EMPTY_DATABASE=$fb/empty.fdb"
      echo "GLOSSIX_TEST_FIREBIRD_ROOT=$fb/root"
      echo "GLOSSIX_TEST_FIREBIRD_LOCK=$fb/lock"
      echo "GLOSSIX_TEST_LOG=$state/cgi.log"
    } >> "$env_file"
    $SUDO "$root/scripts/firebird-server.sh" start "$state" >> "$env_file"
    start_lighttpd "$state/lighttpd" "$build/server/glossixServer" \
      "GLOSSIX_SETTINGS=$state/glossix.conf"
    # Canned-answer CGI programs of the client's tests, next to the server.
    ln -sf "$root"/tests/client/canned/*.cgi "$state/lighttpd/cgi-bin/"
    echo "GLOSSIX_TEST_PORT=$LIGHTTPD_PORT" >> "$env_file"
    echo "GLOSSIX_TEST_URL=http://127.0.0.1:$LIGHTTPD_PORT/cgi-bin/glossixServer.cgi" >> "$env_file"
    ;;
  stop)
    stop_lighttpd "$state/lighttpd"
    $SUDO "$root/scripts/firebird-server.sh" stop "$state" || true
    ;;
esac
