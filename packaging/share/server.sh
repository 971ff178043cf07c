# shellcheck shell=bash
# The dictionary database on a Firebird server, for glossix-server-setup,
# which sources this file after reading the settings and calls:
#   server_database
#     signs in to the settings' server database as the service does and
#     reports a server that does not answer, a user who cannot sign in and
#     a database that is not there. Unless --check, on a server of this
#     machine whose administrator's credentials it has (Debian's
#     /etc/firebird/3.0/SYSDBA.password), it makes what is missing: the
#     service's own Firebird user, with a new random password written into
#     the settings, and the database, owned by that user. Only for making
#     it may that user create databases: the right is taken back at once.
#   move_database server|embedded [DATABASE]
#     moves the dictionary from the embedded engine to a Firebird server
#     (DATABASE, by default the package's) or back: the old database is shut
#     (every attachment ends, no call writes into it any more), copied with
#     gbak into the new one, the new one is checked to hold every row, and
#     only then do the settings name it. The old database stays, shut.
# Both use the setup command's variables and functions (root, user, group,
# server_default_database, embedded_default_database,
# database, db_user, db_password, fb_env, settings, share, check_only,
# sample, as_user, at, problem, changed, finish, set_settings, with_credentials,
# isql_as_user, one_line, load_sample_data, check_generators) and backup.sh's.

server_admin_file=/etc/firebird/3.0/SYSDBA.password
server_default_user=glossix

# The host part of a server database's name (host or host/port).
server_host() { printf '%s' "${1%%:*}"; }

# Whether database $1 lies on a server of this machine.
server_is_local() {
  local host
  host=$(server_host "$1")
  case "${host%%/*}" in localhost|127.0.0.1|::1) return 0 ;; esac
  return 1
}

# The Firebird administrator's name and password, a line each, read from
# Debian's file (shell assignments, which its own scripts source too).
server_admin() {
  local file
  file=$(at "$server_admin_file")
  [[ -r "$file" ]] || return 1
  (
    unset ISC_USER ISC_PASSWORD
    # shellcheck disable=SC1090
    source "$file" >/dev/null 2>&1
    [[ -n "${ISC_PASSWORD:-}" ]] || exit 1
    printf '%s\n%s\n' "${ISC_USER:-SYSDBA}" "$ISC_PASSWORD"
  )
}

# Runs a Firebird tool as this command's user (root) on a server database,
# with a lock folder of its own: when the server refuses a name, the client
# library tries the embedded engine too, whose lock files (handed to the
# firebird user when root makes them) must not land in the service's folder.
remote_tool() {
  local lock status
  lock=$(mktemp -d) || return 1
  env "${fb_env[@]}" FIREBIRD_LOCK="$lock" "$@"
  status=$?
  rm -rf "$lock"
  return $status
}

# Runs a command with the administrator's credentials exported (never on a
# command line), as root: the web server's user never sees them.
with_admin() (
  local lines
  mapfile -t lines < <(server_admin)
  [[ ${#lines[@]} -eq 2 ]] || exit 1
  export ISC_USER=${lines[0]} ISC_PASSWORD=${lines[1]}
  remote_tool "$@"
)

# isql-fb as the administrator; reads standard input.
admin_isql() { with_admin isql-fb -q -ch UTF8 -bail "$@"; }

# What the server said when signing in failed ($1): down, login, missing or other.
server_failure() {
  case "$1" in
    *"Unable to complete network request"*) echo down ;;
    *"user name and password are not defined"*) echo login ;;
    *"Error while trying to open file"*"No such file"*) echo missing ;;
    *) echo other ;;
  esac
}

# Signs in to database $1 with the settings' credentials, as the service
# does; prints the server's message on failure.
server_attach() {
  local out
  out=$(printf 'select 1 from rdb$database;\n' | isql_as_user "$1" 2>&1) && return 0
  printf '%s' "$out"
  return 1
}

# A new password: 24 letters and digits.
new_password() {
  head -c 64 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 24
}

