#!/usr/bin/env bash
# The configuration that README.md tells an Apache user to write is the file
# that the tests run Apache with: each of its lines stands in README.md,
# indented as a code block, in the same order.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
expected=$(sed 's/^/    /; s/^    $//' "$root/scripts/apache/glossix.conf")
readme=$(cat "$root/README.md")
if [[ "$readme" == *"$expected"* ]]; then
  echo "README snippets: 1 passed, 0 failed"
else
  echo "README.md does not show scripts/apache/glossix.conf as it stands"
  echo "README snippets: 0 passed, 1 failed"
  exit 1
fi
