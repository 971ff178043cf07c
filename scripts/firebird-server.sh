#!/usr/bin/env bash
# The Firebird server on 127.0.0.1:3050 that the server-mode tests use. One
# server is shared by every test environment on this machine: "start" starts
# it when it is not running and registers the environment, "stop" removes the
# registration and stops the server when no environment is left. Each
# environment gets its own database file, owned by the server's user.
# Needs root (the server runs as the firebird user).
#   firebird-server.sh start ENV_DIR [OWNER_PID]   prints KEY=VALUE lines for the env file
#   firebird-server.sh stop ENV_DIR
# A registration whose folder is gone, or whose owner process has ended,
# no longer counts (an interrupted run leaves one behind).
set -euo pipefail
action=$1
env_dir=$2
owner_pid=${3:-}
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/process.sh"
shared=/tmp/glossix-firebird-server
security_db=/var/lib/firebird/3.0/system/security3.fdb

# A server that answers on the port counts as running, also one started
# elsewhere (it must then know the password in $shared/sysdba-password).
server_running() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }

start_server() {
  [[ -x /usr/sbin/fbguard ]] || {
    echo "firebird3.0-server is not installed; run scripts/install-deps.sh --test" >&2
    return 1
  }
  # The SYSDBA password is set in the security database while no server runs.
  printf "alter user SYSDBA password '%s';\ncommit;\n" "$(cat "$shared/sysdba-password")" |
    env -u FIREBIRD -u FIREBIRD_LOCK isql-fb -q -bail -user SYSDBA "$security_db"
  mkdir -p /tmp/firebird
  chown -R firebird:firebird /tmp/firebird /var/lib/firebird/3.0/system
  start_detached "$shared/fbguard.pid" "$shared/fbguard.log" \
    setpriv --reuid=firebird --regid=firebird --init-groups /usr/sbin/fbguard -forever {lock}>&-
  local i
  for i in $(seq 1 100); do
    server_running && return 0
    sleep 0.1
  done
  echo "the Firebird server did not start; see $shared/fbguard.log" >&2
  return 1
}

# Stopped once the guard has ended and the port is free.
stop_server() {
  stop_pid_file --wait 100 --while server_running "$shared/fbguard.pid" fbguard ||
    echo "the Firebird server (pid $STOPPED_PID) did not stop" >&2
}

# Registrations are "ENV_DIR<TAB>OWNER_PID" lines (the pid may be empty).
prune_users() {
  local dir pid
  touch "$shared/users"
  while IFS=$'\t' read -r dir pid; do
    [[ -n "$dir" && -d "$dir" ]] || continue
    [[ -z "$pid" ]] || kill -0 "$pid" 2>/dev/null || continue
    printf '%s\t%s\n' "$dir" "$pid"
  done < "$shared/users" | sort -u > "$shared/users.new"
  mv "$shared/users.new" "$shared/users"
}

mkdir -p "$shared/db"
chmod 755 "$shared"
chown firebird:firebird "$shared/db"
exec {lock}>"$shared/lock"
flock "$lock"

database=$shared/db/$(printf '%s' "$env_dir" | md5sum | cut -c1-16).fdb
case "$action" in
  start)
    if [[ ! -s "$shared/sysdba-password" ]]; then
      (umask 077; head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20 > "$shared/sysdba-password")
    fi
    password=$(cat "$shared/sysdba-password")
    server_running || start_server
    rm -f "$database"
    {
      printf "create database 'localhost:%s' user 'SYSDBA' password '%s' default character set UTF8;\n" \
        "$database" "$password"
      cat "$root/packaging/share/schema.sql" "$root/packaging/share/sample-data.sql"
    } | env -u FIREBIRD -u FIREBIRD_LOCK isql-fb -q -ch UTF8 -bail >/dev/null
    prune_users
    awk -F'\t' -v dir="$env_dir" '$1 != dir' "$shared/users" > "$shared/users.new"
    mv "$shared/users.new" "$shared/users"
    printf '%s\t%s\n' "$env_dir" "$owner_pid" >> "$shared/users"
    echo "GLOSSIX_TEST_SERVER_DATABASE=localhost:$database"
    echo "GLOSSIX_TEST_SYSDBA_PASSWORD=$password"
    ;;
  stop)
    rm -f "$database"
    prune_users
    awk -F'\t' -v dir="$env_dir" '$1 != dir' "$shared/users" > "$shared/users.new"
    mv "$shared/users.new" "$shared/users"
    [[ -s "$shared/users" ]] || stop_server
    ;;
esac
