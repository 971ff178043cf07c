#!/usr/bin/env bash
# The Debian packages as an operator gets them: their control data, files,
# modes and owners; then the server package unpacked into a throw-away root,
# made ready by its glossix-server-setup pointed at that root, and served
# through the configuration files it installs by Apache and by lighttpd on
# 127.0.0.1 (as www-data when this runs as root), answering getGroups and
# addExpression, a password checked when one is sent: first on the embedded
# database, then moved to a private Firebird server of the test's own. Its
# users and editors are added and removed by the setup command. Changes
# nothing outside its own temporary folder.
#   package_test.sh PACKAGE_DIR [no-client]
set -uo pipefail
packages=$1
with_client=1
[[ "${2:-}" == no-client ]] && with_client=0
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
source "$source_dir/scripts/lib/process.sh"
apache_modules=/usr/lib/apache2/modules

passed=0 failed=0
pass() { passed=$((passed + 1)); }
fail() { echo "FAILED: $*"; failed=$((failed + 1)); }
# expect NAME ACTUAL EXPECTED
expect() {
  if [[ "$2" == "$3" ]]; then pass; else fail "$1"$'\n'"  expected: $3"$'\n'"  actual:   $2"; fi
}
# expect_in NAME TEXT PART: TEXT contains PART
expect_in() {
  if [[ "$2" == *"$3"* ]]; then pass; else fail "$1: no \"$3\" in"$'\n'"$2"; fi
}

work=$(mktemp -d /tmp/glossix-package-test.XXXXXX)
chmod 755 "$work"
cleanup() {
  stop_pid_file "$work/apache/httpd.pid" apache2
  stop_pid_file "$work/apache-fcgid/httpd.pid" apache2
  stop_pid_file "$work/lighttpd/lighttpd.pid" lighttpd
  stop_pid_file "$work/lighttpd-fastcgi/lighttpd.pid" lighttpd
  stop_pid_file "$work/lighttpd-fastcgi-server/lighttpd.pid" lighttpd
  [[ -d "$work/firebird-server" ]] && "$source_dir/scripts/firebird-instance.sh" stop "$work/firebird-server"
  rm -rf "$work"
}
trap cleanup EXIT

if [[ $(id -u) -eq 0 ]]; then
  web_user=www-data
  as_web_user=(setpriv --reuid=www-data --regid=www-data --init-groups)
else
  web_user=$(id -un)
  as_web_user=()
fi
web_group=$(id -gn "$web_user")

# The newest of each: a build folder keeps the packages of earlier versions too.
server_deb=$(ls -t "$packages"/glossix-server_*.deb 2>/dev/null | head -n 1)
client_deb=$(ls -t "$packages"/glossix-client_*.deb 2>/dev/null | head -n 1)
[[ -f "$server_deb" ]] || { echo "no glossix-server package in $packages"; exit 1; }

# --- Control data ----------------------------------------------------------------
depends=$(dpkg-deb -f "$server_deb" Depends)
for package in libfbclient2 firebird3.0-server firebird3.0-server-core firebird3.0-utils apache2-utils libxml2 libfcgi0ldbl libc6 libstdc++6; do
  expect_in "glossix-server depends on $package" "$depends" "$package"
done
expect_in "glossix-server recommends a web server" "$(dpkg-deb -f "$server_deb" Recommends)" "apache2 | lighttpd"
for package in ucf debconf; do
  expect_in "glossix-server depends on $package" "$depends" "$package"
done
# The settings are no conffile: the administrator's values live there (ucf keeps them).
expect "conffiles of glossix-server" "$(dpkg-deb --info "$server_deb" conffiles)" \
  "/etc/apache2/conf-available/glossix-server.conf
/etc/apache2/conf-available/glossix-server-fcgid.conf
/etc/apache2/conf-available/glossix-server-limits.conf
/etc/lighttpd/conf-available/50-glossix.conf
/etc/lighttpd/conf-available/50-glossix-fastcgi.conf
/etc/logrotate.d/glossix"
mkdir "$work/control"
dpkg-deb --control "$server_deb" "$work/control"
for script in preinst postinst prerm postrm config; do
  expect "$script is executable" "$(stat -c %a "$work/control/$script")" 755
  sh -n "$work/control/$script" && pass || fail "$script is not valid sh"
done
expect "the purge question defaults to keeping the database" \
  "$(sed -n '/^Template: glossix-server\/purge-database$/,/^$/s/^Default: //p' "$work/control/templates")" false

# --- Files, modes and owners -----------------------------------------------------------
# "mode owner path" of every file and link; folders left out.
listing() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort -k3; }
expect "files of glossix-server" "$(listing "$server_deb")" \
  "-rw-r--r-- root/root ./etc/apache2/conf-available/glossix-server-fcgid.conf
-rw-r--r-- root/root ./etc/apache2/conf-available/glossix-server-limits.conf
-rw-r--r-- root/root ./etc/apache2/conf-available/glossix-server.conf
-rw-r--r-- root/root ./etc/lighttpd/conf-available/50-glossix-fastcgi.conf
-rw-r--r-- root/root ./etc/lighttpd/conf-available/50-glossix.conf
-rw-r--r-- root/root ./etc/logrotate.d/glossix
-rw-r--r-- root/root ./lib/systemd/system/glossix-backup.service
-rw-r--r-- root/root ./lib/systemd/system/glossix-backup.timer
-rwxr-xr-x root/root ./usr/lib/cgi-bin/glossixServer.cgi
-rw-r--r-- root/root ./usr/lib/glossix/firebird/firebird.conf
lrwxrwxrwx root/root ./usr/lib/glossix/firebird/intl
lrwxrwxrwx root/root ./usr/lib/glossix/firebird/plugins.conf
-rwxr-xr-x root/root ./usr/sbin/glossix-server-setup
-rw-r--r-- root/root ./usr/share/doc/glossix-server/changelog.Debian.gz
-rw-r--r-- root/root ./usr/share/doc/glossix-server/copyright
-rw-r--r-- root/root ./usr/share/glossix/backup.sh
-rw-r--r-- root/root ./usr/share/glossix/firebird.sh
-rw-r--r-- root/root ./usr/share/glossix/glossix.conf
-rw-r--r-- root/root ./usr/share/glossix/sample-data.sql
-rw-r--r-- root/root ./usr/share/glossix/schema.sql
-rw-r--r-- root/root ./usr/share/glossix/server.sh
-rw-r--r-- root/root ./usr/share/lintian/overrides/glossix-server
-rw-r--r-- root/root ./usr/share/man/man8/glossix-server-setup.8.gz
-rw-r--r-- root/root ./usr/share/man/man8/glossixServer.8.gz"
if [[ $with_client -eq 1 ]]; then
  [[ -f "$client_deb" ]] || fail "no glossix-client package in $packages"
  expect "files of glossix-client" "$(listing "$client_deb")" \
    "-rwxr-xr-x root/root ./usr/bin/glossix
