#!/usr/bin/env bash
# The run command: installs what is missing, builds, prepares the embedded
# database with sample data, serves glossixServer through lighttpd on
# 127.0.0.1 and opens the client. Stops lighttpd on Ctrl-C or SIGTERM.
#   scripts/run.sh              open the client when a display is present
#   scripts/run.sh --no-client  only serve (headless machines, scripts)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
open_client=1
[[ "${1:-}" == "--no-client" ]] && open_client=0
[[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]] && open_client=0

"$root/scripts/install-deps.sh"
GLOSSIX_BUILD_TARGETS="glossixServer glossixClient" "$root/scripts/build.sh"
build=${GLOSSIX_BUILD_DIR:-$root/build}
state=$root/.run
mkdir -p "$state"
source "$root/scripts/lighttpd.sh"

server_env=("GLOSSIX_SETTINGS=$state/glossix.conf")
[[ -f "$root/scripts/prepare-database.sh" ]] && source "$root/scripts/prepare-database.sh"

start_lighttpd "$state/lighttpd" "$build/server/glossixServer" "${server_env[@]}"
url="http://127.0.0.1:$LIGHTTPD_PORT/cgi-bin/glossixServer.cgi"
cleanup() {
  if [[ -n "${client_pid:-}" ]]; then kill "$client_pid" 2>/dev/null || true; fi
  stop_lighttpd "$state/lighttpd"
}
trap cleanup EXIT
trap 'exit 0' INT TERM

echo "Glossix is serving on 127.0.0.1:$LIGHTTPD_PORT"
echo "$url"
echo "  information page: $url/"
echo "  WSDL:             $url/wsdl/IGlossixService"
echo "  SOAP endpoint:    $url/soap/IGlossixService"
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
