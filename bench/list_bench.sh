#!/usr/bin/env bash
# A dictionary with a long list: seeds a database of its own with ROWS
# expression rows (pairs of Hungarian and English rows, default 100,000),
# serves it from lighttpd on 127.0.0.1, as a CGI program and as two FastCGI
# workers with persistent connections, and prints
#   - the server's answer time for getWordsByGroupId(-1, "") in both modes
#     (bench/list_bench),
#   - the window's time from start to the filled grid and its resident memory,
#     also after a save that reloads the list (bench/window_bench, offscreen),
#     in both modes,
#   - the SOAP codec's write and read times against libxml2 at 10,000 and
#     100,000 records (bench/soap_bench).
# Builds what it needs into BUILD_DIR (default build/); a BUILD_DIR without a
# CMake cache is taken as a folder of binaries as they are (to set figures of
# an older build beside new ones; its server must know FastCGI). Stops
# lighttpd at the end.
#   bench/list_bench.sh [BUILD_DIR] [ROWS] [window runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rows=${2:-100000}
runs=${3:-3}
state=$build/bench-list
source "$root/scripts/lib/lighttpd.sh"
source "$root/packaging/share/firebird.sh"

if [[ -f "$build/CMakeCache.txt" ]]; then
  cmake --build "$build" -j2 --target glossixServer list_bench window_bench soap_bench >/dev/null
fi
rm -rf "$state"
mkdir -p "$state"

fb=$state/firebird
make_firebird_root "$fb"
create_dictionary_database "$fb" "$fb/glossix.fdb"
use_async_writes "$fb" "$fb/glossix.fdb"
# Pairs of rows with texts of everyday length, Hungarian letters included,
# spread over the four sample groups; an odd count ends with a Hungarian row.
embedded_isql "$fb" "$fb/glossix.fdb" -user SYSDBA <<EOF
delete from expressions;
set term ^ ;
execute block as
  declare i integer = 1;
begin
  while (i <= $rows) do
  begin
    insert into expressions (id, gid, lang, expression)
      values (:i / 2 + 1, mod(:i / 2, 4) + 1, iif(mod(:i, 2) = 1, 'HU', 'EN'),
              iif(mod(:i, 2) = 1, 'őszi szél fúj a hűvös hegyekben, ' || (:i / 2 + 1) || '. kifejezés',
                  'the autumn wind blows in the cool hills, expression ' || (:i / 2 + 1)));
    i = i + 1;
  end
end^
set term ; ^
set generator gen_expressions_id to $(( rows / 2 + 1 ));
commit;
EOF
write_settings "$state/glossix.conf" "$fb/glossix.fdb" SYSDBA "" "$state/cgi.log" "$fb"

trap 'stop_lighttpd "$state/lighttpd"; stop_lighttpd "$state/lighttpd-fastcgi"' EXIT
start_lighttpd "$state/lighttpd" "$build/server/glossixServer" "GLOSSIX_SETTINGS=$state/glossix.conf"
endpoint="http://127.0.0.1:$LIGHTTPD_PORT/cgi-bin/glossixServer.cgi/soap/IGlossixService"
start_lighttpd_fastcgi "$state/lighttpd-fastcgi" "$build/server/glossixServer" 2 \
  "GLOSSIX_SETTINGS=$state/glossix.conf" "GLOSSIX_CONNECTION_MODE=PersistentConnection"
fastcgi_endpoint="http://127.0.0.1:$LIGHTTPD_PORT/cgi-bin/glossixServer.cgi/soap/IGlossixService"

"$build/bench/list_bench" "CGI=$endpoint" "FastCGI=$fastcgi_endpoint"
echo "# the window against the CGI program"
"$build/bench/window_bench" "$endpoint" "$rows" "$runs"
echo "# the window against the FastCGI workers (each run above saved one row more)"
"$build/bench/window_bench" "$fastcgi_endpoint" "$((rows + runs))" "$runs"
"$build/bench/soap_bench" 10000 100000
