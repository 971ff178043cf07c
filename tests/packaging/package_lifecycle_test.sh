#!/usr/bin/env bash
# The server package's life on a Debian system, with the system's own dpkg,
# apt-get, Apache, lighttpd and Firebird server: installed, switched to
# FastCGI workers with README's commands, its settings edited, upgraded
# unattended (which moves the dictionary from the embedded database to the
# Firebird server, every row), removed, installed again, purged keeping the
# database and purged deleting it.
# The system is this machine's, seen through a copy-on-write layer in
# namespaces of the test's own (mounts, processes, network with only its
# loopback), so nothing of it reaches the machine: everything the test
# changes and starts goes when it ends. The "previous version" is the
# package itself, given version 1.0.0, the settings file as conffile and
# the embedded database in its defaults, as the packages before 1.0.0-1 had
# them. Needs root; skipped (77) otherwise.
#   package_lifecycle_test.sh PACKAGE_DIR
set -uo pipefail
packages=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

if [[ $(id -u) -ne 0 ]]; then
  echo "package lifecycle test: skipped, it needs root"
  exit 77
fi
for tool in apache2ctl lighttpd a2query ucf; do
  command -v "$tool" >/dev/null || { echo "package lifecycle test: $tool is missing (scripts/install-deps.sh --test)"; exit 1; }
done

# Into the namespaces first: the test's processes die with it, its mounts
# and network are its own. bash is the namespace's first process, which
# reaps the daemons' ended processes, as init does.
# Its folder is made here, outside, and goes once they have ended.
if [[ -z "${GLOSSIX_LIFECYCLE_WORK:-}" ]]; then
  work=$(mktemp -d /tmp/glossix-lifecycle.XXXXXX)
  timeout 600 env GLOSSIX_LIFECYCLE_WORK="$work" \
    unshare --mount --pid --net --fork --kill-child --mount-proc --propagation private bash "$0" "$@"
  status=$?
  rmdir "$work"
  exit $status
fi
work=$GLOSSIX_LIFECYCLE_WORK
ip link set lo up

passed=0 failed=0
pass() { passed=$((passed + 1)); }
fail() { echo "FAILED: $*"; failed=$((failed + 1)); }
expect() {
  if [[ "$2" == "$3" ]]; then pass; else fail "$1"$'\n'"  expected: $3"$'\n'"  actual:   $2"; fi
}
# ran NAME STATUS: a command with output $out ended with STATUS 0.
ran() {
  if [[ "$2" -eq 0 ]]; then pass; else fail "$1: status $2"$'\n'"$out"; fi
}
expect_in() {
  if [[ "$2" == *"$3"* ]]; then pass; else fail "$1: no \"$3\" in"$'\n'"$2"; fi
}

# The system: / under a layer in memory, with fresh /run and /tmp.
mount -t tmpfs -o size=2g tmpfs "$work"
mkdir "$work/upper" "$work/layer" "$work/system"
system=$work/system
mount -t overlay overlay -o "lowerdir=/,upperdir=$work/upper,workdir=$work/layer" "$system"
mount --rbind /dev "$system/dev"
mount -t proc proc "$system/proc"
mount -t tmpfs tmpfs "$system/run"
mount -t tmpfs tmpfs "$system/tmp"
install -d -m 1777 "$system/run/lock"
# Services start and stop as on a machine of their own.
printf '#!/bin/sh\nexit 0\n' > "$system/usr/sbin/policy-rc.d"
# lighttpd beside Apache, which keeps port 80 (the clients' default endpoint).
sed -i 's/^server.port .*/server.port = 8080/' "$system/etc/lighttpd/lighttpd.conf"

# on_system COMMAND...: runs COMMAND as root on the system, in a clean environment.
on_system() {
  chroot "$system" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"
}

