# shellcheck shell=bash
# Backups of the dictionary database for glossix-server-setup, which sources
# this file after reading the settings and calls one of:
#   backup_database [FILE]
#     an online backup with gbak (the service keeps serving), into FILE or
#     into the backup folder under a name with the time; verified before it
#     is kept: gbak counts the rows of each table inside its own snapshot
#     while it writes them, the copy is restored into a scratch file, and
#     the restored tables must hold exactly those counts. A copy made in the
#     backup folder prunes the folder to the newest BackupKeep copies.
#   restore_database FILE
#     restores FILE into a new file beside the embedded database, checks it,
#     shuts the live database (every attachment ends at once, so no worker
#     writes into it any more), swaps the files by renaming and keeps the
#     old one, still shut, as <name>.before-restore-<time>. On the Firebird
#     server of this machine the copy becomes a new database beside the
#     live one (<name>-restored-<time>.fdb, owned by the service's user),
#     which the settings name once it is checked and the live one is shut.
# Both use the setup command's variables and functions (root, user, group,
# database, db_user, db_password, fb_root, fb_lock, settings, share,
# as_user, at, problem, changed, finish).

# The tables whose rows a backup must keep, as gbak names them.
archive_tables=(GROUPS EXPRESSIONS)

# The environment of the embedded engine, as the service has it. The
# settings' credentials are never in it: with_credentials exports them, so
# that no command line (which every user may read) carries the password.
archive_env() {
  local env=()
  [[ -n "$fb_root" ]] && env+=("FIREBIRD=$(at "$fb_root")")
  [[ -n "$fb_lock" ]] && env+=("FIREBIRD_LOCK=$(at "$fb_lock")")
  printf '%s\n' "${env[@]}"
}

# A Firebird tool ($1) as the web server's user, on the service's engine.
archive_tool() {
  local tool=$1 env
  shift
  mapfile -t env < <(archive_env)
  with_credentials as_user env "${env[@]}" "$tool" "$@"
}

# The database as the tools name it: a file inside the root, or host:/path.
archive_database() {
  if [[ "$database" == /* ]]; then at "$database"; else printf '%s' "$database"; fi
}

# The first error line of a tool's output in file $1, on one line.
archive_error() {
  local line
  line=$(grep -m 1 -E 'ERROR:|error|Statement failed' "$1" 2>/dev/null)
  [[ -n "$line" ]] || line=$(grep -v '^[[:space:]]*$' "$1" 2>/dev/null | tail -n 1)
  printf '%s' "${line#gbak: }" | tr -s '\t\r\n' '   ' | cut -c1-300
}

# "TABLE COUNT" lines from gbak's verbose output in file $1: the rows it
# wrote (backup) or restored (restore) for each table. A table's last
# "records written" line holds its total: gbak also reports every 10,000
# rows on the way. A restore says nothing of the rows of an empty table,
# only that it made the table.
archive_gbak_counts() {
  awk '/restoring table / && !($NF in count) { count[$NF] = 0 }
       /(writing|restoring) data for table / { table = $NF; next }
       table != "" && /records (written|restored)/ { sub(/^gbak: */, ""); count[table] = $1; next }
       { table = "" }
       END { for (table in count) print table, count[table] }' "$1" |
    sort
}

# "TABLE COUNT" lines of the tables in database $1, counted with isql-fb,
# with the engine environment given after it (NAME=VALUE ...).
archive_isql_counts() {
  local db=$1 out
  shift
  out=$(printf 'set list on;\nselect (select count(*) from groups) as groups_count, (select count(*) from expressions) as expressions_count from rdb$database;\n' |
        env "$@" isql-fb -q -ch UTF8 -bail "$db" 2>&1) || { printf '%s' "$out" | tr -s '\n' ' '; return 1; }
  sed -n 's/^\([A-Z]*\)_COUNT  *\([0-9][0-9]*\)$/\1 \2/p' <<<"$out" | sort
}

# Whether gbak's counts ($1) name every table and equal the counted ones ($2).
archive_counts_match() {
  local table
  for table in "${archive_tables[@]}"; do
    grep -qx "$table [0-9]*" <<<"$1" || return 1
  done
  [[ "$(grep -E "^($(IFS='|'; echo "${archive_tables[*]}")) " <<<"$1")" == "$2" ]]
}

# "3 groups, 22 expressions" from "TABLE COUNT" lines.
archive_describe_counts() {
  local table count text=
  for table in "${archive_tables[@]}"; do
    count=$(sed -n "s/^$table //p" <<<"$1")
    text+="${text:+, }${count:-no} ${table,,}"
  done
  printf '%s' "$text"
}

