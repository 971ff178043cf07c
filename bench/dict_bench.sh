#!/usr/bin/env bash
# getWordById end to end against its two floors (see bench/dict_bench.cpp).
# Builds what it needs into BUILD_DIR (default build/), makes a database of
# its own with the sample data, serves everything from one lighttpd on
# 127.0.0.1, runs the benchmark and stops lighttpd.
#   bench/dict_bench.sh [BUILD_DIR] [requests]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
requests=${2:-40}
state=$build/bench-dict
source "$root/scripts/lib/lighttpd.sh"
source "$root/packaging/share/firebird.sh"

cmake --build "$build" -j2 --target glossixServer dict_bench >/dev/null
rm -rf "$state"
mkdir -p "$state"
gcc -O2 -o "$state/floor_cgi.cgi" "$root/bench/floor_cgi.c"
gcc -O2 -o "$state/floor_attach.cgi" "$root/bench/floor_attach.c" -lfbclient

fb=$state/firebird
make_firebird_root "$fb"
create_dictionary_database "$fb" "$fb/glossix.fdb"
write_settings "$state/glossix.conf" "$fb/glossix.fdb" SYSDBA "" "$state/cgi.log" "$fb"

start_lighttpd "$state/lighttpd" "$build/server/glossixServer" \
  "GLOSSIX_SETTINGS=$state/glossix.conf" "FIREBIRD=$fb/root" "FIREBIRD_LOCK=$fb/lock" \
  "FLOOR_DATABASE=$fb/glossix.fdb"
trap 'stop_lighttpd "$state/lighttpd"' EXIT
ln -sf "$state/floor_cgi.cgi" "$state/floor_attach.cgi" "$state/lighttpd/cgi-bin/"

FIREBIRD=$fb/root FIREBIRD_LOCK=$fb/lock FLOOR_DATABASE=$fb/glossix.fdb \
  "$build/bench/dict_bench" "http://127.0.0.1:$LIGHTTPD_PORT/cgi-bin" "$state/floor_attach.cgi" "$requests"