-rwxr-xr-x root/root ./usr/bin/glossixClient
-rw-r--r-- root/root ./usr/share/applications/glossix-client.desktop
-rw-r--r-- root/root ./usr/share/doc/glossix-client/changelog.Debian.gz
-rw-r--r-- root/root ./usr/share/doc/glossix-client/copyright
-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/glossix.svg
-rw-r--r-- root/root ./usr/share/man/man1/glossix.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/glossixClient.1.gz"
  client_depends=$(dpkg-deb -f "$client_deb" Depends)
  for package in libqt6widgets6 libcurl4 libxml2 qt6-qpa-plugins; do
    expect_in "glossix-client depends on $package" "$client_depends" "$package"
  done
  mkdir "$work/client"
  dpkg-deb -x "$client_deb" "$work/client"
  desktop=$work/client/usr/share/applications/glossix-client.desktop
  expect "the desktop entry starts the client" "$(sed -n 's/^Exec=//p' "$desktop")" glossixClient
  expect "the desktop entry names the icon" "$(sed -n 's/^Icon=//p' "$desktop")" glossix
  for program in glossix glossixClient; do
    readelf -S "$work/client/usr/bin/$program" | grep -q debug_info && fail "$program is not stripped" || pass
  done
fi

root=$work/root
mkdir "$root"
dpkg-deb -x "$server_deb" "$root"
# The embedded engine that the package depends on, as this machine has it:
# the package's Firebird root links into it relatively.
source "$source_dir/packaging/share/firebird.sh"
mkdir -p "$root$(dirname "$(firebird_home)")"
ln -s "$(firebird_home)" "$root$(firebird_home)"
for file in glossix-server.conf glossix-server-fcgid.conf glossix-server-limits.conf; do
  cmp -s "$root/etc/apache2/conf-available/$file" "$source_dir/packaging/apache/$file" &&
    pass || fail "the Apache configuration $file is not packaging/apache/$file as it stands"
done
readelf -S "$root/usr/lib/cgi-bin/glossixServer.cgi" | grep -q debug_info &&
  fail "glossixServer.cgi is not stripped" || pass

# --- glossix-server-setup in the throw-away root ----------------------------------
setup=("$root/usr/sbin/glossix-server-setup" --root "$root" --user "$web_user")
# The embedded database first; the dictionary moves to a Firebird server below.
expect "the packaged settings name the Firebird server" \
  "$(grep -E '^(DatabaseName|UserName|Password)=' "$root/usr/share/glossix/glossix.conf")" \
  "DatabaseName=localhost:/var/lib/firebird/3.0/data/glossix.fdb
UserName=glossix
Password="
out=$("${setup[@]}" --embedded --sample-data 2>&1)
expect "setup exit status" "$?" 0
expect_in "setup writes the settings from the defaults" "$out" \
  "wrote $root/etc/glossix/glossix.conf from $root/usr/share/glossix/glossix.conf"
expect_in "--embedded names the embedded database" "$out" \
  "set DatabaseName=/var/lib/glossix/glossix.fdb in $root/etc/glossix/glossix.conf"
expect_in "setup makes the database" "$out" "made $root/var/lib/glossix/glossix.fdb with the schema and the sample data"
expect_in "setup says nothing is wrong" "$out" "glossix-server-setup: nothing is wrong"

# "owner:group mode" of what the setup (and so the package's postinst) makes.
log_group=$web_group
[[ $(id -u) -eq 0 ]] && getent group adm >/dev/null && log_group=adm
settings_owner=root
[[ $(id -u) -eq 0 ]] || settings_owner=$web_user
while read -r path expected; do
  expect "owner and mode of $path" "$(stat -c '%U:%G %a' "$root$path" 2>&1)" "$expected"
done <<EOF
/etc/glossix/glossix.conf $settings_owner:$web_group 640
/etc/glossix/users $settings_owner:$web_group 640
/var/lib/glossix $web_user:$web_group 750
/var/lib/glossix/glossix.fdb $web_user:$web_group 660
/var/lib/glossix/lock $web_user:$web_group 770
/var/log/glossix $web_user:$log_group 2750
/var/backups/glossix $settings_owner:$web_group 750
EOF
# The package's Firebird root is the one the run command and the tests use.
source "$source_dir/packaging/share/firebird.sh"
make_firebird_root "$work/firebird"
expect "the package's firebird.conf" "$(cat "$root/usr/lib/glossix/firebird/firebird.conf")" \
  "$(cat "$work/firebird/root/firebird.conf")"