# Makes the backup folder when it is missing: root's, readable by the web
# server's group (root writes every copy; the service needs none of them).
ensure_backup_folder() {
  local owner=root:$group
  [[ $(id -u) -eq 0 ]] || owner=$(id -un):$group
  ensure_folder "$(at "$backup_dir")" "$owner" 0750 r
}

# Restores the copy $1 into the new file $2 with a private engine of folder
# $3 (made here) and checks the restored tables against the counts $4.
# Answers the restored counts; says why on failure.
archive_verify() {
  local copy=$1 scratch=$2 work=$3 written=$4 restored
  mkdir -p "$work/lock" && make_firebird_config "$work/root" >/dev/null 2>&1 ||
    { echo "no Firebird root can be made in $work"; return 1; }
  local engine=(FIREBIRD="$work/root" FIREBIRD_LOCK="$work/lock" ISC_USER=SYSDBA ISC_PASSWORD=)
  if ! env "${engine[@]}" gbak -c -v stdin "$scratch" < "$copy" > "$work/verify.log" 2>&1; then
    echo "it does not restore: $(archive_error "$work/verify.log")"
    return 1
  fi
  if ! restored=$(archive_isql_counts "$scratch" "${engine[@]}"); then
    echo "its restored copy does not open: $restored"
    return 1
  fi
  if ! archive_counts_match "$written" "$restored"; then
    echo "its restored copy holds $(archive_describe_counts "$restored") where the backup wrote $(archive_describe_counts "$written")"
    return 1
  fi
  printf '%s' "$restored"
}

# The newest BackupKeep copies in folder $1 stay; older ones go.
archive_prune() {
  local dir=$1 keep old
  keep=$(setting BackupKeep)
  keep=${keep:-7}
  if ! [[ "$keep" =~ ^[0-9]+$ && $keep -ge 1 ]]; then
    problem "BackupKeep in $settings is \"$keep\", not a whole number from 1 up: no copy removed"
    return
  fi
  while IFS= read -r old; do
    rm -f -- "$old" && changed "removed the old copy $old"
  done < <(find "$dir" -maxdepth 1 -type f -name 'glossix-*.fbk' | sort -r | tail -n +$((keep + 1)))
}

backup_database() {
  local target=${1:-} in_folder=0 dir name source
  source "$share/firebird.sh" || finish
  if [[ -z "$database" ]]; then
    problem "DatabaseName in $settings is empty: there is nothing to back up"
    finish
  fi
  source=$(archive_database)
  if [[ -z "$target" ]]; then
    dir=$(at "$backup_dir")
    ensure_backup_folder
    [[ -d "$dir" && ! -L "$dir" ]] || finish
    target=$dir/glossix-$(date -u +%Y%m%dT%H%M%SZ).fbk
    in_folder=1
  else
    dir=$(dirname "$target")
  fi
  if [[ -e "$target" || -L "$target" ]]; then
    problem "$target exists already: name another file"
    finish
  fi
  # Everything is written beside the copy, on its file system, and the copy
  # takes its name only once it is verified.
  local work
  if ! work=$(mktemp -d "$dir/.glossix-backup.XXXXXX" 2>/dev/null); then
    problem "no file can be written in $dir"
    finish
  fi
  trap 'rm -rf "$work"' EXIT
  # gbak runs as the web server's user on the service's engine and writes
  # the copy to its standard output: the file is this command's.
  if ! (umask 027; archive_tool gbak -b -v "$source" stdout > "$work/copy.fbk" 2> "$work/backup.log"); then
    problem "the backup of $source failed: $(archive_error "$work/backup.log")"
    finish
  fi
  local written restored
  written=$(archive_gbak_counts "$work/backup.log")
  if ! restored=$(archive_verify "$work/copy.fbk" "$work/verify.fdb" "$work" "$written"); then
    problem "the backup of $source is not kept: $restored"
    finish
  fi
  [[ $(id -u) -eq 0 ]] && chown "root:$group" "$work/copy.fbk"
  chmod 0640 "$work/copy.fbk"
  if ! mv -n "$work/copy.fbk" "$target" || [[ -e "$work/copy.fbk" ]]; then
    problem "the verified backup cannot be moved to $target"
    finish
  fi
  changed "backed up $source to $target (verified: $(archive_describe_counts "$restored"))"
  [[ $in_folder -eq 1 ]] && archive_prune "$dir"
  finish
}

