#!/usr/bin/env bash
# The folders of server/ form layers: no folder includes a header of a folder
# that includes one of its own, directly or through others. Lists each
# folder-to-folder include and lets tsort find any loop among them.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root/server"
edges=$(grep -rHo '#include "server/[a-z]*/' --include='*.h' --include='*.cpp' . |
        sed -E 's#^\./([a-z]+)/[^:]*:\#include "server/([a-z]+)/#\1 \2#' | grep -v '^\./' | sort -u |
        awk '$1 != $2')
if loops=$(printf '%s\n' "$edges" | tsort 2>&1 >/dev/null) && [[ -z "$loops" ]]; then
  echo "server layers: $(printf '%s\n' "$edges" | wc -l) folder ties, no loop"
  exit 0
fi
echo "server folders that include each other:" >&2
printf '%s\n' "$loops" >&2
printf '%s\n' "$edges" | sed 's/^/  /' >&2
exit 1
