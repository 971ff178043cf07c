#!/usr/bin/env bash
# Every relative link in README.md and docs/ names a file that exists, and a
# link with a #section names a heading of that file (GitHub's anchors: lower
# case, blanks to hyphens, punctuation dropped).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
anchors() {
  sed -n 's/^#\{1,6\} //p' "$1" | tr '[:upper:]' '[:lower:]' |
    sed 's/[^a-z0-9 _-]//g; s/ /-/g'
}
checked=0 failed=0
for doc in README.md docs/*.md; do
  dir=$(dirname "$doc")
  while read -r link; do
    target=${link%%#*} section=
    [[ $link == *#* ]] && section=${link#*#}
    file=$doc
    [[ -n $target ]] && file=$dir/$target
    checked=$((checked + 1))
    if [[ ! -e $file ]]; then
      echo "$doc: $link: no such file"
      failed=$((failed + 1))
    elif [[ -n $section ]] && ! anchors "$file" | grep -qxF "$section"; then
      echo "$doc: $link: no such section"
      failed=$((failed + 1))
    fi
  done < <(grep -o '](\([^)]*\))' "$doc" | sed 's/^](//; s/)$//' | grep -v '^[a-z]*://' || true)
done
echo "documentation links: $checked checked, $failed broken"
[[ $failed -eq 0 ]]
