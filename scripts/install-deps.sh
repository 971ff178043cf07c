#!/usr/bin/env bash
# Installs the Debian packages that Glossix needs to build, run and test,
# when they are missing. Non-interactive and idempotent; uses sudo when not root.
#   scripts/install-deps.sh          build and run dependencies
#   scripts/install-deps.sh --test   also the test-only tools (Firebird server, PHP SOAP, clang)
set -euo pipefail

packages=(
  build-essential cmake pkg-config git curl
  libgtest-dev
  libxml2-dev libcurl4-openssl-dev
  libfbclient2 firebird-dev firebird3.0-server-core firebird3.0-utils
  qt6-base-dev
  lighttpd
  xvfb xauth
)
if [[ "${1:-}" == "--test" ]]; then
  packages+=(php-cli php-soap clang libclang-rt-14-dev procps firebird3.0-server)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

SUDO=""
[[ $(id -u) -ne 0 ]] && SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
if [[ " ${missing[*]} " == *" firebird3.0-server "* ]]; then
  # The server package asks for a SYSDBA password: preseed a random one (the
  # test environment sets its own before it starts the server).
  password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)
  echo "firebird3.0-server shared/firebird/sysdba_password/first_install password $password" |
    $SUDO debconf-set-selections
fi
$SUDO -E apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
