#!/usr/bin/env bash
# The test command: installs what is missing, builds, and runs every test.
# The tests start their own environment (database, Firebird server, lighttpd
# on 127.0.0.1) through the CTest fixture and stop it at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --test

# The plain (optimized) build makes what the packages ship and the
# benchmarks, and runs the tests that only it can run (label `release`: the
# packages, the workers under valgrind).
GLOSSIX_BUILD_TARGETS=release_checks "$root/scripts/build.sh"
ctest --test-dir "${GLOSSIX_BUILD_DIR:-$root/build}" -L release --output-on-failure -j 2 --timeout 600

# Every other test, once, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in their own build folder; a report fails the
# test that caused it.
asan=${GLOSSIX_ASAN_BUILD_DIR:-$root/build-asan}
# Debug (-O0) compiles several times faster with the sanitizers than -O2.
GLOSSIX_BUILD_DIR=$asan "$root/scripts/build.sh" -DGLOSSIX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_stack_use_after_return=1 \
  LSAN_OPTIONS=suppressions=$root/scripts/lib/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$asan" --output-on-failure -j 2 --timeout 900

# A short run of every fuzz target (scripts/fuzz.sh; docs/testing.md: Fuzzing).
GLOSSIX_FUZZ_BUILD_DIR=${GLOSSIX_FUZZ_BUILD_DIR:-$root/build-fuzz} "$root/scripts/fuzz.sh" 10
