#!/usr/bin/env bash
# Installs the Debian packages that Glossix needs to build, run and test,
# when they are missing. Non-interactive and idempotent; runs apt-get
# directly as root and through sudo otherwise.
#   scripts/install-deps.sh          build and run dependencies
#   scripts/install-deps.sh --test   also the test-only tools (Firebird server,
#                                    Apache, PHP SOAP, clang, load driver,
#                                    profiler, ccache for the test command's
#                                    builds, lighttpd's TLS module and a
#                                    keyring daemon for the sign-in tests,
#                                    logrotate, Apache whole, lintian and
#                                    hardening-check for the package tests)
#   scripts/install-deps.sh --bench  the test tools and the benchmarks' PHP
#                                    peer (php-fpm, PHP's Firebird driver)
set -euo pipefail

packages=(
  build-essential cmake pkg-config git curl
  libgtest-dev
  libxml2-dev libcurl4-openssl-dev
  libfbclient2 firebird-dev firebird3.0-server-core firebird3.0-utils
  libfcgi-dev libcli11-dev libcsv-dev
  qt6-base-dev qtkeychain-qt6-dev
  lighttpd
  xvfb xauth
)
if [[ "${1:-}" == "--test" || "${1:-}" == "--bench" ]]; then
  packages+=(php-cli php-soap clang libclang-rt-14-dev procps firebird3.0-server
             apache2 apache2-bin apache2-utils libapache2-mod-fcgid spawn-fcgi wrk linux-perf dpkg-dev fakeroot valgrind
             ccache lighttpd-mod-openssl gnome-keyring dbus-daemon openssl logrotate lintian devscripts ucf)
fi
[[ "${1:-}" == "--bench" ]] && packages+=(php-fpm php-interbase strace)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

# as_root CMD...: runs CMD as root, through sudo when this is not root.
as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

echo "Installing: ${missing[*]}"
as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
if [[ " ${missing[*]} " == *" firebird3.0-server "* ]]; then
  # The server package asks for a SYSDBA password: preseed a random one (the
  # test environment sets its own before it starts the server).
  password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)
  echo "firebird3.0-server shared/firebird/sysdba_password/first_install password $password" |
    as_root debconf-set-selections
fi
as_root env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