# The user name the settings give the service on a server, when the setup
# may manage it: a plain identifier, and not the administrator.
server_user_managed() {
  [[ "$db_user" =~ ^[A-Za-z][A-Za-z0-9_]{0,30}$ && "${db_user^^}" != SYSDBA ]]
}

# Runs SQL (standard input) as the administrator on server database $1's
# server, in a scratch database beside $1 that is dropped again: creating
# users and granting rights needs a connection to some database.
admin_sql_beside() {
  local scratch out
  scratch="${1%/*}/glossix-setup-$(date -u +%Y%m%dT%H%M%SZ)-$$.fdb"
  out=$({ echo "create database $(sql_literal "$scratch");"; cat; echo "commit;"; echo "drop database;"; } |
        admin_isql 2>&1) && return 0
  printf '%s' "$out"
  return 1
}

# Makes the settings' user on server database $1's server, or gives it the
# settings' password (a new one when the settings have none, written into
# them); with "create" as $2 the user may also create databases until
# server_revoke_create takes that back (and nothing is said when only that
# changed).
server_make_user() {
  local name=$db_user password=$db_password grant=${2:-} out
  [[ -n "$password" ]] || password=$(new_password)
  if ! out=$({ printf 'create or alter user %s password %s using plugin Srp;\n' "$name" "$(sql_literal "$password")"
               if [[ "$grant" == create ]]; then printf 'grant create database to user %s;\n' "$name"; fi; } |
             admin_sql_beside "$1"); then
    problem "the Firebird user $name cannot be made on $(server_host "$1"): $(one_line <<<"$out")"
    return 1
  fi
  if [[ "$password" != "$db_password" ]]; then
    if ! set_settings "Password=$password"; then
      problem "$settings cannot be changed: the new password of the Firebird user $name is not kept"
      return 1
    fi
    db_password=$password
    changed "made the Firebird user $name on $(server_host "$1") (its password is in $settings)"
  elif [[ "$grant" != create ]]; then
    changed "gave the Firebird user $name on $(server_host "$1") the password in $settings"
  fi
}

# Takes the right to create databases back from the settings' user,
# connected to database $1.
server_revoke_create() {
  local out
  out=$(printf 'revoke create database from user %s;\ncommit;\n' "$db_user" | admin_isql "$1" 2>&1) ||
    problem "the Firebird user $db_user may still create databases: $(one_line <<<"$out")"
}

# Makes server database $1 as the settings' user, so that it owns it: from
# the gbak copy $2 of database $3 when given, otherwise with the schema (and
# the sample data with --sample-data). What the tools said is left in
# made_output.
server_make_database() {
  local name=$1 copy=${2:-} out what mode=schema-only
  server_make_user "$name" create || return 1
  if [[ -n "$copy" ]]; then
    out=$(with_credentials remote_tool gbak -c -v stdin "$name" < "$copy" 2>&1)
    what="with the rows of $3"
  else
    what="with the schema"
    [[ $sample -eq 1 ]] && mode= what="with the schema and the sample data"
    out=$(dictionary_database_sql "$name" "$mode" | sed "1s/ user 'SYSDBA'//" | isql_as_user 2>&1)
  fi
  local status=$?
  made_output=$out
  server_revoke_create "$name"
  if [[ $status -ne 0 ]]; then
    problem "$name cannot be made: $(one_line <<<"$out" | sed 's/^gbak: *//')"
    return 1
  fi
  changed "made $name $what, owned by the Firebird user $db_user"
}

# Drops server database $1, which this run made, as its owner (the settings'
# user); quietly, since a failed gbak may have left nothing to drop.
server_drop_database() {
  printf 'drop database;\n' | with_credentials remote_tool isql-fb -q "$1" >/dev/null 2>&1 || true
}

