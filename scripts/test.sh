#!/usr/bin/env bash
# The test command: installs what is missing, builds, and runs every test.
# The tests start their own environment (database, Firebird server, lighttpd
# on 127.0.0.1) through the CTest fixture and stop it at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --test
plain=${GLOSSIX_BUILD_DIR:-$root/build}
asan=${GLOSSIX_ASAN_BUILD_DIR:-$root/build-asan}
fuzz=${GLOSSIX_FUZZ_BUILD_DIR:-$root/build-fuzz}
logs=$(mktemp -d)
declare -A jobs
trap 'for pid in "${jobs[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -rf "$logs"' EXIT

# `start NAME COMMAND...` runs the command in the background, its output in
# $logs/NAME.log; `finish NAME [LINES]` waits for it and shows its output (the
# last LINES of it when it succeeded), failing when it failed.
start() { local name=$1; shift; "$@" > "$logs/$name.log" 2>&1 & jobs[$name]=$!; }
finish() {
  local status=0
  wait "${jobs[$1]}" || status=$?
  unset "jobs[$1]"
  if [[ $status -eq 0 && -n ${2:-} ]]; then tail -n "$2" "$logs/$1.log"; else cat "$logs/$1.log"; fi
  return $status
}

# The plain (optimized) build makes what the packages ship and the
# benchmarks; its tests are the ones only it can run (label `release`: the
# packages, the workers under valgrind). They run while the next build
# compiles, on the processor time they leave.
GLOSSIX_BUILD_TARGETS=release_checks "$root/scripts/build.sh"
start release ctest --test-dir "$plain" -L release --output-on-failure -j 2 --timeout 600

# Every other test, once, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in their own build folder; a report fails the
# test that caused it. Debug (-O0) compiles several times faster with the
# sanitizers than -O2. The fuzz targets compile while these tests run.
GLOSSIX_BUILD_DIR=$asan "$root/scripts/build.sh" -DGLOSSIX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
finish release
start fuzz-build env CC=clang CXX=clang++ GLOSSIX_BUILD_DIR="$fuzz" GLOSSIX_BUILD_TARGETS=fuzz_targets \
  "$root/scripts/build.sh" -DGLOSSIX_FUZZ=ON
ASAN_OPTIONS=detect_stack_use_after_return=1 \
  LSAN_OPTIONS=suppressions=$root/scripts/lib/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$asan" --output-on-failure -j 2 --timeout 900
finish fuzz-build 3

# A short run of every fuzz target (scripts/fuzz.sh; docs/testing.md: Fuzzing).
GLOSSIX_FUZZ_BUILD_DIR=$fuzz "$root/scripts/fuzz.sh" 10
