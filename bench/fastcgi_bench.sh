#!/usr/bin/env bash
# glossixServer through lighttpd on 127.0.0.1 as a CGI program and as FastCGI
# workers, set beside the floor of FastCGI itself (a trivial libfcgi program
# under the same lighttpd configuration). Builds what it needs into
# BUILD_DIR (default build/), makes an embedded database and a Firebird
# server of its own (scripts/firebird-instance.sh), and stops everything at
# the end. Only one web server runs at a time.
#
#   bench/fastcgi_bench.sh table [BUILD_DIR] [SECONDS]
#       requests/s, p50 and p99 with 1, 2 and 8 clients for getWordById and
#       getGroups in every mode, each with forced writes on (Firebird's
#       default, durable) and off; SECONDS per cell (default 5)
#   bench/fastcgi_bench.sh compare [BUILD_DIR] [SECONDS] [WORKERS]
#       8 clients, forced writes on, best of two rounds: Glossix's persistent
#       workers beside PHP's SoapServer under php-fpm with a persistent PDO
#       connection to the same kind of database (bench/php-peer/; needs
#       php-fpm and php-interbase) and the trivial FastCGI program, each
#       with WORKERS processes (default 2), and the ratios
#   bench/fastcgi_bench.sh workers [BUILD_DIR] [SECONDS]
#       persistent workers, forced writes on, embedded and server: 2, 4 and
#       8 workers under 8 clients, reads (getWordById) and writes
#       (addExpression)
#   bench/fastcgi_bench.sh memory [BUILD_DIR] [REQUESTS]
#       resident size of one persistent worker after 1,000 and after
#       REQUESTS (default 20,000) calls of each operation, embedded and server
#   bench/fastcgi_bench.sh profile [BUILD_DIR] [SECONDS]
#       perf profile of one persistent worker (embedded) under 8 clients
#       calling getWordById (default 10 s): the top functions and libraries
#   bench/fastcgi_bench.sh syscalls [BUILD_DIR] [COUNT]
#       what one call costs the system and the engine, on the database with
#       forced writes on: the system calls of one persistent worker over
#       COUNT calls (default 1,000) of each operation (strace -c), with the
#       engine's own page counters of its attachment (MON$IO_STATS), and
#       those of one CGI process
#   bench/fastcgi_bench.sh attach [BUILD_DIR] [COUNT]
#       the cost of one remote attach+detach, as the CGI program pays it, under
#       the settings that may change it (wire encryption, authentication
#       plug-in, database linger), COUNT each (default 50)
set -euo pipefail
what=${1:-table}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${2:-$root/build}" && pwd)
state=$build/bench-fastcgi
source "$root/scripts/lib/lighttpd.sh"
source "$root/packaging/share/firebird.sh"

command -v wrk >/dev/null || { echo "wrk is not installed; run scripts/install-deps.sh --test" >&2; exit 1; }
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j2 --target glossixServer soap_load >/dev/null
rm -rf "$state"
mkdir -p "$state"
gcc -O2 -o "$state/floor_fastcgi" "$root/bench/floor_fastcgi.c" -lfcgi

