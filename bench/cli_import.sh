#!/usr/bin/env bash
# Import rate of the command-line client: PAIRS Hungarian/English pairs
# (default 10000, in 20 groups) imported with --jobs 1 and --jobs 8, each run
# into a throwaway database of its own behind its own lighttpd on 127.0.0.1,
# serving the program as CGI and as two FastCGI workers with persistent
# connections (MODES, default "cgi fastcgi"). A run is cut off after LIMIT
# seconds (default 1800); its rate is then taken from the pairs stored by that
# time, and the row says so. Prints one table row per run and, per mode, the
# speed-up of --jobs 8.
#   [MODES=...] bench/cli_import.sh [BUILD_DIR] [PAIRS] [LIMIT]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
pairs=${2:-10000}
limit=${3:-1800}
state=$build/bench-cli-import
glossix=$build/client/cli/glossix

cmake --build "$build" -j2 --target glossixServer glossix >/dev/null
rm -rf "$state"
mkdir -p "$state"
trap 'for d in "$state"/*-jobs-*; do [[ -d "$d" ]] && "$root/scripts/scratch-server.sh" stop "$d"; done' EXIT

# Distinct pairs with Hungarian letters on both sides of the comma.
awk -v n="$pairs" 'BEGIN {
  print "hungarian,english,group"
  for (i = 1; i <= n; i++) printf "\"árvíztűrő %d, ő\",\"flood-proof %d\",Csoport %d\n", i, i, i % 20
}' > "$state/pairs.csv"

printf '%-8s %-6s %8s %10s %10s %10s\n' mode jobs pairs seconds pairs/s rows/s
for serving in ${MODES:-cgi fastcgi}; do
  base=""
  options=()
  [[ "$serving" == fastcgi ]] && options=(fastcgi)
  for jobs in 1 8; do
    dir=$state/$serving-jobs-$jobs
    endpoint=$("$root/scripts/scratch-server.sh" start "$dir" "$build/server/glossixServer" "${options[@]}" |
      sed -n 's/^GLOSSIX_ENDPOINT=//p')
    start=$(date +%s.%N)
    status=0
    timeout "$limit" "$glossix" --endpoint "$endpoint" \
      import "$state/pairs.csv" --create-groups --jobs "$jobs" > "$dir/summary.txt" 2> "$dir/errors.txt" || status=$?
    end=$(date +%s.%N)
    note=""
    if [[ $status -eq 124 ]]; then
      # Cut off: count the pairs stored so far (every line of the export is one row).
      done_pairs=$(( ($("$glossix" --endpoint "$endpoint" export | wc -l) - 1) / 2 ))
      note="  (cut off after ${limit} s)"
    else
      done_pairs=$(sed -n 's/^[0-9]* lines: \([0-9]*\) added.*/\1/p' "$dir/summary.txt")
      if [[ $status -ne 0 || "$done_pairs" != "$pairs" ]]; then
        echo "jobs $jobs: import ended with status $status: $(cat "$dir/summary.txt" "$dir/errors.txt" | head -3)" >&2
        exit 1
      fi
    fi
    "$root/scripts/scratch-server.sh" stop "$dir"
    rate=$(awk -v s="$start" -v e="$end" -v n="$done_pairs" 'BEGIN { printf "%.3f", n / (e - s) }')
    awk -v s="$start" -v e="$end" -v n="$done_pairs" -v j="$jobs" -v m="$serving" -v note="$note" \
      'BEGIN { printf "%-8s %-6s %8d %10.1f %10.1f %10.1f%s\n", m, j, n, e - s, n / (e - s), 2 * n / (e - s), note }'
    [[ -z "$base" ]] && base=$rate
  done
  awk -v a="$base" -v b="$rate" -v m="$serving" \
    'BEGIN { if (a > 0) printf "%s: speed-up of --jobs 8 over --jobs 1: %.2f\n", m, b / a; else print m ": speed-up: n/a" }'
done
