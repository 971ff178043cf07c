#!/usr/bin/env bash
# The configurations that the documentation tells a web server's user to
# write are the files that the tests run the servers with: each of their
# lines stands in the document that shows it, indented as a code block, in
# the same order.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
passed=0 failed=0
# file shown, document that shows it
while read -r snippet doc; do
  expected=$(sed 's/^/    /; s/^    $//' "$root/$snippet")
  if [[ "$(cat "$root/$doc")" == *"$expected"* ]]; then
    passed=$((passed + 1))
  else
    echo "$doc does not show $snippet as it stands"
    failed=$((failed + 1))
  fi
done <<'TABLE'
packaging/apache/glossix-server.conf       docs/operating.md
packaging/apache/glossix-server-fcgid.conf docs/operating.md
packaging/apache/glossix-server-limits.conf docs/operating.md
packaging/lighttpd/50-glossix-fastcgi.conf docs/operating.md
packaging/logrotate/glossix                docs/operating.md
TABLE
echo "documentation snippets: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
