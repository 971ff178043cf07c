#!/usr/bin/env bash
# A throwaway service for tests and benchmarks that must own their whole
# database: a fresh embedded database (schema only, or with the sample data)
# under its own Firebird root, served by its own lighttpd on 127.0.0.1.
#   scratch-server.sh start DIR SERVER_BINARY [sample] [fastcgi] [forced]
#     creates DIR (which must not hold a running scratch server), prints
#     KEY=VALUE lines: GLOSSIX_ENDPOINT, SCRATCH_DATABASE, SCRATCH_LOG;
#     with "fastcgi" the program runs as two FastCGI workers with persistent
#     connections instead of as a CGI program; with "forced" the database
#     keeps Firebird's forced writes (otherwise turned off, as for tests)
#   scratch-server.sh stop DIR
#     stops its lighttpd; the files stay until DIR is removed
set -euo pipefail
action=$1
dir=$2
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/lighttpd.sh"
source "$root/packaging/share/firebird.sh"

case "$action" in
  start)
    binary=$(readlink -f "$3")
    mode=schema-only fastcgi=0 forced=0
    for option in "${@:4}"; do
      case "$option" in
        sample) mode="" ;;
        fastcgi) fastcgi=1 ;;
        forced) forced=1 ;;
        *) echo "scratch-server: unknown option $option" >&2; exit 2 ;;
      esac
    done
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    make_firebird_root "$dir/firebird"
    create_dictionary_database "$dir/firebird" "$dir/firebird/dictionary.fdb" $mode
    [[ $forced -eq 1 ]] || use_async_writes "$dir/firebird" "$dir/firebird/dictionary.fdb"
    write_settings "$dir/glossix.conf" "$dir/firebird/dictionary.fdb" SYSDBA "" "$dir/cgi.log" "$dir/firebird"
    if [[ $fastcgi -eq 1 ]]; then
      start_lighttpd_fastcgi "$dir/lighttpd" "$binary" 2 "GLOSSIX_SETTINGS=$dir/glossix.conf" \
        "GLOSSIX_CONNECTION_MODE=PersistentConnection"
    else
      start_lighttpd "$dir/lighttpd" "$binary" "GLOSSIX_SETTINGS=$dir/glossix.conf"
    fi
    echo "GLOSSIX_ENDPOINT=http://127.0.0.1:$LIGHTTPD_PORT/cgi-bin/glossixServer.cgi/soap/IGlossixService"
    echo "SCRATCH_DATABASE=$dir/firebird/dictionary.fdb"
    echo "SCRATCH_LOG=$dir/cgi.log"
    ;;
  stop)
    stop_lighttpd "$dir/lighttpd"
    ;;
  *)
    echo "usage: $0 start DIR SERVER_BINARY [sample] [fastcgi] [forced] | stop DIR" >&2
    exit 2
    ;;
esac
