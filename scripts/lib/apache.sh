#!/usr/bin/env bash
# Functions that start and stop a private Apache httpd serving glossixServer
# through mod_cgi, or through mod_fcgid. Source it.
#   start_apache STATE_DIR SERVER_BINARY SETTINGS_FILE [SNIPPET]
#     copies the binary to STATE_DIR/cgi-bin/glossixServer.cgi, writes
#     STATE_DIR/glossix.conf from packaging/apache/glossix-server.conf, or from the
#     SNIPPET there (glossix-server-fcgid.conf: mod_fcgid is loaded then), and
#     glossix-server-limits.conf, with its
#     program folder, settings path and users file (STATE_DIR/users.htpasswd)
#     pointed into STATE_DIR, and
#     STATE_DIR/httpd.conf from httpd.conf.in, starts httpd on a free port of
#     127.0.0.1 and sets APACHE_PORT. As root, httpd runs as www-data, which
#     then owns STATE_DIR.
#   stop_apache STATE_DIR
apache_script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
apache_snippet_dir=$(cd "$apache_script_dir/../../packaging/apache" && pwd)
source "$apache_script_dir/process.sh"
apache_modules=/usr/lib/apache2/modules

start_apache() {
  local state=$1 binary=$2 settings=$3 snippet=${4:-glossix-server.conf}
  local httpd=/usr/sbin/apache2 modules=""
  [[ -x "$httpd" ]] || { echo "Apache httpd is not installed; run scripts/install-deps.sh --test" >&2; return 1; }
  mkdir -p "$state/htdocs" "$state/cgi-bin" "$state/run"
  cp "$binary" "$state/cgi-bin/glossixServer.cgi"
  sed -e "s|/usr/lib/cgi-bin|$state/cgi-bin|g" -e "s|/etc/glossix/glossix.conf|$settings|g" \
    -e "s|/etc/glossix/users|$state/users.htpasswd|g" \
    "$apache_snippet_dir/$snippet" > "$state/glossix.conf"
  # The optional server-wide limits too, as a server that mainly serves
  # Glossix has them.
  cat "$apache_snippet_dir/glossix-server-limits.conf" >> "$state/glossix.conf"
  if [[ "$snippet" == glossix-server-fcgid.conf ]]; then
    # The process manager's sockets and table go into STATE_DIR.
    mkdir -p "$state/run/fcgid"
    modules="LoadModule fcgid_module $apache_modules/mod_fcgid.so\\nFcgidIPCDir $state/run/fcgid"
    modules+="\\nFcgidProcessTableFile $state/run/fcgid-table"
  fi
  local as_user=()
  if [[ $(id -u) -eq 0 ]]; then
    chown -R www-data:www-data "$state"
    as_user=(setpriv --reuid=www-data --regid=www-data --init-groups)
  fi
  local port attempt
  for attempt in $(seq 1 40); do
    port=$(( 20000 + (RANDOM % 20000) ))
    sed -e "s|@STATE_DIR@|$state|g" -e "s|@PORT@|$port|g" -e "s|@MODULES@|$apache_modules|g" \
      -e "s|^@MORE_MODULES@\$|$modules|" "$apache_script_dir/httpd.conf.in" > "$state/httpd.conf"
    rm -f "$state/httpd.pid"
    if "${as_user[@]}" "$httpd" -f "$state/httpd.conf" -k start 2>>"$state/start.log" &&
       wait_for_pid_file "$state/httpd.pid"; then
      APACHE_PORT=$port
      return 0
    fi
  done
  echo "Apache httpd did not start; see $state/start.log and $state/error.log" >&2
  return 1
}

stop_apache() {
  stop_pid_file "$1/httpd.pid" apache2 || true
}
