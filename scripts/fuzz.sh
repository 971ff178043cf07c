#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UndefinedBehavior-
# Sanitizer) and runs each one for a bounded time, starting from its seed
# corpus in fuzz/corpus/<target>/. Fails when a target finds a crash, a leak,
# a hang or an input that needs too much memory; the input is kept under
# <build>/fuzz-artifacts/<target>/.
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]   default: 30 s, every target
# Build folder: build-fuzz, or the folder in GLOSSIX_FUZZ_BUILD_DIR. Inputs
# that found new paths are kept in <build>/fuzz-corpus/<target>/ and resume
# the next run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GLOSSIX_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-30}
shift || true

CC=clang CXX=clang++ GLOSSIX_BUILD_DIR=$build GLOSSIX_BUILD_TARGETS=fuzz_targets \
  "$root/scripts/build.sh" -DGLOSSIX_FUZZ=ON

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for source in "$root"/fuzz/*_fuzz.cpp; do
    name=$(basename "$source" .cpp)
    [[ -x "$build/fuzz/$name" ]] && targets+=("$name")
  done
fi

failed=()
for name in "${targets[@]}"; do
  corpus=$build/fuzz-corpus/$name
  artifacts=$build/fuzz-artifacts/$name
  mkdir -p "$corpus" "$artifacts"
  echo "== $name: $seconds s"
  # The XML and CGI tokens help every target but the text conversions.
  dict=()
  [[ $name != text_conversion_fuzz ]] && dict=(-dict="$root/fuzz/soap.dict")
  # New inputs go into the first folder; the seeds are only read.
  if ! "$build/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$artifacts/" "${dict[@]}" \
      "$corpus" "$root/fuzz/corpus/$name" 2> "$build/fuzz-artifacts/$name.log"; then
    tail -n 60 "$build/fuzz-artifacts/$name.log"
    failed+=("$name")
    continue
  fi
  grep -E '^stat::number_of_executed_units|^Done' "$build/fuzz-artifacts/$name.log" || true
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "Fuzz findings in: ${failed[*]} (inputs under $build/fuzz-artifacts/)" >&2
  exit 1
fi
