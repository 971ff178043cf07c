#!/usr/bin/env bash
# Runs scripts/install-deps.sh with stand-ins for apt-get, dpkg-query,
# debconf-set-selections, sudo and id on PATH: they record how they were
# called and install nothing. Covers root and a normal user, every package
# missing and none missing, with and without --test.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
script=${1:-$root/scripts/install-deps.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"

# Every stand-in appends "name args" to $CALLS; apt-get also records the
# frontend it was given, debconf-set-selections what it read.
for tool in apt-get debconf-set-selections; do
  cat > "$work/bin/$tool" <<STANDIN
#!/usr/bin/env bash
echo "$tool \$* [DEBIAN_FRONTEND=\${DEBIAN_FRONTEND:-} uid=\$(id -u)]" >> "\$CALLS"
[[ "$tool" == debconf-set-selections ]] && sed 's/^/  stdin: /' >> "\$CALLS"
exit 0
STANDIN
done
cat > "$work/bin/dpkg-query" <<'STANDIN'
#!/usr/bin/env bash
echo "dpkg-query $*" >> "$CALLS"
[[ "$FAKE_INSTALLED" == all ]] && { printf 'install ok installed'; exit 0; }
echo "dpkg-query: no packages found matching ${*: -1}" >&2
exit 1
STANDIN
cat > "$work/bin/sudo" <<'STANDIN'
#!/usr/bin/env bash
echo "sudo $*" >> "$CALLS"
while [[ "${1:-}" == -* ]]; do shift; done
FAKE_UID=0 exec "$@"
STANDIN
cat > "$work/bin/id" <<'STANDIN'
#!/usr/bin/env bash
[[ "${1:-}" == -u ]] && { echo "$FAKE_UID"; exit 0; }
exec /usr/bin/id "$@"
STANDIN
chmod +x "$work/bin"/*

failed_cases=()
fail() {
  echo "FAIL [$case_name]: $*"
  [[ " ${failed_cases[*]} " == *" $case_name "* ]] || failed_cases+=("$case_name")
}
cases=0
calls_matching() { grep -c -E "$1" "$CALLS" || true; }

# run_case NAME UID INSTALLED ARGS...
run_case() {
  case_name=$1 uid=$2 installed=$3
  shift 3
  export CALLS=$work/$case_name.calls FAKE_UID=$uid FAKE_INSTALLED=$installed
  : > "$CALLS"
  cases=$((cases + 1))
  PATH="$work/bin:$PATH" bash "$script" "$@" > "$work/$case_name.out" 2>&1
  status=$?
  [[ $status -eq 0 ]] || fail "exit status $status: $(tail -3 "$work/$case_name.out")"
}

for uid in 0 1000; do
  for args in "" "--test"; do
    label="uid$uid${args:+-test}"

    run_case "$label-none-missing" "$uid" all $args
    [[ $(calls_matching '^(apt-get|sudo|debconf)') -eq 0 ]] || fail "installs although nothing is missing"
    [[ $(calls_matching '^dpkg-query') -gt 10 ]] || fail "does not ask dpkg-query for every package"

    run_case "$label-all-missing" "$uid" none $args
    [[ $(calls_matching '^apt-get update') -eq 1 ]] || fail "apt-get update not run once"
    [[ $(calls_matching '^apt-get install .*-y .*qt6-base-dev.*DEBIAN_FRONTEND=noninteractive uid=0') -eq 1 ]] ||
      fail "apt-get install not run once, non-interactive, as root, with the missing packages"
    if [[ -n "$args" ]]; then
      [[ $(calls_matching '^apt-get install .*firebird3.0-server .*apache2-bin.* ccache') -eq 1 ]] ||
        fail "--test does not install the test tools"
      [[ $(calls_matching 'debconf-set-selections.*uid=0') -eq 1 ]] || fail "password not preseeded as root"
      [[ $(calls_matching 'stdin: firebird3.0-server shared/firebird/sysdba_password/first_install password [A-Za-z0-9]{20}$') -eq 1 ]] ||
        fail "preseeded line is not a random 20-character password for firebird3.0-server"
    else
      [[ $(calls_matching 'firebird3.0-server |apache2-bin|ccache|debconf') -eq 0 ]] ||
        fail "test tools installed without --test"
    fi
    if [[ $uid -eq 0 ]]; then
      [[ $(calls_matching '^sudo') -eq 0 ]] || fail "uses sudo as root"
    else
      expected=$(calls_matching '^(apt-get|debconf-set-selections) ')
      [[ $(calls_matching '^sudo ') -eq $expected ]] || fail "not every root command went through sudo"
    fi
  done
done

echo "install-deps: $((cases - ${#failed_cases[@]})) passed, ${#failed_cases[@]} failed"
[[ ${#failed_cases[@]} -eq 0 ]]