# A link into /usr is relative, one into /etc absolute (Debian's rule).
for link in intl plugins.conf; do
  target=$(readlink "$work/firebird/root/$link")
  [[ "$target" == /usr/* ]] && target=$(realpath -m -s --relative-to=/usr/lib/glossix/firebird "$target")
  expect "the package's Firebird root links $link" "$(readlink "$root/usr/lib/glossix/firebird/$link")" "$target"
done

out=$("${setup[@]}" 2>&1)
expect "a second setup changes nothing" "$out" \
  "no web server serves Glossix yet: a2enconf glossix-server && a2enmod cgi (Apache) or lighty-enable-mod glossix (lighttpd)
glossix-server-setup: nothing is wrong"

# A settings file and a database that the web server's user cannot use:
# --check says so, one line each, and the setup puts both right.
settings_file=$root/etc/glossix/glossix.conf
database=$root/var/lib/glossix/glossix.fdb
if [[ $(id -u) -eq 0 ]]; then
  chmod 0600 "$settings_file"
  chown root:root "$database"
  chmod 0640 "$database"
else
  chmod 0200 "$settings_file"
  chmod 0440 "$database"
fi
out=$("${setup[@]}" --check 2>&1)
expect "check exit status with an unreadable settings file" "$?" 1
expect_in "check names the settings file" "$out" "problem: $web_user cannot read $settings_file ("
if [[ $(id -u) -eq 0 ]]; then
  expect "check reports each problem on one line" "$(grep -c '^problem: ' <<<"$out")" 2
  expect_in "check names the database" "$out" "problem: $web_user cannot read and write $database ("
  expect_in "check counts the problems" "$out" "glossix-server-setup: 2 problems"
else
  # As the web server's user itself, the setup cannot read the settings
  # either, and stops there.
  expect_in "check counts the problems" "$out" "glossix-server-setup: 1 problem"
fi
out=$("${setup[@]}" 2>&1)
expect "setup puts them right" "$?" 0
expect "setup restores the settings file's mode" "$(stat -c %a "$settings_file")" 640
expect "setup gives the database back" "$(stat -c '%U %a' "$database")" "$web_user 660"

# Rows stored with ids ahead of the generators (a restore, SQL): --check
# names each generator behind, the setup moves it up to the largest id.
"${as_web_user[@]}" env FIREBIRD="$root/usr/lib/glossix/firebird" FIREBIRD_LOCK="$root/var/lib/glossix/lock" \
  isql-fb -q -ch UTF8 -bail -user SYSDBA "$database" <<<"insert into expressions values (40, 1, 'EN', 'restored');
insert into groups values (9, 'restored'); commit;" || fail "rows with ids ahead could not be stored"
out=$("${setup[@]}" --check 2>&1)
expect "check exit status with generators behind" "$?" 1
expect_in "check names the expression generator" "$out" \
  "problem: the id generator gen_expressions_id (11) is behind the stored expression ids (largest 40)"
expect_in "check names the group generator" "$out" \
  "problem: the id generator gen_groups_id (4) is behind the stored group ids (largest 9)"
out=$("${setup[@]}" 2>&1)
expect_in "setup moves the expression generator" "$out" \
  "moved the id generator gen_expressions_id from 11 to 40, the largest stored expression id"
expect_in "setup moves the group generator" "$out" \
  "moved the id generator gen_groups_id from 4 to 9, the largest stored group id"
"${setup[@]}" --check >/dev/null 2>&1
expect "check after the setup" "$?" 0

# --- The daily backup ------------------------------------------------------------
# The timer and its service load without a complaint from systemd (the
# service pointed at the setup command in the root), the postinst enables
# the timer, and a backup made as the service makes it lands in the backup
# folder, for root and the web server's group only.
mkdir "$work/units"
cp "$root/lib/systemd/system/glossix-backup.timer" "$work/units/"
sed "s|/usr/sbin/glossix-server-setup|$root/usr/sbin/glossix-server-setup|" \
  "$root/lib/systemd/system/glossix-backup.service" > "$work/units/glossix-backup.service"
if command -v systemd-analyze >/dev/null; then
  expect "systemd accepts the backup units" \
    "$(cd "$work/units" && systemd-analyze verify --man=no glossix-backup.timer glossix-backup.service 2>&1; echo "status $?")" \
    "status 0"
fi
expect "the timer runs daily and catches up" "$(grep -E '^(OnCalendar|Persistent|WantedBy)=' "$work/units/glossix-backup.timer")" \
  "OnCalendar=daily
Persistent=true
WantedBy=timers.target"
expect "the service backs up" "$(grep '^ExecStart=' "$root/lib/systemd/system/glossix-backup.service")" \
  "ExecStart=/usr/sbin/glossix-server-setup --backup"
expect_in "the postinst enables the timer" "$(cat "$work/control/postinst")" "deb-systemd-helper enable glossix-backup.timer"
expect "the packaged settings keep 7 copies" "$(grep '^BackupKeep=' "$settings_file")" "BackupKeep=7"
out=$("${setup[@]}" --backup 2>&1)
expect "a backup's exit status" "$?" 0
expect_in "the backup is verified" "$out" "backed up $root/var/lib/glossix/glossix.fdb to $root/var/backups/glossix/glossix-"
copies=("$root"/var/backups/glossix/glossix-*.fbk)
expect "one copy in the backup folder" "${#copies[@]}" 1
expect "owner and mode of the copy" "$(stat -c '%U:%G %a' "${copies[0]}" 2>&1)" "$settings_owner:$web_group 640"

# --- Users and editors -----------------------------------------------------------
# The users file starts empty; the packaged settings let any signed-in user
# change the dictionary. --add-user writes a bcrypt hash with the password
# from standard input, --editor adds to a list of Editors (and leaves *),
# --remove-user takes the name out of both; owner and mode stay.
users_file=$root/etc/glossix/users
expect "the users file starts empty" "$(stat -c %s "$users_file")" 0
expect "the packaged settings' Editors and Readers" "$(grep -E '^(Editors|Readers)=' "$settings_file")" \
  "Editors=*
Readers="
# user_setup ARGS... < PASSWORD: the setup command's output and exit status.
user_setup() { "${setup[@]}" "$@" 2>&1; echo "status $?"; }
private_files() { stat -c '%U:%G %a' "$users_file" "$settings_file" | paste -sd ' '; }
files_before=$(private_files)
settings_before=$(cat "$settings_file")
expect "--add-user reads the password from standard input" "$(user_setup --add-user rita <<<'rita secret')" \
  "added rita to $users_file
glossix-server-setup: nothing is wrong
status 0"
expect "--editor leaves Editors=*" "$(user_setup --add-user bob --editor <<<'bob secret')" \
  "added bob to $users_file
Editors is * in $settings_file: every signed-in user may change the dictionary, bob among them
glossix-server-setup: nothing is wrong
status 0"
expect "the settings are unchanged" "$(cat "$settings_file")" "$settings_before"
expect "the users file holds bcrypt hashes" "$(cut -c1-8 "$users_file")" 'rita:$2y
bob:$2y$'
htpasswd -vb "$users_file" rita 'rita secret' >/dev/null 2>&1 && pass || fail "rita's password is not in $users_file"
sed -i 's/^Editors=.*/Editors=carol/' "$settings_file"
out=$(user_setup --add-user alice --editor <<<'alice secret')
expect_in "--editor adds to a list" "$out" "added alice to Editors in $settings_file"
user_setup --add-user bob --editor <<<'bob secret' >/dev/null
expect "the Editors list" "$(grep '^Editors=' "$settings_file")" "Editors=carol,alice,bob"
expect "--remove-user" "$(user_setup --remove-user alice)" \
  "removed alice from $users_file
removed alice from Editors in $settings_file
glossix-server-setup: nothing is wrong
status 0"
expect "the users left" "$(cut -d: -f1 "$users_file" | paste -sd ' ')" "rita bob"
expect "the editors left" "$(grep '^Editors=' "$settings_file")" "Editors=carol,bob"
expect "owners and modes are kept" "$(private_files)" "$files_before"
# A name is letters, digits and . _ - @ only: nothing else reaches a file.
for name in 'eve:x' 'eve,bob' '*' '-D' 'eve bob' $'eve\nbob' ''; do
  out=$(user_setup --add-user "$name" --editor <<<'eve secret')
  expect_in "the name '$name' is refused" "$out" "status 2"
done
expect "refused names change nothing" "$(cut -d: -f1 "$users_file" | paste -sd ' ') $(grep '^Editors=' "$settings_file")" \
  "rita bob Editors=carol,bob"

# Web server configurations enabled without their modules, and the CGI and
# FastCGI ones of a server together: --check names each.
mkdir -p "$root/etc/apache2/conf-enabled" "$root/etc/lighttpd/conf-enabled"
ln -s ../conf-available/glossix-server.conf "$root/etc/apache2/conf-enabled/glossix-server.conf"
ln -s ../conf-available/glossix-server-fcgid.conf "$root/etc/apache2/conf-enabled/glossix-server-fcgid.conf"
ln -s ../conf-available/50-glossix-fastcgi.conf "$root/etc/lighttpd/conf-enabled/50-glossix-fastcgi.conf"
out=$("${setup[@]}" --check 2>&1)
expect "check exit status with web servers set up wrong" "$?" 1
expect "check names each web server problem" "$(grep '^problem: ' <<<"$out")" \
  "problem: Apache serves glossix-server.conf but runs no CGI module: a2enmod cgi
problem: Apache serves glossix-server-fcgid.conf but runs no mod_fcgid: a2enmod fcgid
problem: Apache serves both glossix-server.conf and glossix-server-fcgid.conf: a2disconf one of them
problem: lighttpd serves 50-glossix-fastcgi.conf without 10-fastcgi.conf: lighty-enable-mod fastcgi"
rm -r "$root/etc/apache2/conf-enabled" "$root/etc/lighttpd/conf-enabled"

# --- Serving the installed layout -----------------------------------------------------
# The installed files name Debian's paths; pointed into the root here, as
# the web server tests point packaging/apache/glossix-server.conf at their folders.
for file in etc/glossix/glossix.conf etc/apache2/conf-available/glossix-server.conf \
            etc/apache2/conf-available/glossix-server-fcgid.conf etc/lighttpd/conf-available/50-glossix.conf \
            etc/lighttpd/conf-available/50-glossix-fastcgi.conf; do
  sed -i -e "s|/etc/glossix/|$root/etc/glossix/|g" -e "s|/var/lib/glossix/|$root/var/lib/glossix/|g" \
    -e "s|/var/log/glossix/|$root/var/log/glossix/|g" -e "s|/usr/lib/cgi-bin|$root/usr/lib/cgi-bin|g" \
    "$root/$file"
done
# The same settings, readable by root alone: the program must say so.
unreadable=$work/unreadable.conf
cp "$root/etc/glossix/glossix.conf" "$unreadable"
chmod 0600 "$unreadable"
[[ $(id -u) -eq 0 ]] || chmod 0200 "$unreadable"

namespace=urn:GlossixServiceIntf-IGlossixService
envelope() {
  printf '%s' "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><SOAP-ENV:Body><NS1:$1 xmlns:NS1=\"$namespace\">${2:-}</NS1:$1></SOAP-ENV:Body></SOAP-ENV:Envelope>"
}
# call URL OPERATION [ARGUMENTS]: the status code, a line break, the body;
# signed in as sign_in (USER:PASSWORD) when that is set.
sign_in=
call() {
  curl -sS --max-time 20 -o "$work/body" -w '%{http_code}\n' -H 'Content-Type: text/xml' ${sign_in:+-u "$sign_in"} \
    -H "SOAPAction: \"$namespace#$2\"" --data-binary "$(envelope "$2" "${3:-}")" \
    "$1/soap/IGlossixService" 2>&1
  cat "$work/body" 2>/dev/null
}
# Answers getGroups anonymously and addExpression to the editor bob only, and
# turns a wrong password away, at URL, as server NAME.
check_service() {
  local name=$1 url=$2 out
  out=$(sign_in='bob:wrong' call "$url" getGroups)
  expect_in "$name: a wrong password is turned away" "$out" "401"$'\n'
  out=$(call "$url" getGroups)
  expect_in "$name: getGroups answers" "$out" "200"$'\n'
  # Text travels one byte per character: the UTF-8 bytes of "Állatok" as ISO 8859-1.
  expect_in "$name: getGroups lists the sample groups" "$out" \
    "<group xsi:type=\"xsd:string\">$(printf 'Állatok' | iconv -f ISO-8859-1 -t UTF-8)</group>"
  out=$(call "$url" addExpression '<id xsi:type="xsd:int">-1</id><lang xsi:type="xsd:string">EN</lang><gid xsi:type="xsd:int">1</gid><expression xsi:type="xsd:string">'"$name"' anonymous</expression>')
  expect_in "$name: an anonymous addExpression is asked to sign in" "$out" "401"$'\n'
  expect_in "$name: the refusal names the operation" "$out" "Sign in to call addExpression"
  out=$(sign_in='bob:bob secret' call "$url" addExpression '<id xsi:type="xsd:int">-1</id><lang xsi:type="xsd:string">EN</lang><gid xsi:type="xsd:int">1</gid><expression xsi:type="xsd:string">'"$name"' package</expression>')
  expect_in "$name: addExpression answers" "$out" "200"$'\n'
  expect_in "$name: addExpression returns the expression" "$out" ">$name package</value>"
}

free_port() { echo $(( 20000 + (RANDOM % 20000) )); }

# Apache: the private httpd of the tests, including the installed
# glossix-server.conf and glossix-server-limits.conf; a second ScriptAlias
# gives the program the unreadable settings file.
apache=$work/apache
mkdir -p "$apache/htdocs" "$apache/run"
cat "$root/etc/apache2/conf-available/glossix-server.conf" \
  "$root/etc/apache2/conf-available/glossix-server-limits.conf" > "$apache/glossix.conf"
cat >> "$apache/glossix.conf" <<EOF
ScriptAlias /unreadable-cgi/ $root/usr/lib/cgi-bin/
<Location "/unreadable-cgi/">
    SetEnv GLOSSIX_SETTINGS $unreadable
    SetEnv GLOSSIX_LOG $work/fallback.log
</Location>
EOF
# start_test_apache DIR [MODULE_LINES]: the private httpd of the tests in DIR
# (its glossix.conf there), MODULE_LINES in place of @MORE_MODULES@, on a
# free port of 127.0.0.1, as the web server's user; sets port.
start_test_apache() {
  local dir=$1 modules=${2:-} attempt
  [[ $(id -u) -eq 0 ]] && chown -R www-data:www-data "$dir"
  for attempt in $(seq 1 20); do
    port=$(free_port)
    sed -e "s|@STATE_DIR@|$dir|g" -e "s|@PORT@|$port|g" -e "s|@MODULES@|$apache_modules|g" \
      -e "s|^@MORE_MODULES@\$|$modules|" "$source_dir/scripts/lib/httpd.conf.in" > "$dir/httpd.conf"
    if "${as_web_user[@]}" /usr/sbin/apache2 -f "$dir/httpd.conf" -k start 2>>"$work/apache-start.log" &&
       wait_for_pid_file "$dir/httpd.pid"; then
      return 0
    fi
  done
  return 1
}
apache_started=0
start_test_apache "$apache" && apache_started=1
if [[ $apache_started -eq 1 ]]; then
  pass
  apache_port=$port
  check_service Apache "http://127.0.0.1:$port/cgi-bin/glossixServer.cgi"
  # A program in its place shows what the sign-in hands on: the user, not
  # the password.
  program=$root/usr/lib/cgi-bin/glossixServer.cgi
  mv "$program" "$program.real"
  printf '#!/bin/sh\nprintf "Content-Type: text/plain\\n\\nuser=%%s authorization=%%s\\n" "$REMOTE_USER" "${HTTP_AUTHORIZATION:+sent}"\n' \
    > "$program"
  chmod 755 "$program"
  expect "Apache hands the program the user and not the password" \
    "$(curl -sS --max-time 20 -u 'bob:bob secret' "http://127.0.0.1:$port/cgi-bin/glossixServer.cgi" 2>&1)" \
    "user=bob authorization="
  # The configuration is the program's alone: another one in its folder is not served.
  cp "$program" "$root/usr/lib/cgi-bin/other.cgi"
  code=$(curl -sS --max-time 20 -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/cgi-bin/other.cgi" 2>&1)
  [[ "$code" != 200 ]] && pass || fail "Apache runs another program in the folder: status $code"
  rm "$root/usr/lib/cgi-bin/other.cgi"
  mv -f "$program.real" "$program"
  out=$(call "http://127.0.0.1:$port/unreadable-cgi/glossixServer.cgi" getGroups)
  expect_in "Apache: an unreadable settings file is named in the fault" "$out" \
    "<faultstring>Cannot read settings file \"$unreadable\". Permission denied</faultstring>"
else
  fail "Apache did not start: $(cat "$work/apache-start.log" "$apache/error.log" 2>/dev/null)"
fi

# The installed glossix.conf also loads under Debian's default Apache modules:
# a threaded MPM with mod_cgid instead of prefork with mod_cgi.
cat > "$work/apache-event.conf" <<EOF
ServerRoot "$apache"
ServerName 127.0.0.1
Listen 127.0.0.1:80
PidFile "$apache/event.pid"
ErrorLog "$apache/event-error.log"
DefaultRuntimeDir "$apache/run"
LoadModule mpm_event_module $apache_modules/mod_mpm_event.so
LoadModule authz_core_module $apache_modules/mod_authz_core.so
LoadModule alias_module $apache_modules/mod_alias.so
LoadModule cgid_module $apache_modules/mod_cgid.so
LoadModule env_module $apache_modules/mod_env.so
LoadModule reqtimeout_module $apache_modules/mod_reqtimeout.so
LoadModule authn_core_module $apache_modules/mod_authn_core.so
LoadModule authn_file_module $apache_modules/mod_authn_file.so
LoadModule authz_user_module $apache_modules/mod_authz_user.so
LoadModule auth_basic_module $apache_modules/mod_auth_basic.so
Include "$root/etc/apache2/conf-available/glossix-server.conf"
Include "$root/etc/apache2/conf-available/glossix-server-limits.conf"
EOF
out=$(/usr/sbin/apache2 -t -f "$work/apache-event.conf" 2>&1)
expect_in "glossix-server.conf loads with mpm_event and mod_cgid" "$out" "Syntax OK"
# And glossix-server-fcgid.conf under the same, with mod_fcgid.
sed -e "s|^LoadModule cgid_module .*|LoadModule fcgid_module $apache_modules/mod_fcgid.so|" \
  -e "s|conf-available/glossix-server.conf|conf-available/glossix-server-fcgid.conf|" -e "s|event.pid|fcgid.pid|" \
  "$work/apache-event.conf" > "$work/apache-fcgid.conf"
out=$(/usr/sbin/apache2 -t -f "$work/apache-fcgid.conf" 2>&1)
expect_in "glossix-server-fcgid.conf loads with mpm_event and mod_fcgid" "$out" "Syntax OK"

# start_test_lighttpd DIR CONFIG_LINES: lighttpd on a free port of 127.0.0.1
# with DIR as its folder and CONFIG_LINES after the common settings, as the
# web server's user; sets port; fails when it does not start.
start_test_lighttpd() {
  local dir=$1 lines=$2 attempt
  [[ $(id -u) -eq 0 ]] && chown -R www-data:www-data "$dir"
  for attempt in $(seq 1 20); do
    port=$(free_port)
    cat > "$dir/lighttpd.conf" <<EOF
server.document-root = "$dir/htdocs"
server.bind          = "127.0.0.1"
server.port          = $port
server.errorlog      = "$dir/error.log"
server.pid-file      = "$dir/lighttpd.pid"
$lines
EOF
    if "${as_web_user[@]}" /usr/sbin/lighttpd -f "$dir/lighttpd.conf" 2>>"$work/lighttpd-start.log" &&
       wait_for_pid_file "$dir/lighttpd.pid"; then
      return 0
    fi
  done
  return 1
}

# lighttpd: Debian's auth, cgi and setenv modules, as lighty-enable-mod
# glossix enables them (in this order), and the installed 50-glossix.conf.
lighttpd=$work/lighttpd
mkdir -p "$lighttpd/htdocs"
for module in 05-auth 05-setenv 10-cgi; do
  sed "s|/usr/lib/cgi-bin|$root/usr/lib/cgi-bin|g" "/etc/lighttpd/conf-available/$module.conf" \
    > "$lighttpd/$module.conf"
done
cp "$root/etc/lighttpd/conf-available/50-glossix.conf" "$lighttpd/50-glossix.conf"
if start_test_lighttpd "$lighttpd" "server.modules       = (\"mod_alias\")
include \"$lighttpd/05-auth.conf\"
include \"$lighttpd/05-setenv.conf\"
include \"$lighttpd/10-cgi.conf\"
include \"$lighttpd/50-glossix.conf\""; then
  pass
  lighttpd_port=$port
  check_service lighttpd "http://127.0.0.1:$port/cgi-bin/glossixServer.cgi"
else
  fail "lighttpd did not start: $(cat "$work/lighttpd-start.log" "$lighttpd/error.log" 2>/dev/null)"
fi

# Both servers wrote the operation log where the settings put it.
log=$root/var/log/glossix/glossix.log
expect "the log is the web server user's" "$(stat -c '%U:%G' "$log" 2>&1)" "$web_user:$log_group"
expect "both servers' four calls are in the log" "$(grep -c '^connected\.' "$log" 2>/dev/null)" 4

# start_fastcgi_lighttpd DIR: lighttpd with FastCGI workers instead, in DIR:
# Debian's auth, fastcgi and setenv modules, as lighty-enable-mod
# glossix-fastcgi enables them, and the installed 50-glossix-fastcgi.conf
# with its socket in a folder of its own; sets port.
start_fastcgi_lighttpd() {
  local dir=$1 module
  mkdir -p "$dir/htdocs"
  for module in 05-auth 05-setenv 10-fastcgi; do
    cp "/etc/lighttpd/conf-available/$module.conf" "$dir/$module.conf"
  done
  sed "s|/run/lighttpd/|$dir/|g" "$root/etc/lighttpd/conf-available/50-glossix-fastcgi.conf" \
    > "$dir/50-glossix-fastcgi.conf"
  start_test_lighttpd "$dir" "include \"$dir/05-auth.conf\"
include \"$dir/05-setenv.conf\"
include \"$dir/10-fastcgi.conf\"
include \"$dir/50-glossix-fastcgi.conf\""
}
lighttpd=$work/lighttpd-fastcgi
if start_fastcgi_lighttpd "$lighttpd"; then
  pass
  attached_before=$(grep -c '^connected\.' "$log")
  check_service "lighttpd FastCGI" "http://127.0.0.1:$port/cgi-bin/glossixServer.cgi"
  # Stopping lighttpd stops its workers, which detach first.
  stop_pid_file "$lighttpd/lighttpd.pid" lighttpd
  for i in $(seq 1 50); do pgrep -f "$root/usr/lib/cgi-bin/glossixServer.cgi" >/dev/null || break; sleep 0.1; done
  expect "the workers attached and detached" "$(grep -c '^disconnected\.' "$log")" \
    "$(grep -c '^connected\.' "$log")"
  attached=$(grep -c '^connected\.' "$log")
  (( attached > attached_before && attached <= attached_before + 2 )) && pass ||
    fail "the two workers attached $((attached - attached_before)) times"
else
  fail "lighttpd with FastCGI did not start: $(cat "$work/lighttpd-start.log" "$lighttpd/error.log" 2>/dev/null)"
fi

# --- The log's rotation ---------------------------------------------------------
# The packaged logrotate file, pointed at the root (and, unprivileged, at this
# user), rotates the log by renaming it and leaves the new file to the service.
if command -v logrotate >/dev/null; then
  sed -e "s|/var/log/glossix/|$root/var/log/glossix/|" -e "s|^\([[:space:]]*su \).*|\1$web_user $log_group|" \
    "$root/etc/logrotate.d/glossix" > "$work/logrotate.conf"
  entries=$(grep -c '' "$log")
  out=$(logrotate -f -s "$work/logrotate.state" "$work/logrotate.conf" 2>&1)
  expect "logrotate rotates the log" "$out status $?" " status 0"
  expect "the rotated log holds every entry, uncompressed" "$(grep -c '' "$log.1" 2>&1)" "$entries"
  [[ ! -e "$log" ]] && pass || fail "logrotate made a new log: the service makes it"
else
  echo "logrotate is not installed: the log's rotation is not checked"
fi

# --- The dictionary on a Firebird server --------------------------------------------
# A private Firebird server stands in for the system's, its administrator's
# password where Debian's firebird3.0-server keeps it. --server moves the
# embedded dictionary there, owned by a Firebird user of the service's own,
# and every server answers from it: Apache and lighttpd, CGI and FastCGI.
fbserver=$work/firebird-server
eval "$("$source_dir/scripts/firebird-instance.sh" start "$fbserver")"
install -d "$root/etc/firebird/3.0"
(umask 077; printf 'ISC_USER=sysdba\nISC_PASSWORD="%s"\n' "$FIREBIRD_INSTANCE_PASSWORD" > "$root/etc/firebird/3.0/SYSDBA.password")
server_database=localhost/$FIREBIRD_INSTANCE_PORT:$fbserver/db/glossix.fdb
# The settings as installed (the serving above pointed their paths into the root).
sed -i -e "s|$root/|/|g" "$settings_file"
# Every row of the database that the settings name, one line each.
rows() {
  local name env=() db_user db_password
  name=$(sed -n 's/^DatabaseName=//p' "$settings_file")
  db_user=$(sed -n 's/^UserName=//p' "$settings_file")
  db_password=$(sed -n 's/^Password=//p' "$settings_file")
  if [[ "$name" == /* ]]; then
    name=$root$name
    env=(FIREBIRD="$root/usr/lib/glossix/firebird" FIREBIRD_LOCK="$root/var/lib/glossix/lock")
  fi
  printf "select 'expression', id, lang, expression from expressions order by id, lang;\nselect 'group', id, groupname from groups order by id;\n" |
    ISC_USER=$db_user ISC_PASSWORD=$db_password "${as_web_user[@]}" env "${env[@]}" isql-fb -q -ch UTF8 "$name" 2>&1 |
    grep -E '^(expression|group|Statement|[A-Z])' | sed 's/[[:space:]]*$//'
}
rows_before=$(rows)
expect_in "the embedded database holds the rows the servers added" "$rows_before" "lighttpd FastCGI package"
out=$("${setup[@]}" --server "$server_database" 2>&1)
expect "--server exit status" "$?" 0
expect_in "--server makes the service's Firebird user" "$out" \
  "made the Firebird user glossix on localhost/$FIREBIRD_INSTANCE_PORT (its password is in $settings_file)"
expect_in "--server moves every row" "$out" \
  "moved the dictionary from $root/var/lib/glossix/glossix.fdb to $server_database ($(grep -c '^group ' <<<"$rows_before") groups, $(grep -c '^expression ' <<<"$rows_before") expressions)"
expect "the settings name the server and its user" "$(grep -E '^(DatabaseName|UserName)=' "$settings_file")" \
  "DatabaseName=$server_database
UserName=glossix"
password=$(sed -n 's/^Password=//p' "$settings_file")
[[ "$password" =~ ^[A-Za-z0-9]{24}$ ]] && pass || fail "the Firebird user's password is not 24 random letters and digits: '$password'"
expect "the settings keep their owner and mode" "$(stat -c '%U:%G %a' "$settings_file")" "$settings_owner:$web_group 640"
expect "the server database holds every row" "$(rows)" "$rows_before"
moved=("$root"/var/lib/glossix/glossix.fdb.moved-*)
[[ -f "${moved[0]}" && ! -e "$root/var/lib/glossix/glossix.fdb" ]] && pass ||
  fail "the embedded database is not kept as glossix.fdb.moved-<time>: $(ls "$root/var/lib/glossix")"
# The user owns the dictionary and nothing more: no other database, no administration.
out=$(printf "create database '%s';\n" "localhost/$FIREBIRD_INSTANCE_PORT:$fbserver/db/other.fdb" |
      ISC_USER=glossix ISC_PASSWORD=$password isql-fb -q 2>&1)
expect_in "the service's user cannot create databases" "$out" "no permission for CREATE access to DATABASE"
out=$(printf "create user intruder password 'x';\n" |
      ISC_USER=glossix ISC_PASSWORD=$password isql-fb -q "$server_database" 2>&1)
expect_in "the service's user cannot make users" "$out" "no permission for INSERT access to TABLE PLG\$SRP_VIEW"
out=$(printf 'set list on;\nselect mon$owner from mon$database;\n' |
      ISC_USER=glossix ISC_PASSWORD=$password isql-fb -q "$server_database" 2>&1)
expect "the service's user owns the dictionary" "$(awk 'NF { print $2 }' <<<"$out")" GLOSSIX
out=$("${setup[@]}" 2>&1)
expect "a setup after the move changes nothing" "$out" \
  "no web server serves Glossix yet: a2enconf glossix-server && a2enmod cgi (Apache) or lighty-enable-mod glossix (lighttpd)
glossix-server-setup: nothing is wrong"

# --check names a server that does not answer, a user who cannot sign in and
# a database that is not there; the setup gives the user the settings'
# password again.
cp -p "$settings_file" "$work/server-settings"
while IFS='|' read -r key value expected; do
  cp -p "$work/server-settings" "$settings_file"
  sed -i "s|^$key=.*|$key=$value|" "$settings_file"
  out=$("${setup[@]}" --check 2>&1)
  expect "check with $key=$value: exit status" "$?" 1
  expect "check with $key=$value" "$(grep '^problem: ' <<<"$out")" "problem: $expected"
done <<TABLE
DatabaseName|localhost/1:$fbserver/db/glossix.fdb|the Firebird server at localhost/1 does not answer: start it (service firebird3.0 start), then run glossix-server-setup again
Password|wrong|the Firebird user glossix cannot sign in to localhost/$FIREBIRD_INSTANCE_PORT with the password in $settings_file
DatabaseName|localhost/$FIREBIRD_INSTANCE_PORT:$fbserver/db/missing.fdb|the database localhost/$FIREBIRD_INSTANCE_PORT:$fbserver/db/missing.fdb is not there
TABLE
cp -p "$work/server-settings" "$settings_file"
printf "alter user glossix password 'changed elsewhere';\n" |
  ISC_USER=sysdba ISC_PASSWORD=$FIREBIRD_INSTANCE_PASSWORD isql-fb -q "$server_database" >/dev/null 2>&1
out=$("${setup[@]}" 2>&1)
expect_in "setup gives the user the settings' password again" "$out" \
  "gave the Firebird user glossix on localhost/$FIREBIRD_INSTANCE_PORT the password in $settings_file"
"${setup[@]}" --check >/dev/null 2>&1
expect "check after the setup" "$?" 0

# A backup through the server, and its restore: a new database beside the
# old one, which the settings name; what was written after the backup is
# not in it, and the old database stays, shut.
copy=$work/server-backup.fbk
out=$("${setup[@]}" --backup "$copy" 2>&1)
expect_in "a backup through the server" "$out" "backed up $server_database to $copy (verified: "
printf "insert into groups values (77, 'after the backup'); commit;\n" |
  ISC_USER=glossix ISC_PASSWORD=$password isql-fb -q "$server_database" 2>&1
out=$("${setup[@]}" --restore "$copy" 2>&1)
expect "a restore on the server: exit status" "$?" 0
restored=$(sed -n 's/^DatabaseName=//p' "$settings_file")
expect_in "the restore names the restored database" "$out" \
  "restored $restored from $copy ($(grep -c '^group ' <<<"$rows_before") groups, $(grep -c '^expression ' <<<"$rows_before") expressions), and the settings name it; the old database $server_database stays, shut"
[[ "$restored" == "${server_database%.fdb}"-restored-*.fdb ]] && pass || fail "the restored database's name: $restored"
expect "the restored database holds the backup's rows" "$(rows)" "$rows_before"
out=$(printf 'select 1 from rdb$database;\n' | ISC_USER=glossix ISC_PASSWORD=$password isql-fb -q "$server_database" 2>&1)
expect_in "the old database is shut" "$out" "shutdown"
server_database=$restored

# Serving: the CGI servers read the new settings with each request; FastCGI
# workers start on them.
sed -i -e "s|/etc/glossix/|$root/etc/glossix/|g" -e "s|/var/lib/glossix/|$root/var/lib/glossix/|g" \
  -e "s|/var/log/glossix/|$root/var/log/glossix/|g" "$settings_file"
[[ $apache_started -eq 1 ]] && check_service "Apache on the server" "http://127.0.0.1:$apache_port/cgi-bin/glossixServer.cgi"
check_service "lighttpd on the server" "http://127.0.0.1:$lighttpd_port/cgi-bin/glossixServer.cgi"
# Apache with mod_fcgid and the installed glossix-server-fcgid.conf (its
# paths pointed into the root above).
apache=$work/apache-fcgid
mkdir -p "$apache/htdocs" "$apache/run/fcgid"
cat "$root/etc/apache2/conf-available/glossix-server-fcgid.conf" \
  "$root/etc/apache2/conf-available/glossix-server-limits.conf" > "$apache/glossix.conf"
if start_test_apache "$apache" "LoadModule fcgid_module $apache_modules/mod_fcgid.so\nFcgidIPCDir $apache/run/fcgid\nFcgidProcessTableFile $apache/run/fcgid-table"; then
  pass
  check_service "Apache FastCGI on the server" "http://127.0.0.1:$port/cgi-bin/glossixServer.cgi"
else
  fail "Apache with mod_fcgid did not start: $(cat "$work/apache-start.log" "$apache/error.log" 2>/dev/null)"
fi
lighttpd=$work/lighttpd-fastcgi-server
if start_fastcgi_lighttpd "$lighttpd"; then
  pass
  check_service "lighttpd FastCGI on the server" "http://127.0.0.1:$port/cgi-bin/glossixServer.cgi"
else
  fail "lighttpd with FastCGI did not start: $(cat "$work/lighttpd-start.log" "$lighttpd/error.log" 2>/dev/null)"
fi
sed -i -e "s|$root/|/|g" "$settings_file"
expect "the server database holds the rows each server added" \
  "$(rows | grep -c '^expression .* on the server package$')" 4

# --- lintian and hardening-check --------------------------------------------------
# Debian's own checks: no error and no warning but the ones the package
# overrides (usr/share/lintian/overrides), and every program hardened. Not
# control flow integrity: the linker marks a program with it only when every
# object has it, and Debian 12's C start files (Scrt1.o, crti.o) do not.
debs=("$server_deb")
[[ $with_client -eq 1 ]] && debs+=("$client_deb")
out=$(lintian --no-tag-display-limit "${debs[@]}" 2>&1)
expect "lintian finds no error or warning" "$(grep -E '^[EW]: ' <<<"$out")" ""
# The window's own code has no call that fortify can check (its memcpy and
# memmove run on sizes known at run time only, inside std::string and Qt),
# so no protected function can be seen in it.
checks=("$root/usr/lib/cgi-bin/glossixServer.cgi")
[[ $with_client -eq 1 ]] && checks+=("$work/client/usr/bin/glossix" "--nofortify $work/client/usr/bin/glossixClient")
for check in "${checks[@]}"; do
  out=$(hardening-check --nocfprotection $check 2>&1) && pass || fail "hardening-check $check:"$'\n'"$out"
done

echo "package test: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
