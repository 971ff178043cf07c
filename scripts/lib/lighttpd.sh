#!/usr/bin/env bash
# Functions that start and stop a lighttpd serving glossixServer. Source it.
#   start_lighttpd STATE_DIR SERVER_BINARY [NAME=VALUE ...]
#     generates STATE_DIR/lighttpd.conf from lighttpd.conf.in, links the binary
#     as STATE_DIR/cgi-bin/glossixServer.cgi, starts lighttpd on a free port of
#     127.0.0.1 with the NAME=VALUE pairs in the program's environment, and
#     sets LIGHTTPD_PORT. The port in LIGHTTPD_PREFERRED_PORT, when set, is
#     tried first.
#   start_lighttpd_fastcgi STATE_DIR SERVER_BINARY WORKERS [NAME=VALUE ...]
#     the same with glossixServer as a FastCGI responder (lighttpd-fastcgi.conf.in):
#     lighttpd starts WORKERS worker processes with the NAME=VALUE pairs in
#     their environment.
#   start_lighttpd_auth STATE_DIR SERVER_BINARY [NAME=VALUE ...]
#     the CGI program behind lighttpd's Basic sign-in, over http on
#     LIGHTTPD_PORT and over https on the next three ports
#     (lighttpd-auth.conf.in); STATE_DIR holds users.htpasswd and tls/ already.
#   start_lighttpd_editors STATE_DIR SERVER_BINARY [NAME=VALUE ...]
#     the program as CGI and as FastCGI, each open and behind the Basic
#     sign-in (lighttpd-editors.conf.in); STATE_DIR holds users.htpasswd already.
#   stop_lighttpd STATE_DIR
#     stops lighttpd; with it go the FastCGI workers it started.
lighttpd_script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$lighttpd_script_dir/process.sh"

start_lighttpd() {
  local state=$1 binary=$2
  shift 2
  launch_lighttpd "$state" "$binary" "$lighttpd_script_dir/lighttpd.conf.in" "" "$@"
}

start_lighttpd_fastcgi() {
  local state=$1 binary=$2 workers=$3
  shift 3
  launch_lighttpd "$state" "$binary" "$lighttpd_script_dir/lighttpd-fastcgi.conf.in" "$workers" "$@"
}

start_lighttpd_auth() {
  local state=$1 binary=$2
  shift 2
  launch_lighttpd "$state" "$binary" "$lighttpd_script_dir/lighttpd-auth.conf.in" "" "$@"
}

start_lighttpd_editors() {
  local state=$1 binary=$2
  shift 2
  launch_lighttpd "$state" "$binary" "$lighttpd_script_dir/lighttpd-editors.conf.in" "" "$@"
}

# launch_lighttpd STATE_DIR SERVER_BINARY TEMPLATE WORKERS [NAME=VALUE ...]
launch_lighttpd() {
  local state=$1 binary=$2 template=$3 workers=$4
  shift 4
  mkdir -p "$state/htdocs" "$state/cgi-bin"
  ln -sf "$binary" "$state/cgi-bin/glossixServer.cgi"
  local environment="" pair
  for pair in "$@"; do
    environment+="  \"${pair%%=*}\" => \"${pair#*=}\","$'\n'
  done
  local lighttpd_bin
  lighttpd_bin=$(command -v lighttpd || echo /usr/sbin/lighttpd)
  local port attempt
  for attempt in $(seq 1 40); do
    port=$(( 20000 + (RANDOM % 20000) ))
    [[ $attempt -eq 1 && -n "${LIGHTTPD_PREFERRED_PORT:-}" ]] && port=$LIGHTTPD_PREFERRED_PORT
    sed -e "s|@STATE_DIR@|$state|g" -e "s|@PORT@|$port|g" -e "s|@WORKERS@|$workers|g" \
        -e "s|@PORT1@|$((port + 1))|g" -e "s|@PORT2@|$((port + 2))|g" -e "s|@PORT3@|$((port + 3))|g" "$template" |
      awk -v env="$environment" '{ if ($0 == "@ENVIRONMENT@") printf "%s", env; else print }' \
      > "$state/lighttpd.conf"
    rm -f "$state/lighttpd.pid"
    if "$lighttpd_bin" -f "$state/lighttpd.conf" 2>>"$state/lighttpd-start.log" &&
       wait_for_pid_file "$state/lighttpd.pid"; then
      LIGHTTPD_PORT=$port
      return 0
    fi
  done
  echo "lighttpd did not start; see $state/lighttpd-start.log and $state/lighttpd-error.log" >&2
  return 1
}

stop_lighttpd() {
  stop_pid_file "$1/lighttpd.pid" lighttpd || true
}
