#!/usr/bin/env bash
# The configurations that README.md tells an Apache user to write are the
# files that the tests run Apache with: each of their lines stands in
# README.md, indented as a code block, in the same order.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
readme=$(cat "$root/README.md")
passed=0 failed=0
for snippet in glossix.conf glossix-fcgid.conf; do
  expected=$(sed 's/^/    /; s/^    $//' "$root/scripts/apache/$snippet")
  if [[ "$readme" == *"$expected"* ]]; then
    passed=$((passed + 1))
  else
    echo "README.md does not show scripts/apache/$snippet as it stands"
    failed=$((failed + 1))
  fi
done
echo "README snippets: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
