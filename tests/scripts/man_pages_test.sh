#!/usr/bin/env bash
# The manual pages in packaging/man/ say what the programs' --help says:
# every long option of glossix-server-setup, glossix (and each of its
# commands, by name) and glossixClient stands in its page, and every key
# and variable of the service's settings table (docs/operating.md) in
# glossixServer(8).
#   man_pages_test.sh BUILD_DIR [no-client]
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
with_client=1
[[ "${2:-}" == no-client ]] && with_client=0
passed=0 failed=0

# The page's text with troff's escaped hyphens as plain ones.
page() { sed 's/\\-/-/g' "$root/packaging/man/$1"; }
long_options() { grep -oE -- '--[a-z][a-z-]*' | sort -u; }

# expect_in_page PAGE WHAT NAMES...: each name stands in PAGE.
expect_in_page() {
  local file=$1 what=$2 text name
  shift 2
  text=$(page "$file")
  if [[ $# -eq 0 ]]; then
    echo "FAILED: no $what found to look for in $file"
    failed=$((failed + 1))
  fi
  for name in "$@"; do
    if grep -qF -- "$name" <<<"$text"; then
      passed=$((passed + 1))
    else
      echo "FAILED: $file does not name the $what $name"
      failed=$((failed + 1))
    fi
  done
}

expect_in_page glossix-server-setup.8 option $(bash "$root/packaging/glossix-server-setup.in" --help | long_options)

if [[ $with_client -eq 1 ]]; then
  cli=$build/client/cli/glossix
  help=$("$cli" --help)
  # The commands: the indented words under "Subcommands:".
  commands=$(sed -n '/^Subcommands:/,/^$/s/^  \([a-z-]*\) .*/\1/p' <<<"$help")
  expect_in_page glossix.1 command $commands
  options=$(for command in "" $commands; do "$cli" $command --help; done | long_options)
  expect_in_page glossix.1 option $options
  expect_in_page glossixClient.1 option \
    $(QT_QPA_PLATFORM=offscreen "$build/client/glossixClient" --help 2>/dev/null | long_options)
fi

# | `Key` | `VARIABLE` | meaning |, under "## Server settings".
settings=$(sed -n '/^## Server settings/,/^## /s/^| `\([A-Za-z]*\)` | `\([A-Z_]*\)` |.*/\1 \2/p' "$root/docs/operating.md")
expect_in_page glossixServer.8 setting $settings

echo "manual pages: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
