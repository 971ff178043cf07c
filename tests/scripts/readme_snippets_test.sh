#!/usr/bin/env bash
# The configurations that README.md tells a web server's user to write are
# the files that the tests run the servers with: each of their lines stands
# in README.md, indented as a code block, in the same order.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
readme=$(cat "$root/README.md")
passed=0 failed=0
for snippet in packaging/apache/glossix.conf packaging/apache/glossix-fcgid.conf \
               packaging/lighttpd/50-glossix-fastcgi.conf; do
  expected=$(sed 's/^/    /; s/^    $//' "$root/$snippet")
  if [[ "$readme" == *"$expected"* ]]; then
    passed=$((passed + 1))
  else
    echo "README.md does not show $snippet as it stands"
    failed=$((failed + 1))
  fi
done
echo "README snippets: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