# The packages: the one built, and the previous version made from it.
mkdir "$system/tmp/debs"
# The newest: a build folder keeps the packages of earlier versions too.
cp "$(ls -t "$packages"/glossix-server_*.deb | head -n 1)" "$system/tmp/debs/new.deb"
previous=$work/previous
dpkg-deb -R "$system/tmp/debs/new.deb" "$previous"
sed -i 's/^Version: .*/Version: 1.0.0/' "$previous/DEBIAN/control"
sed -i -e 's|^DatabaseName=.*|DatabaseName=/var/lib/glossix/glossix.fdb|' -e 's|^UserName=.*|UserName=SYSDBA|' \
  "$previous/usr/share/glossix/glossix.conf"
echo "# (the previous version's defaults)" >> "$previous/usr/share/glossix/glossix.conf"
install -d "$previous/etc/glossix"
install -m 0640 "$previous/usr/share/glossix/glossix.conf" "$previous/etc/glossix/glossix.conf"
echo /etc/glossix/glossix.conf >> "$previous/DEBIAN/conffiles"
dpkg-deb -b --root-owner-group "$previous" "$system/tmp/debs/previous.deb" >/dev/null

# --- Calls and state ---------------------------------------------------------------
namespace=urn:GlossixServiceIntf-IGlossixService
# get_groups URL: the status code of getGroups, a line break, the body.
get_groups() {
  curl -sS --max-time 20 -o "$work/body" -w '%{http_code}\n' -H 'Content-Type: text/xml' \
    -H "SOAPAction: \"$namespace#getGroups\"" \
    --data-binary "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body><NS1:getGroups xmlns:NS1=\"$namespace\"/></SOAP-ENV:Body></SOAP-ENV:Envelope>" \
    "$1" 2>&1
  cat "$work/body" 2>/dev/null
}
apache_url=http://localhost/cgi-bin/glossixServer.cgi/soap/IGlossixService
lighttpd_url=http://localhost:8080/cgi-bin/glossixServer.cgi/soap/IGlossixService
# expect_served NAME: both servers answer getGroups with the sample groups.
expect_served() {
  local server url out
  for server in Apache lighttpd; do
    url=$apache_url
    [[ $server == lighttpd ]] && url=$lighttpd_url
    out=$(get_groups "$url")
    expect_in "$1: $server answers" "$out" "200"$'\n'
    expect_in "$1: $server lists the groups" "$out" '<group xsi:type="xsd:string">'
  done
}
# What of the package Apache and lighttpd have enabled, one name a line.
enabled() {
  { ls "$system/etc/apache2/conf-enabled"; ls "$system/etc/lighttpd/conf-enabled"; } | grep glossix | sort
}
# The running program's processes: "PID EXECUTABLE" lines.
workers() {
  local pid
  for pid in $(pgrep -f /usr/lib/cgi-bin/glossixServer.cgi); do
    echo "$pid $(readlink "/proc/$pid/exe")"
  done
}
package_status() { on_system dpkg-query -W -f='${db:Status-Abbrev}${Version}' glossix-server 2>&1; }
settings=$system/etc/glossix/glossix.conf
setting() { sed -n "s/^$1=//p" "$settings"; }
# Every row of the database that the settings name, read as the service
# reads it, one line each.
dictionary_rows() {
  local name env=()
  name=$(setting DatabaseName)
  [[ "$name" == /* ]] && env=(FIREBIRD=/usr/lib/glossix/firebird FIREBIRD_LOCK=/var/lib/glossix/lock)
  printf "select 'expression', id, lang, expression from expressions order by id, lang;\nselect 'group', id, groupname from groups order by id;\n" |
    on_system setpriv --reuid=www-data --regid=www-data --init-groups env "${env[@]}" \
      ISC_USER="$(setting UserName)" ISC_PASSWORD="$(setting Password)" isql-fb -q -ch UTF8 "$name" 2>&1 |
    grep -E '^(expression|group|Statement|[A-Z])' | sed 's/[[:space:]]*$//'
}
server_database=/var/lib/firebird/3.0/data/glossix.fdb

# --- The Firebird server ----------------------------------------------------------
# As firebird3.0-server leaves it: a security database whose SYSDBA password
# is the one in /etc/firebird/3.0/SYSDBA.password (made afresh here, since
# this machine's tests set their own), started by the package's init script.
admin_password=$(. "$system/etc/firebird/3.0/SYSDBA.password" && echo "$ISC_PASSWORD")
# The machine's own dictionary on its server (an installed package's) goes
# with the machine's packages below.
rm -f "$system/var/lib/firebird/3.0/system/security3.fdb" "$system"/var/lib/firebird/3.0/data/glossix*.fdb
printf "create database '/var/lib/firebird/3.0/system/security3.fdb';\ninput /usr/share/firebird/3.0/security.sql;\ncreate user SYSDBA password '%s' using plugin Srp;\ncommit;\n" \
  "$admin_password" | on_system isql-fb -q -bail -user SYSDBA >/dev/null
on_system chown -R firebird:firebird /var/lib/firebird/3.0/system /tmp/firebird
out=$(on_system service firebird3.0 start 2>&1)
ran "the Firebird server starts" $?

# --- A first installation -----------------------------------------------------------
# This machine's own packages go first, the system keeps its web servers.
on_system dpkg --purge glossix-server glossix-client >/dev/null 2>&1
on_system service apache2 start >/dev/null 2>&1
on_system service lighttpd start >/dev/null 2>&1
out=$(on_system env GLOSSIX_SAMPLE_DATA=yes dpkg -i /tmp/debs/previous.deb 2>&1)
expect "the previous version installs" "$(package_status)" "ii 1.0.0"
expect "installing enables the CGI program in both servers" "$(enabled)" "50-glossix.conf
glossix-server.conf"
expect "the settings are root's and www-data's alone" "$(stat -c '%U:%G %a' "$settings")" "root:www-data 640"
expect_served "after installing"

# The administrator's choice, with README's commands: FastCGI workers in both.
out=$(on_system sh -c 'a2disconf glossix-server && a2enmod fcgid && a2enconf glossix-server-fcgid && service apache2 restart' 2>&1)
status=$?
out+=$'\n'$(tail -n 5 "$system/var/log/apache2/error.log")
ran "README's Apache FastCGI commands" $status
out=$(on_system sh -c 'lighty-disable-mod glossix && lighty-enable-mod glossix-fastcgi && service lighttpd force-reload' 2>&1)
ran "README's lighttpd FastCGI commands" $?
expect_served "as FastCGI workers"
[[ -n "$(workers)" ]] && pass || fail "no FastCGI worker runs"
# The administrator's values: how many backups are kept.
sed -i 's/^BackupKeep=7$/BackupKeep=3/' "$settings"
expect "the dictionary is in the embedded database" "$(setting DatabaseName)" /var/lib/glossix/glossix.fdb
rows_before=$(dictionary_rows)
[[ $(grep -c '^expression ' <<<"$rows_before") -gt 0 ]] && pass || fail "the embedded database holds no expressions: $rows_before"

# --- The upgrade ---------------------------------------------------------------------
# Unattended, with new defaults and a DESTDIR that must not reach the scripts.
before=$(workers | cut -d' ' -f1 | sort | paste -sd ' ')
out=$(on_system env DEBIAN_FRONTEND=noninteractive DESTDIR=/tmp/nowhere \
        apt-get install -y /tmp/debs/new.deb </dev/null 2>&1)
ran "the unattended upgrade succeeds" $?
expect "the upgraded package is configured" "$(package_status)" "ii $(dpkg-deb -f "$system/tmp/debs/new.deb" Version)"
expect "the edited settings stay" "$(grep '^BackupKeep=' "$settings")" "BackupKeep=3"
expect_in "the upgrade moves the dictionary to the Firebird server" "$out" \
  "moved the dictionary from /var/lib/glossix/glossix.fdb to localhost:$server_database ($(grep -c '^group ' <<<"$rows_before") groups, $(grep -c '^expression ' <<<"$rows_before") expressions)"
expect "the settings name the server database and its user" "$(setting DatabaseName) $(setting UserName)" \
  "localhost:$server_database glossix"
expect "the server database holds every row" "$(dictionary_rows)" "$rows_before"
expect "the server database is the Firebird server's" "$(stat -c '%U:%G' "$system$server_database" 2>&1)" "firebird:firebird"
expect "the embedded database stays beside, shut" "$(ls "$system/var/lib/glossix" | grep -c '^glossix.fdb.moved-')" 1
expect "the new defaults wait beside them" "$(cmp "$settings.ucf-dist" "$system/usr/share/glossix/glossix.conf" 2>&1)" ""
expect "the settings keep owner and mode" "$(stat -c '%U:%G %a' "$settings")" "root:www-data 640"
expect "the choice of FastCGI workers stays" "$(enabled)" "50-glossix-fastcgi.conf
glossix-server-fcgid.conf"
expect_served "after the upgrade"
after=$(workers)
expect "no worker runs the replaced program" "$(grep -c deleted <<<"$after")" 0
expect "no worker is one from before the upgrade" \
  "$(comm -12 <(tr ' ' '\n' <<<"$before" | sort) <(cut -d' ' -f1 <<<"$after" | sort) | paste -sd ' ')" ""

# --- Remove, install again -------------------------------------------------------------
out=$(on_system apt-get remove -y glossix-server </dev/null 2>&1)
ran "remove succeeds" $?
expect "remove leaves nothing enabled" "$(enabled)" ""
expect "remove stops the workers" "$(workers)" ""
expect "remove keeps the database" "$(test -f "$system$server_database" && echo kept)" kept
for server in apache2 lighttpd; do
  on_system service "$server" status >/dev/null 2>&1 && pass || fail "$server stopped with the removal"
done
out=$(on_system env DEBIAN_FRONTEND=noninteractive dpkg -i /tmp/debs/new.deb 2>&1)
expect "installing again enables what remove disabled" "$(enabled)" "50-glossix-fastcgi.conf
glossix-server-fcgid.conf"
expect_served "installed again"

# --- Purge ------------------------------------------------------------------------------
# Unattended, the question's default: the database stays.
out=$(on_system env DEBIAN_FRONTEND=noninteractive apt-get purge -y glossix-server </dev/null 2>&1)
ran "purge succeeds" $?
expect "purge leaves nothing enabled" "$(enabled)" ""
expect "purge leaves no Apache state of the package" "$(find "$system/var/lib/apache2" -name 'glossix-server*')" ""
expect "purge removes the settings" "$(ls "$system/etc/glossix" 2>&1 | head -n 1)" \
  "ls: cannot access '$system/etc/glossix': No such file or directory"
expect "purge keeps the database by default" "$(test -f "$system$server_database" && echo kept)" kept
expect_in "purge says where the database stays" "$out" \
  "the dictionary stays on the Firebird server in localhost:$server_database, with its Firebird user glossix"
# Answered yes: the database goes, a copy of it stays.
# Installed again, the setup gives the kept user a new password and the
# service the kept database.
out=$(on_system env GLOSSIX_SAMPLE_DATA=yes dpkg -i /tmp/debs/new.deb 2>&1)
expect_in "installing after a purge finds the kept database" "$out" \
  "localhost:$server_database already holds rows: sample data not loaded"
expect_served "installed after a purge"
expect "the kept database holds every row" "$(dictionary_rows)" "$rows_before"
old_password=$(setting Password)
echo "glossix-server glossix-server/purge-database boolean true" | on_system debconf-set-selections
# The copies that this purge makes: the machine may hold older ones.
backups_before=$(ls "$system/var/backups")
new_backup() { comm -13 <(echo "$backups_before") <(ls "$system/var/backups") | grep -E "$1" | sed "s|^|$system/var/backups/|"; }
out=$(on_system env DEBIAN_FRONTEND=noninteractive apt-get purge -y glossix-server </dev/null 2>&1)
ran "purge with yes succeeds" $?
expect "purge with yes deletes the database" "$(ls "$system$server_database" 2>&1)" \
  "ls: cannot access '$system$server_database': No such file or directory"
out=$(printf 'select 1 from rdb$database;\n' |
      on_system env ISC_USER=glossix ISC_PASSWORD="$old_password" isql-fb -q "localhost:/var/lib/firebird/3.0/data/other.fdb" 2>&1)
expect_in "purge with yes drops the Firebird user" "$out" "Your user name and password are not defined"
backup=$(new_backup '^glossix-server-.*\.fbk$')
out=$(on_system gbak -c -user SYSDBA "${backup#$system}" /tmp/copy.fdb 2>&1)
expect "a copy of the deleted database restores" "$out" ""
expect "the copy holds every row" "$(printf "select count(*) from expressions;\n" | on_system isql-fb -q -user SYSDBA /tmp/copy.fdb 2>&1 | awk 'NF == 1 && $1 ~ /^[0-9]+$/ { print $1 }')" \
  "$(grep -c '^expression ' <<<"$rows_before")"
expect "the copy is root's alone" "$(stat -c '%U %a' "$backup" 2>&1)" "root 600"
expect "purge with yes deletes the old embedded database" "$(ls -d "$system/var/lib/glossix" 2>/dev/null)" ""
backup=$(new_backup '^glossix-server-.*\.tar\.gz$')
expect "a copy of the old embedded database" "$(tar -tzf "$backup" 2>&1 | grep -c '^glossix/glossix.fdb.moved-')" 1
expect "that copy is root's alone" "$(stat -c '%U %a' "$backup" 2>&1)" "root 600"
expect "the question is forgotten" "$(on_system debconf-show glossix-server 2>&1)" ""

# --- An upgrade with untouched settings ----------------------------------------------
# The previous version again, its settings as installed: the upgrade moves
# the dictionary before the untouched file could take the new defaults (and
# so name an empty database on the server).
echo "glossix-server glossix-server/purge-database boolean false" | on_system debconf-set-selections
on_system env GLOSSIX_SAMPLE_DATA=yes dpkg -i /tmp/debs/previous.deb >/dev/null 2>&1
expect "the previous version installs again" "$(package_status) $(setting DatabaseName)" \
  "ii 1.0.0 /var/lib/glossix/glossix.fdb"
rows_before=$(dictionary_rows)
out=$(on_system env DEBIAN_FRONTEND=noninteractive apt-get install -y /tmp/debs/new.deb </dev/null 2>&1)
ran "the upgrade with untouched settings succeeds" $?
expect_in "the upgrade moves the untouched installation's dictionary" "$out" \
  "moved the dictionary from /var/lib/glossix/glossix.fdb to localhost:$server_database"
expect "the settings name the server database" "$(setting DatabaseName)" "localhost:$server_database"
expect "the server database holds every row of the untouched installation" "$(dictionary_rows)" "$rows_before"
expect_served "after the upgrade with untouched settings"

# The same upgrade while the Firebird server is down: the dictionary stays
# in the embedded database, which keeps serving, until the setup moves it.
echo "glossix-server glossix-server/purge-database boolean true" | on_system debconf-set-selections
on_system env DEBIAN_FRONTEND=noninteractive apt-get purge -y glossix-server </dev/null >/dev/null 2>&1
on_system env GLOSSIX_SAMPLE_DATA=yes dpkg -i /tmp/debs/previous.deb >/dev/null 2>&1
rows_before=$(dictionary_rows)
on_system service firebird3.0 stop >/dev/null 2>&1
out=$(on_system env DEBIAN_FRONTEND=noninteractive apt-get install -y /tmp/debs/new.deb </dev/null 2>&1)
ran "the upgrade with the Firebird server down succeeds" $?
expect_in "the upgrade says why nothing moved" "$out" \
  "problem: the Firebird server at localhost does not answer: start it (service firebird3.0 start)"
expect "the settings still name the embedded database" "$(setting DatabaseName)" /var/lib/glossix/glossix.fdb
expect_served "after the upgrade with the Firebird server down"
on_system service firebird3.0 start >/dev/null 2>&1
out=$(on_system glossix-server-setup --server 2>&1)
ran "the move once the server runs" $?
expect "the settings name the server database after the move" "$(setting DatabaseName)" "localhost:$server_database"
expect "the server database holds every row after the move" "$(dictionary_rows)" "$rows_before"
expect_served "after the move"

echo "package lifecycle test: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