instance=$state/firebird-instance
php_fpm=$(ls /usr/sbin/php-fpm* 2>/dev/null | head -n 1 || true)
cleanup() {
  stop_lighttpd "$state/lighttpd"
  stop_php_peer
  "$root/scripts/firebird-instance.sh" stop "$instance" || true
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# The embedded database and the one on the private server, with sample data
# and forced writes off (as the test databases; see docs/benchmarks.md), and
# a second embedded database with Firebird's default, forced writes on.
prepare_databases() {
  make_firebird_root "$state/firebird"
  create_dictionary_database "$state/firebird" "$state/firebird/glossix.fdb"
  use_async_writes "$state/firebird" "$state/firebird/glossix.fdb"
  write_settings "$state/embedded.conf" "$state/firebird/glossix.fdb" SYSDBA "" "$state/embedded.log" \
    "$state/firebird"
  create_dictionary_database "$state/firebird" "$state/firebird/forced.fdb"
  write_settings "$state/forced.conf" "$state/firebird/forced.fdb" SYSDBA "" "$state/forced.log" \
    "$state/firebird"
  "$root/scripts/firebird-instance.sh" start "$instance" > "$state/instance.env"
  "$root/scripts/firebird-instance.sh" dictionary "$instance" >> "$state/instance.env"
  local password database
  password=$(sed -n 's/^FIREBIRD_INSTANCE_PASSWORD=//p' "$state/instance.env")
  database=$(sed -n 's/^FIREBIRD_INSTANCE_DATABASE=//p' "$state/instance.env")
  write_settings "$state/server.conf" "$database" SYSDBA "$password" "$state/server.log" "$state/firebird"
}

# server_writes sync|async: forced writes of the private server's database.
server_writes() {
  local password database
  password=$(sed -n 's/^FIREBIRD_INSTANCE_PASSWORD=//p' "$state/instance.env")
  database=$(sed -n 's/^FIREBIRD_INSTANCE_DATABASE=//p' "$state/instance.env")
  env -u FIREBIRD -u FIREBIRD_LOCK gfix -write "$1" -user SYSDBA -password "$password" "$database"
}

# serve KIND SETTINGS MODE WORKERS: lighttpd with glossixServer (cgi or
# fastcgi) or the floor program (floor); sets url.
serve() {
  local kind=$1 settings=$2 mode=$3 workers=$4
  stop_lighttpd "$state/lighttpd"
  rm -rf "$state/lighttpd"
  case "$kind" in
    cgi) start_lighttpd "$state/lighttpd" "$build/server/glossixServer" "GLOSSIX_SETTINGS=$settings" ;;
    fastcgi) start_lighttpd_fastcgi "$state/lighttpd" "$build/server/glossixServer" "$workers" \
               "GLOSSIX_SETTINGS=$settings" "GLOSSIX_CONNECTION_MODE=$mode" ;;
    floor) start_lighttpd_fastcgi "$state/lighttpd" "$state/floor_fastcgi" "$workers" ;;
    php) start_php_peer "$workers" ;;
  esac
  url="http://127.0.0.1:$LIGHTTPD_PORT/cgi-bin/glossixServer.cgi/soap/IGlossixService"
}

# The lighttpd's FastCGI workers.
workers() { pgrep -P "$(cat "$state/lighttpd/lighttpd.pid")" || true; }

# load CLIENTS SECONDS [NAME=VALUE ...]: one wrk run; sets rps, p50, p99 (ms), failures.
load() {
  local clients=$1 seconds=$2 threads out
  shift 2
  threads=$(( clients < 2 ? clients : 2 ))
  out=$(env "$@" wrk -t "$threads" -c "$clients" -d "${seconds}s" --timeout 30s --latency \
          -s "$root/bench/soap_call.lua" "$url")
  rps=$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")
  p50=$(awk '$1 == "50%" {print $2}' <<<"$out" | to_ms)
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out" | to_ms)
  failures=$(awk '/^failures/ {print $2}' <<<"$out")
  local errors
  errors=$(awk '/Non-2xx|Socket errors/ {print}' <<<"$out")
  [[ -z "$errors" ]] || failures="$failures ($errors)"
}

to_ms() {
  awk '{ v = $1; if (v ~ /us$/) printf "%.2f", v / 1000; else if (v ~ /ms$/) printf "%.2f", v + 0;
         else if (v ~ /s$/) printf "%.2f", v * 1000; else print v }'
}

load_average() { cut -d' ' -f1-3 /proc/loadavg; }

# A call that must answer the operation's response, before a mode is timed.
check() {
  local answer
  answer=$(curl -s -H 'Content-Type: text/xml' \
    -H "SOAPAction: \"urn:GlossixServiceIntf-IGlossixService#getWordById\"" \
    --data '<?xml version="1.0"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema"><SOAP-ENV:Body><NS1:getWordById xmlns:NS1="urn:GlossixServiceIntf-IGlossixService"><id xsi:type="xsd:int">5</id><lang xsi:type="xsd:string">HU</lang></NS1:getWordById></SOAP-ENV:Body></SOAP-ENV:Envelope>' \
    "$url")
  [[ "$answer" == *"$1"* ]] || { echo "unexpected answer: $answer" >&2; exit 1; }
}

