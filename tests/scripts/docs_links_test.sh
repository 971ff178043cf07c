#!/usr/bin/env bash
# Every relative link in README.md and docs/ names a file that exists, and a
# link with a #section names a heading of that file (GitHub's anchors: lower
# case, blanks to hyphens, punctuation dropped).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
docs=(README.md docs/*.md)
# "file#anchor" for every heading of every document.
declare -A anchors
while IFS= read -r entry; do anchors[$entry]=1; done < <(
  awk 'FNR == 1 { inblock = 0 } /^```/ { inblock = !inblock }
       !inblock && /^#+ / {
         h = tolower($0); sub(/^#+ /, "", h); gsub(/[^a-z0-9 _-]/, "", h); gsub(/ /, "-", h)
         print FILENAME "#" h }' "${docs[@]}")
checked=0 failed=0
while IFS=: read -r doc link; do
  target=${link%%#*} section=
  [[ $link == *#* ]] && section=${link#*#}
  file=$doc
  if [[ -n $target ]]; then
    file=$(realpath -m --relative-to=. "$(dirname "$doc")/$target")
  fi
  checked=$((checked + 1))
  if [[ ! -e $file ]]; then
    echo "$doc: $link: no such file"
    failed=$((failed + 1))
  elif [[ -n $section && -z ${anchors["$file#$section"]:-} ]]; then
    echo "$doc: $link: no such section"
    failed=$((failed + 1))
  fi
done < <(grep -Ho '](\([^)]*\))' "${docs[@]}" | sed 's/:](/:/; s/)$//' | grep -v ':[a-z]*://')
echo "documentation links: $checked checked, $failed broken"
[[ $failed -eq 0 ]]