# The checks and repairs of a server database (server_database above).
server_database() {
  local out kind host
  host=$(server_host "$database")
  local attempt made=0
  for attempt in 1 2 3; do
    if out=$(server_attach "$database"); then
      [[ $made -eq 1 ]] || load_sample_data "$database"
      check_generators "$database"
      return
    fi
    kind=$(server_failure "$out")
    if [[ "$kind" == down ]]; then
      problem "the Firebird server at $host does not answer: start it (service firebird3.0 start), then run glossix-server-setup again"
      return
    fi
    if [[ $check_only -eq 1 || "$kind" == other ]] || ! server_is_local "$database" ||
       ! server_user_managed || ! server_admin >/dev/null; then
      case "$kind" in
        login) problem "the Firebird user $db_user cannot sign in to $host with the password in $settings" ;;
        missing) problem "the database $database is not there" ;;
        *) problem "$database cannot be opened: $(one_line <<<"$out")" ;;
      esac
      if [[ $check_only -eq 0 && "$kind" != other ]] && server_is_local "$database" && ! server_admin >/dev/null; then
        echo "the Firebird administrator's password is not in $(at "$server_admin_file"): dpkg-reconfigure firebird3.0-server sets it"
      fi
      return
    fi
    case "$kind" in
      login) server_make_user "$database" || return ;;
      missing) server_make_database "$database" || return; made=1 ;;
    esac
  done
}

# --- Moving between the engines ----------------------------------------------------

# Counts of the tables in database $1 ("TABLE COUNT" lines), with the
# settings' credentials and engine.
database_counts() {
  with_credentials as_user bash -c 'source "$1"; shift; archive_isql_counts "$@"' counts \
    "$share/backup.sh" "$1" "${fb_env[@]}"
}

# Shuts database $1 (as the settings' user) so that nothing writes into it,
# and copies it with gbak into file $2; its log is $2.log. Says why on failure,
# with the database back online.
move_copy_out() {
  local from=$1 copy=$2 out
  if ! out=$(with_credentials as_user env "${fb_env[@]}" gfix -shut single -force 0 "$from" 2>&1); then
    problem "$from cannot be shut for the move: $(one_line <<<"$out")"
    return 1
  fi
  if ! with_credentials as_user env "${fb_env[@]}" gbak -b -v "$from" stdout > "$copy" 2> "$copy.log"; then
    problem "$from cannot be copied: $(archive_error "$copy.log")"
    with_credentials as_user env "${fb_env[@]}" gfix -online "$from" >/dev/null 2>&1
    return 1
  fi
}

# Whether database $1 holds the rows that the copy's log ($2) says gbak wrote.
move_verified() {
  local counted written
  written=$(archive_gbak_counts "$2")
  if ! counted=$(database_counts "$1"); then
    problem "$1 does not open after the move: $counted"
    return 1
  fi
  if ! archive_counts_match "$written" "$counted"; then
    problem "$1 holds $(archive_describe_counts "$counted") where $3 held $(archive_describe_counts "$written")"
    return 1
  fi
  moved_counts=$(archive_describe_counts "$counted")
}