table() {
  local seconds=${3:-5}
  prepare_databases
  echo "# $(nproc) cores; load average before: $(load_average); $seconds s per cell; wrk on 127.0.0.1"
  printf "%-30s %-18s %7s %9s %8s %8s  %s\n" mode operation clients "req/s" "p50 ms" "p99 ms" failures
  local row kind settings mode name op clients expect
  # The durable default first in each pair: forced writes on.
  local -a rows=(
    "CGI embedded, forced|cgi|$state/forced.conf|"
    "CGI embedded, async|cgi|$state/embedded.conf|"
    "CGI server, forced|cgi|$state/server.conf||sync"
    "CGI server, async|cgi|$state/server.conf||async"
    "FastCGI per-call, forced|fastcgi|$state/forced.conf|PerCallConnection"
    "FastCGI per-call, async|fastcgi|$state/embedded.conf|PerCallConnection"
    "FastCGI persistent, forced|fastcgi|$state/forced.conf|PersistentConnection"
    "FastCGI persistent, async|fastcgi|$state/embedded.conf|PersistentConnection"
    "FastCGI pers. server, forced|fastcgi|$state/server.conf|PersistentConnection|sync"
    "FastCGI pers. server, async|fastcgi|$state/server.conf|PersistentConnection|async"
    "FastCGI floor (trivial)|floor||"
  )
  local writes
  for row in "${rows[@]}"; do
    IFS='|' read -r name kind settings mode writes <<<"$row"
    [[ -z "$writes" ]] || server_writes "$writes"
    serve "$kind" "$settings" "$mode" 2
    expect=""
    if [[ "$kind" == floor ]]; then check "ok"; else check "getWordByIdResponse"; expect=default; fi
    # Untimed: every worker makes its first attach (and the engine its first
    # start) here, not inside the first cell that reaches it.
    if [[ "$expect" == default ]]; then load 8 1 "OPERATION=getWordById"; else load 8 1 "EXPECT="; fi
    for op in getWordById getGroups; do
      for clients in 1 2 8; do
        if [[ "$expect" == default ]]; then
          load "$clients" "$seconds" "OPERATION=$op"
        else
          load "$clients" "$seconds" "OPERATION=$op" "EXPECT="
        fi
        printf "%-30s %-18s %7s %9s %8s %8s  %s\n" "$name" "$op" "$clients" "$rps" "$p50" "$p99" "$failures"
      done
    done
  done
  echo "# load average after: $(load_average)"
}

resident_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

memory() {
  local total=${3:-20000}
  prepare_databases
  echo "# resident size (VmRSS) of one persistent worker; load average $(load_average)"
  printf "%-10s %-18s %12s %12s %8s  %s\n" database operation "kB @1000" "kB @$total" growth failures
  local database op pid first second firstId f1 f2
  for database in embedded server; do
    serve fastcgi "$state/$database.conf" PersistentConnection 1
    check "getWordByIdResponse"
    pid=$(workers)
    # The first number that addExpression takes: the sample data ends at 11.
    firstId=12
    for op in getWordById getWordsByGroupId getGroups modifyExpression modifyGroup addExpression deleteWord addGroup; do
      local extra=() rest=()
      if [[ "$op" == deleteWord ]]; then extra=("$firstId"); rest=("$((firstId + 1000))"); fi
      f1=$("$build/bench/soap_load" "$url" "$op" 1000 "${extra[@]}")
      first=$(resident_kb "$pid")
      f2=$("$build/bench/soap_load" "$url" "$op" "$((total - 1000))" "${rest[@]}")
      second=$(resident_kb "$pid")
      printf "%-10s %-18s %12s %12s %7s%%  %s\n" "$database" "$op" "$first" "$second" \
        "$(awk -v a="$first" -v b="$second" 'BEGIN { printf "%.1f", (b - a) * 100 / a }')" \
        "${f1#failures } + ${f2#failures }"
    done
    [[ "$(workers)" == "$pid" ]] || echo "# the worker was replaced during the run"
  done
}

profile() {
  local seconds=${3:-10}
  command -v perf >/dev/null || { echo "perf is not installed (Debian linux-perf)" >&2; exit 1; }
  prepare_databases
  serve fastcgi "$state/embedded.conf" PersistentConnection 1
  check "getWordByIdResponse"
  local pid
  pid=$(workers)
  echo "# one persistent worker (embedded), 8 clients, getWordById, $seconds s; load average $(load_average)"
  ( sleep 1; perf record -F 2000 -g -p "$pid" -o "$state/perf.data" -- sleep "$((seconds - 2))" ) \
    >/dev/null 2>&1 &
  local recorder=$!
  load 8 "$seconds" "OPERATION=getWordById"
  wait "$recorder"
  echo "# $rps requests/s, p50 $p50 ms, p99 $p99 ms"
  echo "## share of the worker's samples by library"
  perf report -i "$state/perf.data" --no-children --sort dso --stdio -g none 2>/dev/null | grep -E '^ +[0-9]' | head -12
  echo "## top functions (self)"
  perf report -i "$state/perf.data" --no-children --sort dso,sym --stdio -g none 2>/dev/null | grep -E '^ +[0-9]' | head -30
}