# The restore on the Firebird server of this machine (restore_database).
restore_server_database() {
  local copy=$1 fresh stamp out restored counted
  stamp=$(date -u +%Y%m%dT%H%M%SZ)
  fresh=${database%.fdb}-restored-$stamp.fdb
  # 1. Restored into a new database beside the live one, as its user.
  if ! server_make_database "$fresh" "$copy" "$copy"; then
    server_drop_database "$fresh"
    finish
  fi
  # 2. Checked: it opens, and holds the rows gbak restored.
  restored=$(archive_gbak_counts <(printf '%s\n' "$made_output"))
  if ! counted=$(database_counts "$fresh") || ! archive_counts_match "$restored" "$counted"; then
    problem "the database restored from $copy is not used: it holds $(archive_describe_counts "$counted") where gbak restored $(archive_describe_counts "$restored")"
    server_drop_database "$fresh"
    finish
  fi
  # 3. The live database shut at once: every attachment ends, and until the
  #    settings name the new one each call that attaches gets a fault.
  if ! out=$(with_credentials as_user env "${fb_env[@]}" gfix -shut full -force 0 "$database" 2>&1); then
    problem "$database cannot be shut: nothing restored; the restored database stays as $fresh ($(one_line <<<"$out"))"
    finish
  fi
  # 4. The settings name the restored database.
  if ! set_settings "DatabaseName=$fresh"; then
    problem "$settings cannot be changed: nothing restored"
    with_credentials as_user env "${fb_env[@]}" gfix -online "$database" >/dev/null 2>&1
    finish
  fi
  changed "restored $fresh from $copy ($(archive_describe_counts "$counted")), and the settings name it; the old database $database stays, shut (gfix -online opens it)"
  reload_fastcgi_servers
  finish
}

restore_database() {
  local copy=$1
  source "$share/firebird.sh" || finish
  if [[ ! -f "$copy" || ! -r "$copy" ]]; then
    problem "$copy is not a readable file"
    finish
  fi
  if [[ "$database" != /* ]]; then
    if ! server_is_local "$database" || ! server_user_managed || ! server_admin >/dev/null; then
      problem "DatabaseName in $settings names a Firebird server that this command does not manage: restore on that server with gbak -rep"
      finish
    fi
    restore_server_database "$copy"
  fi
  local db stamp fresh kept out
  db=$(archive_database)
  if [[ ! -f "$db" ]]; then
    problem "$db is missing: nothing to restore over (glossix-server-setup makes it)"
    finish
  fi
  stamp=$(date -u +%Y%m%dT%H%M%SZ)
  fresh=$db.restoring-$stamp
  kept=$db.before-restore-$stamp
  local engine
  mapfile -t engine < <(archive_env)
  # 1. Restored into a new file beside the database, as the web server's
  #    user and with the service's engine, so the file is ready to serve.
  local log
  log=$(mktemp) || finish
  trap 'rm -f "$log"' EXIT
  if ! archive_tool gbak -c -v stdin "$fresh" < "$copy" > "$log" 2>&1; then
    problem "$copy does not restore: $(archive_error "$log")"
    as_user rm -f "$fresh"
    finish
  fi
  # 2. Checked: it opens, and holds the rows gbak restored.
  local restored counted
  restored=$(archive_gbak_counts "$log")
  if ! counted=$(with_credentials as_user bash -c 'source "$1"; shift; archive_isql_counts "$@"' restore \
                   "$share/backup.sh" "$fresh" "${engine[@]}"); then
    problem "the database restored from $copy does not open: $counted"
    as_user rm -f "$fresh"
    finish
  fi
  if ! archive_counts_match "$restored" "$counted"; then
    problem "the database restored from $copy is not used: it holds $(archive_describe_counts "$counted") where gbak restored $(archive_describe_counts "$restored")"
    as_user rm -f "$fresh"
    finish
  fi
  # 3. The live database shut at once: every attachment ends, and until the
  #    swap each call that attaches gets a fault.
  if ! out=$(archive_tool gfix -shut full -force 0 "$db" 2>&1); then
    problem "$db cannot be shut for the swap: $(tr -s '\n' ' ' <<<"$out")"
    as_user rm -f "$fresh"
    finish
  fi
  # 4. Swapped by renaming; the old file stays shut under its new name. Each
  #    rename either happens or not: on failure the old file goes back online.
  if ! as_user mv -n "$db" "$kept" || [[ -e "$db" ]]; then
    problem "$db cannot be renamed: nothing restored"
    archive_tool gfix -online "$db" >/dev/null 2>&1
    as_user rm -f "$fresh"
    finish
  fi
  if ! as_user mv -n "$fresh" "$db" || [[ -e "$fresh" ]]; then
    problem "$fresh cannot take the database's name: the old database is back"
    as_user mv -n "$kept" "$db" && archive_tool gfix -online "$db" >/dev/null 2>&1
    finish
  fi
  changed "restored $db from $copy ($(archive_describe_counts "$counted")); the old database is $kept (shut: gfix -online opens it)"
  finish
}
