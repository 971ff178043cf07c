#!/usr/bin/env bash
# A private Firebird server of its own, for a test or a benchmark that must
# stop and restart its server, or change the server's settings, without
# touching the shared server on 127.0.0.1:3050 that other environments use.
# Everything lives in DIR: configuration root, lock folder, security
# database with a random SYSDBA password, the server's log and pid file.
# It listens on 127.0.0.1 only and runs as the user who starts it.
#   firebird-instance.sh start DIR        picks a free port; prints KEY=VALUE lines
#   firebird-instance.sh restart DIR      stops and starts it again on the same port
#   firebird-instance.sh stop DIR
#   firebird-instance.sh dictionary DIR   makes DIR/db/glossix.fdb on the running
#                                         server (schema, sample data, forced writes
#                                         off as for test databases); prints
#                                         FIREBIRD_INSTANCE_DATABASE=its remote name
# Extra firebird.conf lines for the server (for instance "WireCrypt = Disabled")
# may be put in DIR/extra.conf before "start".
set -euo pipefail
action=$1
dir=$(mkdir -p "$2" && cd "$2" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/packaging/share/firebird.sh"
source "$root/scripts/lib/process.sh"
security_sql=/usr/share/firebird/3.0/security.sql
server_bin=/usr/sbin/firebird

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# The server's own root: port, address, security database, extra lines.
write_config() {
  local port=$1 home
  home=$(firebird_home)
  mkdir -p "$dir/root" "$dir/lock" "$dir/db"
  ln -sfn "$home/intl" "$dir/root/intl"
  ln -sfn "$home/plugins.conf" "$dir/root/plugins.conf"
  {
    echo "ServerMode = Super"
    echo "RemoteServicePort = $port"
    echo "RemoteBindAddress = 127.0.0.1"
    echo "SecurityDatabase = $dir/security.fdb"
    [[ -f "$dir/extra.conf" ]] && cat "$dir/extra.conf"
  } > "$dir/root/firebird.conf"
  echo "security.db = $dir/security.fdb" > "$dir/root/databases.conf"
  echo "$port" > "$dir/port"
}

make_security_database() {
  [[ -f "$dir/security.fdb" ]] && return 0
  [[ -f "$security_sql" ]] || { echo "$security_sql is missing; install firebird3.0-server" >&2; return 1; }
  (umask 077; head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20 > "$dir/sysdba-password")
  printf "create database '%s';\ninput %s;\ncreate user SYSDBA password '%s' using plugin Srp;\ncommit;\n" \
    "$dir/security.fdb" "$security_sql" "$(cat "$dir/sysdba-password")" |
    FIREBIRD="$dir/root" FIREBIRD_LOCK="$dir/lock" isql-fb -q -bail -user SYSDBA >/dev/null
}

launch() {
  local port=$1 i
  [[ -x "$server_bin" ]] || { echo "firebird3.0-server is not installed; run scripts/install-deps.sh --test" >&2; return 1; }
  start_detached "$dir/server.pid" "$dir/server.log" \
    env FIREBIRD="$dir/root" FIREBIRD_LOCK="$dir/lock" "$server_bin"
  for i in $(seq 1 100); do
    listening "$port" && return 0
    kill -0 "$(cat "$dir/server.pid")" 2>/dev/null || break
    sleep 0.1
  done
  echo "the private Firebird server did not start on port $port; see $dir/server.log" >&2
  return 1
}

halt() {
  stop_pid_file --wait 100 --kill "$dir/server.pid" firebird
}

case "$action" in
  start)
    mkdir -p "$dir"
    halt
    port=""
    for attempt in $(seq 1 40); do
      candidate=$(( 20000 + (RANDOM % 20000) ))
      listening "$candidate" && continue
      write_config "$candidate"
      make_security_database
      if launch "$candidate"; then port=$candidate; break; fi
      halt
    done
    [[ -n "$port" ]] || { echo "no free port for the private Firebird server" >&2; exit 1; }
    echo "FIREBIRD_INSTANCE_PORT=$port"
    echo "FIREBIRD_INSTANCE_PASSWORD=$(cat "$dir/sysdba-password")"
    ;;
  restart)
    port=$(cat "$dir/port")
    halt
    # The port may linger for a moment after the old server is gone.
    for i in $(seq 1 50); do
      listening "$port" || break
      sleep 0.1
    done
    write_config "$port"
    launch "$port"
    ;;
  stop)
    halt
    ;;
  dictionary)
    password=$(cat "$dir/sysdba-password")
    database="localhost/$(cat "$dir/port"):$dir/db/glossix.fdb"
    {
      echo "create database $(sql_literal "$database") user 'SYSDBA' password $(sql_literal "$password")" \
        "page_size 8192 default character set UTF8;"
      cat "$firebird_script_dir/schema.sql" "$firebird_script_dir/sample-data.sql"
    } | env -u FIREBIRD -u FIREBIRD_LOCK isql-fb -q -ch UTF8 -bail >/dev/null
    env -u FIREBIRD -u FIREBIRD_LOCK gfix -write async -user SYSDBA -password "$password" "$database"
    echo "FIREBIRD_INSTANCE_DATABASE=$database"
    ;;
  *)
    echo "usage: $0 start|restart|stop|dictionary DIR" >&2
    exit 2
    ;;
esac