# attach: a C loop over isc_attach_database/isc_detach_database against the
# private server, restarted with each variant of its settings; "alone" is the
# CGI program's case with no other attachment (the server opens and closes
# the database for each), "held" has one more attachment open throughout.
attach() {
  local count=${3:-50}
  prepare_databases
  gcc -O2 -o "$state/attach_loop" "$root/bench/attach_loop.c" -lfbclient
  local port password database
  port=$(sed -n 's/^FIREBIRD_INSTANCE_PORT=//p' "$state/instance.env")
  password=$(sed -n 's/^FIREBIRD_INSTANCE_PASSWORD=//p' "$state/instance.env")
  database="localhost/$port:$instance/db/glossix.fdb"
  mkdir -p "$state/client-root"
  ln -sfn "$state/firebird/root/intl" "$state/client-root/intl"
  ln -sfn "$state/firebird/root/plugins.conf" "$state/client-root/plugins.conf"
  sql() {
    printf "connect '%s' user 'SYSDBA' password '%s';\n%s\ncommit;\n" "$database" "$password" "$1" |
      env -u FIREBIRD -u FIREBIRD_LOCK isql-fb -q
  }
  echo "# remote attach+detach on 127.0.0.1, median and mean of $count in ms; load average $(load_average)"
  printf "%-58s %19s %19s\n" "settings (server firebird.conf; client; database)" "alone" "held"
  local row server client linger alone held
  for row in "(defaults: WireCrypt Required, AuthServer Srp)|||" \
             "no wire encryption (server Enabled, client Disabled)|WireCrypt = Enabled|WireCrypt = Disabled|" \
             "AuthServer = Srp256, Srp|AuthServer = Srp256, Srp||" \
             "database LINGER 60 s|||60"; do
    IFS='|' read -r name server client linger <<<"$row"
    printf '%s\n' "$server" > "$instance/extra.conf"
    "$root/scripts/firebird-instance.sh" restart "$instance"
    { echo "Providers = Remote"; echo "$client"; } > "$state/client-root/firebird.conf"
    [[ -z "$linger" ]] || sql "alter database set linger to $linger;"
    alone=$(FIREBIRD="$state/client-root" ATTACH_PASSWORD="$password" "$state/attach_loop" "$database" "$count" 2>&1)
    held=$(FIREBIRD="$state/client-root" ATTACH_PASSWORD="$password" "$state/attach_loop" "$database" "$count" hold 2>&1)
    [[ -z "$linger" ]] || sql "alter database drop linger;"
    printf "%-58s %19s %19s\n" "$name" "$alone" "$held"
  done
  : > "$instance/extra.conf"
}

# start_php_peer WORKERS: php-fpm with the peer on the forced-writes
# database, behind lighttpd; sets url.
start_php_peer() {
  local workers=$1 peer=$state/php-peer
  [[ -x "$php_fpm" ]] || { echo "php-fpm is not installed (Debian php-fpm php-interbase php-soap)" >&2; exit 1; }
  stop_php_peer
  mkdir -p "$peer"
  sed -e "s|@STATE_DIR@|$peer|g" -e "s|@WORKERS@|$workers|g" -e "s|@DATABASE@|$state/firebird/forced.fdb|g" \
      -e "s|@FIREBIRD_ROOT@|$state/firebird/root|g" -e "s|@FIREBIRD_LOCK@|$state/firebird/lock|g" \
      "$root/bench/php-peer/php-fpm.conf.in" > "$peer/php-fpm.conf"
  local as_root=()
  [[ $(id -u) -ne 0 ]] || as_root=(-R)
  "$php_fpm" "${as_root[@]}" -y "$peer/php-fpm.conf"
  wait_for_pid_file "$peer/php-fpm.pid"
  mkdir -p "$state/lighttpd/htdocs/cgi-bin"
  sed "s|@PHP_SOCKET@|$peer/php-fpm.sock|" "$root/bench/php-peer/lighttpd-php.conf.in" > "$peer/lighttpd.conf.in"
  launch_lighttpd "$state/lighttpd" "$root/bench/php-peer/glossix_peer.php" "$peer/lighttpd.conf.in" "$workers"
  ln -sf "$root/bench/php-peer/glossix_peer.php" "$state/lighttpd/htdocs/cgi-bin/glossixServer.cgi"
}

