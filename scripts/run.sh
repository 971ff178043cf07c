#!/usr/bin/env bash
# The run command: installs what is missing, builds, prepares the embedded
# database with sample data, serves glossixServer through lighttpd on
# 127.0.0.1 and opens the client; prints how to call glossix, the command-line
# client, against it. Takes the port of the last run again when it is free
# (kept in .run/port), so that a window left open finds its service again.
# Stops lighttpd on Ctrl-C or SIGTERM.
#   scripts/run.sh              open the client when a display is present
#   scripts/run.sh --no-client  only serve (headless machines, scripts)
#   scripts/run.sh --fastcgi    serve through lighttpd's mod_fastcgi instead:
#                               four workers with persistent connections
# The two options may be combined.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
open_client=1
fastcgi=0
for argument in "$@"; do
  case "$argument" in
    --no-client) open_client=0 ;;
    --fastcgi) fastcgi=1 ;;
    *) echo "usage: $0 [--no-client] [--fastcgi]" >&2; exit 2 ;;
  esac
done
[[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]] && open_client=0

"$root/scripts/install-deps.sh"
GLOSSIX_BUILD_TARGETS="glossixServer glossixClient glossix" "$root/scripts/build.sh"
build=${GLOSSIX_BUILD_DIR:-$root/build}
state=$root/.run
mkdir -p "$state"
source "$root/scripts/lib/lighttpd.sh"

server_env=("GLOSSIX_SETTINGS=$state/glossix.conf")
[[ -f "$root/scripts/lib/prepare-database.sh" ]] && source "$root/scripts/lib/prepare-database.sh"

LIGHTTPD_PREFERRED_PORT=$(cat "$state/port" 2>/dev/null || true)
[[ "$LIGHTTPD_PREFERRED_PORT" =~ ^[0-9]+$ ]] || LIGHTTPD_PREFERRED_PORT=
if [[ $fastcgi -eq 1 ]]; then
  start_lighttpd_fastcgi "$state/lighttpd" "$build/server/glossixServer" 4 "${server_env[@]}" \
    "GLOSSIX_CONNECTION_MODE=PersistentConnection"
else
  start_lighttpd "$state/lighttpd" "$build/server/glossixServer" "${server_env[@]}"
fi
echo "$LIGHTTPD_PORT" > "$state/port"
url="http://127.0.0.1:$LIGHTTPD_PORT/cgi-bin/glossixServer.cgi"
cleanup() {
  # A second Ctrl-C (or timeout's TERM beside the shell's) must not cut the clean-up short.
  trap '' INT TERM
  if [[ -n "${client_pid:-}" ]]; then kill "$client_pid" 2>/dev/null || true; fi
  stop_lighttpd "$state/lighttpd"
}
trap cleanup EXIT
trap 'exit 0' INT TERM

if [[ $fastcgi -eq 1 ]]; then
  echo "Glossix is serving on 127.0.0.1:$LIGHTTPD_PORT (FastCGI: four workers, persistent connections)"
else
  echo "Glossix is serving on 127.0.0.1:$LIGHTTPD_PORT"
fi
echo "$url"
echo "  information page: $url/"
echo "  WSDL:             $url/wsdl/IGlossixService"
echo "  SOAP endpoint:    $url/soap/IGlossixService"
echo "  command line:     $build/client/cli/glossix --endpoint $url/soap/IGlossixService groups"
if [[ $open_client -eq 1 ]]; then
  GLOSSIX_ENDPOINT="$url/soap/IGlossixService" "$build/client/glossixClient" &
  client_pid=$!
  wait $client_pid || true
else
  echo "No client opened. To open it on a display:"
  echo "  GLOSSIX_ENDPOINT=$url/soap/IGlossixService $build/client/glossixClient"
  echo "Press Ctrl-C to stop."
  while true; do sleep 3600 & wait $!; done
fi
