#!/usr/bin/env bash
# Sourced by scripts/run.sh (with root, build, state and server_env set):
# creates the embedded dictionary database with sample data under
# $state/firebird when it is missing, and writes the server's settings file
# $state/glossix.conf, whose path lighttpd passes as GLOSSIX_SETTINGS.
source "$root/packaging/share/firebird.sh"

glossix_db_dir=$state/firebird
make_firebird_root "$glossix_db_dir"
if [[ ! -f "$glossix_db_dir/glossix.fdb" ]]; then
  echo "Creating the dictionary database $glossix_db_dir/glossix.fdb"
  # Made under another name first, so that a failed attempt leaves no half database.
  rm -f "$glossix_db_dir/glossix.fdb.new"
  create_dictionary_database "$glossix_db_dir" "$glossix_db_dir/glossix.fdb.new"
  mv "$glossix_db_dir/glossix.fdb.new" "$glossix_db_dir/glossix.fdb"
fi
# The embedded engine accepts any password; the owner's name gives the rights.
write_settings "$state/glossix.conf" "$glossix_db_dir/glossix.fdb" SYSDBA "" "$state/cgi.log" "$glossix_db_dir"
# The settings file also carries the Firebird variables, so server_env needs
# nothing beyond GLOSSIX_SETTINGS.