stop_php_peer() {
  [[ -z "$php_fpm" ]] || stop_pid_file "$state/php-peer/php-fpm.pid" "$(basename "$php_fpm")" || true
}

# best ROUNDS CLIENTS SECONDS [NAME=VALUE ...]: the best of ROUNDS wrk runs.
best() {
  local rounds=$1 best_rps=0 best_p50 best_p99 best_failures i
  shift
  for i in $(seq 1 "$rounds"); do
    load "$@"
    if awk -v a="$rps" -v b="$best_rps" 'BEGIN { exit !(a > b) }'; then
      best_rps=$rps best_p50=$p50 best_p99=$p99 best_failures=$failures
    fi
  done
  rps=$best_rps p50=$best_p50 p99=$best_p99 failures=$best_failures
}

compare() {
  local seconds=${3:-8} workers=${4:-2}
  prepare_databases
  echo "# $(nproc) cores; load average before: $(load_average); 8 clients, best of 2 rounds of $seconds s;" \
       "$workers worker processes each; databases with forced writes on"
  printf "%-44s %-12s %9s %8s %8s  %s\n" what operation "req/s" "p50 ms" "p99 ms" failures
  local -A rate
  local row name kind settings mode op extra
  for row in "Glossix FastCGI, persistent connections|fastcgi|$state/forced.conf|PersistentConnection" \
             "PHP SoapServer under php-fpm, persistent PDO|php||" \
             "a trivial FastCGI program (the floor)|floor||"; do
    IFS='|' read -r name kind settings mode <<<"$row"
    serve "$kind" "$settings" "$mode" "$workers"
    extra=()
    [[ "$kind" == floor ]] && extra=("EXPECT=")
    load 8 1 "OPERATION=getWordById" "${extra[@]}"
    for op in getWordById getGroups; do
      best 2 8 "$seconds" "OPERATION=$op" "${extra[@]}"
      rate[$kind.$op]=$rps
      printf "%-44s %-12s %9s %8s %8s  %s\n" "$name" "$op" "$rps" "$p50" "$p99" "$failures"
    done
    stop_php_peer
  done
  for op in getWordById getGroups; do
    awk -v op="$op" -v g="${rate[fastcgi.$op]}" -v p="${rate[php.$op]}" -v f="${rate[floor.$op]}" \
      'BEGIN { printf "# %s: %.2f times the PHP peer, %.2f of the floor\n", op, g / p, g / f }'
  done
  echo "# load average after: $(load_average)"
}

workers_table() {
  local seconds=${3:-5}
  prepare_databases
  server_writes sync
  echo "# $(nproc) cores; load average before: $(load_average); 8 clients, $seconds s per cell; forced writes on"
  printf "%-10s %8s %-14s %9s %8s %8s  %s\n" database workers operation "req/s" "p50 ms" "p99 ms" failures
  local database count op
  for database in forced server; do
    for count in 2 4 8; do
      serve fastcgi "$state/$database.conf" PersistentConnection "$count"
      check "getWordByIdResponse"
      load 8 1 "OPERATION=getWordById"
      for op in getWordById addExpression; do
        load 8 "$seconds" "OPERATION=$op"
        printf "%-10s %8s %-14s %9s %8s %8s  %s\n" "${database/forced/embedded}" "$count" "$op" "$rps" "$p50" \
          "$p99" "$failures"
      done
    done
  done
  echo "# load average after: $(load_average)"
}

# io_stats: page reads, writes, fetches and marks of the attachments other
# than the asking one, on the forced-writes database.
io_stats() {
  printf '%s\n' "set heading off;" \
    "select sum(i.mon\$page_reads), sum(i.mon\$page_writes), sum(i.mon\$page_fetches), sum(i.mon\$page_marks)" \
    "from mon\$attachments a join mon\$io_stats i on i.mon\$stat_id = a.mon\$stat_id" \
    "where a.mon\$attachment_id <> current_connection;" |
    embedded_isql "$state/firebird" "$state/firebird/forced.fdb" -user SYSDBA | awk 'NF == 4'
}