move_database() {
  local to=$1 target=${2:-} from=$database stamp
  stamp=$(date -u +%Y%m%dT%H%M%SZ)
  # The copy, readable by root alone: move_work outlives the function for the trap.
  move_work=$(mktemp -d) || finish
  trap 'rm -rf "$move_work"' EXIT
  local work=$move_work
  if [[ "$to" == server ]]; then
    target=${target:-$server_default_database}
    if [[ "$from" != /* ]]; then
      echo "the settings name the server database $from already: nothing to move"
      return
    fi
    if [[ "$target" == /* || "$target" != *:/* ]]; then
      problem "$target is no database on a Firebird server (host:/path or host/port:/path)"
      finish
    fi
    local old_user=$db_user old_password=$db_password
    server_user_managed || db_user=$server_default_user
    db_password=
    local file
    file=$(at "$from")
    if [[ ! -e "$file" ]]; then
      # Nothing to move: the settings name the server, which the checks below make.
      set_settings "DatabaseName=$target" "UserName=$db_user" "Password=" || { problem "$settings cannot be changed"; finish; }
      database=$target
      changed "set DatabaseName=$target in $settings (there was no embedded database to move)"
      return
    fi
    if ! server_is_local "$target" || ! server_admin >/dev/null; then
      problem "moving needs the Firebird administrator's password in $(at "$server_admin_file") and a server of this machine"
      finish
    fi
    local out
    out=$(server_attach "$target")
    if [[ "$(server_failure "$out")" == down ]]; then
      problem "the Firebird server at $(server_host "$target") does not answer: start it (service firebird3.0 start)"
      finish
    fi
    if printf 'select 1 from rdb$database;\n' | admin_isql "$target" >/dev/null 2>&1; then
      problem "$target exists already: drop it, or name another database (--server HOST:/PATH)"
      finish
    fi
    # The old database is read with the old credentials (embedded: any name).
    local new_user=$db_user
    db_user=$old_user db_password=$old_password
    move_copy_out "$file" "$work/copy.fbk" || finish
    db_user=$new_user db_password=
    if ! server_make_database "$target" "$work/copy.fbk" "$file" || ! move_verified "$target" "$work/copy.fbk.log" "$file"; then
      # The target did not exist before: what this run made of it goes.
      [[ -n "$db_password" ]] && server_drop_database "$target"
      db_user=$old_user db_password=$old_password
      with_credentials as_user env "${fb_env[@]}" gfix -online "$file" >/dev/null 2>&1
      echo "$file is in use again; the settings still name it"
      finish
    fi
    if ! set_settings "DatabaseName=$target" "UserName=$db_user" "Password=$db_password"; then
      problem "$settings cannot be changed: it still names $file"
      finish
    fi
    database=$target
    as_user mv -n "$file" "$file.moved-$stamp" || true
    changed "moved the dictionary from $file to $target ($moved_counts); the old file is $file.moved-$stamp (shut)"
    return
  fi

  # To the embedded engine.
  target=$embedded_default_database
  if [[ "$from" == /* ]]; then
    echo "the settings name the embedded database $from already: nothing to move"
    return
  fi
  local file
  file=$(at "$target")
  if [[ -e "$file" ]]; then
    problem "$file exists already: move it away first"
    finish
  fi
  set_embedded_settings() {
    set_settings "DatabaseName=$target" "UserName=SYSDBA" "Password=" || { problem "$settings cannot be changed"; finish; }
    database=$target db_user=SYSDBA db_password=
  }
  local out
  if [[ -z "$db_password" ]]; then
    # No password: this installation never made its server database.
    set_embedded_settings
    changed "set DatabaseName=$target in $settings (the settings named no database of this installation on a server yet)"
    return
  fi
  if ! out=$(server_attach "$from"); then
    if [[ "$(server_failure "$out")" == missing ]]; then
      set_embedded_settings
      changed "set DatabaseName=$target in $settings (there was no database on the server to move)"
      return
    fi
    problem "$from cannot be opened: $(one_line <<<"$out")"
    finish
  fi
  # The embedded engine's folders first: the copy is restored as the service runs.
  prepare_embedded_layout "$file"
  move_copy_out "$from" "$work/copy.fbk" || finish
  local server_user=$db_user server_password=$db_password
  database=$target db_user=SYSDBA db_password=
  if ! out=$(with_credentials as_user env "${fb_env[@]}" gbak -c -v stdin "$file.new" < "$work/copy.fbk" 2>&1) ||
     ! move_verified "$file.new" "$work/copy.fbk.log" "$from" || ! as_user mv -n "$file.new" "$file"; then
    [[ $problems -gt 0 ]] || problem "$file cannot be made: $(one_line <<<"$out" | sed 's/^gbak: *//')"
    as_user rm -f "$file.new"
    database=$from db_user=$server_user db_password=$server_password
    with_credentials as_user env "${fb_env[@]}" gfix -online "$from" >/dev/null 2>&1
    echo "$from is in use again; the settings still name it"
    finish
  fi
  set_embedded_settings
  changed "moved the dictionary from $from to $file ($moved_counts); the database on the server stays, shut (gfix -online opens it)"
}
