#!/usr/bin/env bash
# Starts or stops the environment that the integration tests run against:
#   test-env.sh start BUILD_DIR   writes BUILD_DIR/test-env/env (KEY=VALUE lines)
#   test-env.sh stop BUILD_DIR
# An environment whose starter goes away without stopping it (ctest
# interrupted or killed) is stopped by a watchdog; a later start first stops
# whatever an earlier run of the same build folder left behind.
set -euo pipefail
action=$1
build=$(cd "$2" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
state=$build/test-env
source "$root/scripts/lib/lighttpd.sh"
source "$root/scripts/lib/apache.sh"
source "$root/scripts/lib/sign-in.sh"
source "$root/packaging/share/firebird.sh"
as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}
env_value() { sed -n "s/^$1=//p" "$state/env" 2>/dev/null | head -n 1; }

# Stops the environment when process $1 (the one that started it) is gone.
start_watchdog() {
  local owner=$1
  setsid bash -c '
    while kill -0 "$1" 2>/dev/null; do sleep 2; done
    exec "$2" stop "$3"' watchdog "$owner" "$0" "$build" \
    </dev/null >>"$state/watchdog.log" 2>&1 &
  echo $! > "$state/watchdog.pid"
}

stop_watchdog() {
  local pid
  pid=$(cat "$state/watchdog.pid" 2>/dev/null || true)
  rm -f "$state/watchdog.pid"
  # The watchdog itself runs this stop once its owner is gone: leave it be.
  [[ -n "$pid" && "$pid" != "$PPID" && "$pid" != "$$" ]] && kill "$pid" 2>/dev/null || true
}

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
    start_watchdog "$PPID"
    as_root "$root/scripts/firebird-server.sh" start "$state" "$PPID" >> "$env_file"
    start_lighttpd "$state/lighttpd" "$build/server/glossixServer" \
      "GLOSSIX_SETTINGS=$state/glossix.conf"
    # Canned-answer CGI programs of the client's tests, next to the server.
    ln -sf "$root"/tests/client/proxy/canned/*.cgi "$state/lighttpd/cgi-bin/"
    echo "GLOSSIX_TEST_PORT=$LIGHTTPD_PORT" >> "$env_file"
    echo "GLOSSIX_TEST_URL=http://127.0.0.1:$LIGHTTPD_PORT/cgi-bin/glossixServer.cgi" >> "$env_file"

    # The same database and log through lighttpd's FastCGI: two workers that
    # keep their connections.
    start_lighttpd_fastcgi "$state/lighttpd-fastcgi" "$build/server/glossixServer" 2 \
      "GLOSSIX_SETTINGS=$state/glossix.conf" "GLOSSIX_CONNECTION_MODE=PersistentConnection"
    echo "GLOSSIX_TEST_FASTCGI_URL=http://127.0.0.1:$LIGHTTPD_PORT/cgi-bin/glossixServer.cgi" >> "$env_file"

    # The same service behind a sign-in (the user and a password made now), over
    # http and over https with certificates of a test authority made now.
    auth_user=ann
    auth_password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 16)
    auth_realm="Glossix team"
    mkdir -p "$state/lighttpd-auth"
    make_test_authority "$state/lighttpd-auth/tls"
    make_password_files "$state/lighttpd-auth" "$auth_user" "$auth_password" "$auth_realm"
    start_lighttpd_auth "$state/lighttpd-auth" "$build/server/glossixServer" \
      "GLOSSIX_SETTINGS=$state/glossix.conf"
    {
      echo "GLOSSIX_TEST_AUTH_USER=$auth_user"
      echo "GLOSSIX_TEST_AUTH_PASSWORD=$auth_password"
      echo "GLOSSIX_TEST_AUTH_REALM=$auth_realm"
      echo "GLOSSIX_TEST_CA_FILE=$state/lighttpd-auth/tls/ca.pem"
      echo "GLOSSIX_TEST_BASIC_URL=http://127.0.0.1:$LIGHTTPD_PORT/cgi-bin/glossixServer.cgi"
      echo "GLOSSIX_TEST_HTTPS_URL=https://127.0.0.1:$((LIGHTTPD_PORT + 1))/cgi-bin/glossixServer.cgi"
      echo "GLOSSIX_TEST_HTTPS_OTHER_HOST_URL=https://127.0.0.1:$((LIGHTTPD_PORT + 2))/cgi-bin/glossixServer.cgi"
      echo "GLOSSIX_TEST_HTTPS_EXPIRED_URL=https://127.0.0.1:$((LIGHTTPD_PORT + 3))/cgi-bin/glossixServer.cgi"
    } >> "$env_file"

    # The service with settings that name its editor (ann; rita only reads),
    # under lighttpd as CGI and FastCGI, each open and behind the sign-in.
    reader_user=rita
    reader_password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 16)
    write_settings "$state/glossix-editors.conf" "$fb/glossix.fdb" SYSDBA "" "$state/cgi-editors.log" "$fb"
    echo "Editors=$auth_user" >> "$state/glossix-editors.conf"
    mkdir -p "$state/lighttpd-editors"
    make_password_files "$state/lighttpd-editors" "$auth_user" "$auth_password" "$auth_realm"
    add_password_user "$state/lighttpd-editors" "$reader_user" "$reader_password"
    start_lighttpd_editors "$state/lighttpd-editors" "$build/server/glossixServer" \
      "GLOSSIX_SETTINGS=$state/glossix-editors.conf" "GLOSSIX_CONNECTION_MODE=PersistentConnection"
    {
      echo "GLOSSIX_TEST_READER_USER=$reader_user"
      echo "GLOSSIX_TEST_READER_PASSWORD=$reader_password"
      echo "GLOSSIX_TEST_EDITORS_LOG=$state/cgi-editors.log"
      echo "GLOSSIX_TEST_EDITORS_CGI_URL=http://127.0.0.1:$LIGHTTPD_PORT/cgi-bin/glossixServer.cgi"
      echo "GLOSSIX_TEST_EDITORS_CGI_SIGNED_URL=http://127.0.0.1:$LIGHTTPD_PORT/signed/glossixServer.cgi"
      echo "GLOSSIX_TEST_EDITORS_FASTCGI_URL=http://127.0.0.1:$LIGHTTPD_PORT/fcgi/glossixServer.cgi"
      echo "GLOSSIX_TEST_EDITORS_FASTCGI_SIGNED_URL=http://127.0.0.1:$LIGHTTPD_PORT/fcgi-signed/glossixServer.cgi"
    } >> "$env_file"

    # A Firebird server of this environment's own, which a test may restart,
    # with its database served through FastCGI with persistent connections.
    instance=$state/firebird-instance
    "$root/scripts/firebird-instance.sh" start "$instance" > "$state/firebird-instance.env"
    "$root/scripts/firebird-instance.sh" dictionary "$instance" >> "$state/firebird-instance.env"
    instance_password=$(sed -n 's/^FIREBIRD_INSTANCE_PASSWORD=//p' "$state/firebird-instance.env")
    instance_db=$(sed -n 's/^FIREBIRD_INSTANCE_DATABASE=//p' "$state/firebird-instance.env")
    write_settings "$state/glossix-instance.conf" "$instance_db" SYSDBA "$instance_password" \
      "$state/cgi-instance.log" "$fb"
    start_lighttpd_fastcgi "$state/lighttpd-instance" "$build/server/glossixServer" 2 \
      "GLOSSIX_SETTINGS=$state/glossix-instance.conf" "GLOSSIX_CONNECTION_MODE=PersistentConnection"
    {
      echo "GLOSSIX_TEST_INSTANCE_DIR=$instance"
      echo "GLOSSIX_TEST_INSTANCE_SETTINGS=$state/glossix-instance.conf"
      echo "GLOSSIX_TEST_INSTANCE_LOG=$state/cgi-instance.log"
      echo "GLOSSIX_TEST_INSTANCE_URL=http://127.0.0.1:$LIGHTTPD_PORT/cgi-bin/glossixServer.cgi"
    } >> "$env_file"

    # Apache httpd with its own embedded database, in a folder that its user
    # (www-data when this runs as root) can reach whatever the build path.
    apache=$(mktemp -d /tmp/glossix-apache.XXXXXX)
    chmod 755 "$apache"
    echo "GLOSSIX_TEST_APACHE_DIR=$apache" >> "$env_file"
    make_firebird_root "$apache/firebird"
    create_dictionary_database "$apache/firebird" "$apache/firebird/glossix.fdb"
    use_async_writes "$apache/firebird" "$apache/firebird/glossix.fdb"
    write_settings "$apache/glossix-settings.conf" "$apache/firebird/glossix.fdb" SYSDBA "" \
      "$apache/cgi.log" "$apache/firebird"
    make_password_files "$apache" "$auth_user" "$auth_password" "$auth_realm"
    # Settings that name the editor, written before the first start hands the
    # folder to Apache's user.
    write_settings "$apache/glossix-editors.conf" "$apache/firebird/glossix.fdb" SYSDBA "" \
      "$apache/cgi-editors.log" "$apache/firebird"
    echo "Editors=$auth_user" >> "$apache/glossix-editors.conf"
    for dir in "$apache/editors" "$apache/editors-fcgid"; do
      mkdir -p "$dir"
      make_password_files "$dir" "$auth_user" "$auth_password" "$auth_realm"
      add_password_user "$dir" "$reader_user" "$reader_password"
    done
    start_apache "$apache" "$build/server/glossixServer" "$apache/glossix-settings.conf"
    echo "GLOSSIX_TEST_APACHE_URL=http://127.0.0.1:$APACHE_PORT/cgi-bin/glossixServer.cgi" >> "$env_file"
    echo "GLOSSIX_TEST_APACHE_BASIC_URL=http://127.0.0.1:$APACHE_PORT/basic/glossixServer.cgi" >> "$env_file"
    echo "GLOSSIX_TEST_APACHE_DIGEST_URL=http://127.0.0.1:$APACHE_PORT/digest/glossixServer.cgi" >> "$env_file"
    echo "GLOSSIX_TEST_APACHE_LOG=$apache/cgi.log" >> "$env_file"
    # A second Apache on the same database with mod_fcgid (glossix-server-fcgid.conf).
    start_apache "$apache/fcgid" "$build/server/glossixServer" "$apache/glossix-settings.conf" glossix-server-fcgid.conf
    echo "GLOSSIX_TEST_APACHE_FCGID_URL=http://127.0.0.1:$APACHE_PORT/cgi-bin/glossixServer.cgi" >> "$env_file"
    # Two more on the same database with the editors' settings: /cgi-bin/ open, /basic/ signed in.
    start_apache "$apache/editors" "$build/server/glossixServer" "$apache/glossix-editors.conf"
    {
      echo "GLOSSIX_TEST_EDITORS_APACHE_LOG=$apache/cgi-editors.log"
      echo "GLOSSIX_TEST_EDITORS_APACHE_URL=http://127.0.0.1:$APACHE_PORT/cgi-bin/glossixServer.cgi"
      echo "GLOSSIX_TEST_EDITORS_APACHE_SIGNED_URL=http://127.0.0.1:$APACHE_PORT/basic/glossixServer.cgi"
    } >> "$env_file"
    start_apache "$apache/editors-fcgid" "$build/server/glossixServer" "$apache/glossix-editors.conf" \
      glossix-server-fcgid.conf
    {
      echo "GLOSSIX_TEST_EDITORS_FCGID_URL=http://127.0.0.1:$APACHE_PORT/cgi-bin/glossixServer.cgi"
      echo "GLOSSIX_TEST_EDITORS_FCGID_SIGNED_URL=http://127.0.0.1:$APACHE_PORT/basic/glossixServer.cgi"
    } >> "$env_file"
    ;;
  stop)
    stop_watchdog
    stop_lighttpd "$state/lighttpd"
    stop_lighttpd "$state/lighttpd-fastcgi"
    stop_lighttpd "$state/lighttpd-instance"
    stop_lighttpd "$state/lighttpd-auth"
    stop_lighttpd "$state/lighttpd-editors"
    "$root/scripts/firebird-instance.sh" stop "$state/firebird-instance" || true
    apache=$(env_value GLOSSIX_TEST_APACHE_DIR)
    if [[ -n "$apache" && -d "$apache" ]]; then
      stop_apache "$apache/editors-fcgid"
      stop_apache "$apache/editors"
      stop_apache "$apache/fcgid"
      stop_apache "$apache"
      rm -rf "$apache"
    fi
    as_root "$root/scripts/firebird-server.sh" stop "$state" || true
    ;;
esac