# per_call COUNT STRACE_FILE: strace -c's table as calls per call, busiest first.
per_call() {
  awk -v n="$1" '$NF ~ /^[a-z_0-9]+$/ && $1 ~ /^[0-9.]+$/ && $NF != "total" {
      printf "%s %.2f\n", $NF, $4 / n }' "$2" |
    sort -k2 -n -r | awk '$2 >= 0.01 { printf "  %-16s %6s\n", $1, $2 }'
}

syscalls() {
  local count=${3:-1000}
  command -v strace >/dev/null || { echo "strace is not installed" >&2; exit 1; }
  prepare_databases
  echo "# one persistent worker on the forced-writes database, $count calls each; load average $(load_average)"
  serve fastcgi "$state/forced.conf" PersistentConnection 1
  check "getWordByIdResponse"
  local pid op before after tracer
  pid=$(workers)
  for op in getWordById getGroups getWordsByGroupId addExpression; do
    "$build/bench/soap_load" "$url" "$op" 100 >/dev/null
    before=$(io_stats)
    strace -c -f -q -p "$pid" -o "$state/strace.$op" &
    tracer=$!
    sleep 0.5
    "$build/bench/soap_load" "$url" "$op" "$count" >/dev/null
    sleep 0.2
    kill -INT "$tracer"; wait "$tracer" || true
    after=$(io_stats)
    echo "## $op: system calls per call (strace -c)"
    per_call "$count" "$state/strace.$op"
    echo "## $op: engine pages per call (reads writes fetches marks), over $count more untraced calls"
    before=$(io_stats)
    "$build/bench/soap_load" "$url" "$op" "$count" >/dev/null
    after=$(io_stats)
    paste <(tr -s ' ' '\n' <<<"$before" | grep .) <(tr -s ' ' '\n' <<<"$after" | grep .) |
      awk -v n="$count" '{ printf "  %.2f", ($2 - $1) / n } END { print "" }'
  done
  stop_lighttpd "$state/lighttpd"
  echo "# one CGI process, getWordById (the whole process: start, attach, call, detach)"
  local body
  body='<?xml version="1.0"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema"><SOAP-ENV:Body><NS1:getWordById xmlns:NS1="urn:GlossixServiceIntf-IGlossixService"><id xsi:type="xsd:int">5</id><lang xsi:type="xsd:string">HU</lang></NS1:getWordById></SOAP-ENV:Body></SOAP-ENV:Envelope>'
  cgi_call() {
    printf '%s' "$body" | env -i GLOSSIX_SETTINGS="$state/forced.conf" REQUEST_METHOD=POST \
      SERVER_PROTOCOL=HTTP/1.1 PATH_INFO=/soap/IGlossixService CONTENT_TYPE=text/xml \
      CONTENT_LENGTH=${#body} HTTP_SOAPACTION='"urn:GlossixServiceIntf-IGlossixService#getWordById"' \
      "$@" "$build/server/glossixServer"
  }
  cgi_call >/dev/null
  cgi_call strace -c -f -q -o "$state/strace.cgi" >/dev/null
  per_call 1 "$state/strace.cgi"
  echo "## writes to the database file (pwrite64) and waits for the disk (fdatasync, fsync) of that process"
  cgi_call strace -f -q -e trace=pwrite64,fsync,fdatasync -o "$state/strace.cgi-writes" >/dev/null
  awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^(pwrite64|fsync|fdatasync)\(/) { sub(/\(.*/, "", $i); n[$i]++ } }
       END { for (k in n) printf "  %-16s %6d\n", k, n[k] }' "$state/strace.cgi-writes"
}

case "$what" in
  table) table "$@" ;;
  compare) compare "$@" ;;
  workers) workers_table "$@" ;;
  syscalls) syscalls "$@" ;;
  memory) memory "$@" ;;
  profile) profile "$@" ;;
  attach) attach "$@" ;;
  *) echo "usage: $0 table|compare|workers|memory|profile|syscalls|attach [BUILD_DIR] [...]" >&2; exit 2 ;;
esac
