# shellcheck shell=bash
# Functions for the dictionary's embedded Firebird databases. Source it.
#   make_firebird_root DIR
#     makes DIR/root, a private Firebird configuration root that runs the
#     embedded engine in Classic mode (so that several CGI processes may open
#     one database file at the same time) and sends plain file names to it
#     alone, and DIR/lock, its lock folder.
#     Every process that opens a database under DIR must use both (FIREBIRD,
#     FIREBIRD_LOCK): two lock folders on one file can corrupt it.
#   make_firebird_config ROOT
#     makes only the configuration root ROOT (what make_firebird_root puts in
#     DIR/root); glossix-server-setup uses it for the installed layout.
#   create_dictionary_database DIR FILE [schema-only]
#     creates FILE with the schema and, unless schema-only, the sample data.
#   dictionary_database_sql FILE [schema-only]
#     prints the isql-fb input that create_dictionary_database runs.
#   use_async_writes DIR FILE
#     turns forced writes off for FILE: commits no longer wait for the disk.
#     For test databases only, whose contents need not survive a crash.
#   write_settings FILE DATABASE USER PASSWORD LOG DIR
#     writes the server's settings file (mode 0600: it may hold a password).
firebird_script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

firebird_home() {
  local dir
  for dir in /usr/lib/*/firebird/3.0 /usr/lib/firebird/3.0 /usr/lib/*/firebird/4.0 /opt/firebird; do
    [[ -d "$dir/intl" ]] && { echo "$dir"; return 0; }
  done
  echo "Firebird is not installed (no intl folder found); run scripts/install-deps.sh" >&2
  return 1
}

make_firebird_root() {
  local dir=$1
  mkdir -p "$dir/lock"
  make_firebird_config "$dir/root"
}

make_firebird_config() {
  local root=$1 home
  home=$(firebird_home)
  mkdir -p "$root"
  # Plain file names go to the embedded engine only, never through the local
  # server (Loopback); names with a host prefix still reach a server (Remote).
  printf 'ServerMode = Classic\nProviders = Remote, Engine12\n' > "$root/firebird.conf"
  ln -sfn "$home/intl" "$root/intl"
  ln -sfn "$home/plugins.conf" "$root/plugins.conf"
}

# isql-fb with the embedded engine of DIR's root and lock folder.
embedded_isql() {
  local dir=$1
  shift
  FIREBIRD="$dir/root" FIREBIRD_LOCK="$dir/lock" isql-fb -q -ch UTF8 -bail "$@"
}

# A text as an SQL string literal.
sql_literal() { printf "'%s'" "${1//\'/\'\'}"; }

create_dictionary_database() {
  local dir=$1 file=$2 mode=${3:-}
  dictionary_database_sql "$file" "$mode" | embedded_isql "$dir"
}

dictionary_database_sql() {
  local file=$1 mode=${2:-}
  echo "create database $(sql_literal "$file") user 'SYSDBA' page_size 8192 default character set UTF8;"
  cat "$firebird_script_dir/schema.sql"
  [[ "$mode" == schema-only ]] || cat "$firebird_script_dir/sample-data.sql"
}

use_async_writes() {
  local dir=$1 file=$2
  FIREBIRD="$dir/root" FIREBIRD_LOCK="$dir/lock" gfix -write async -user SYSDBA "$file"
}

write_settings() {
  local file=$1 database=$2 user=$3 password=$4 log=$5 dir=$6
  (
    umask 077
    {
      echo "# Settings of glossixServer (see docs/operating.md)."
      echo "DatabaseName=$database"
      echo "UserName=$user"
      echo "Password=$password"
      echo "LogFile=$log"
      echo "FirebirdRoot=$dir/root"
      echo "FirebirdLock=$dir/lock"
    } > "$file"
  )
}
