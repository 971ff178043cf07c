#!/usr/bin/env bash
# Configures and builds Glossix into build/ (or the folder in GLOSSIX_BUILD_DIR).
# Arguments go to cmake's configure step; GLOSSIX_BUILD_TARGETS (blank
# separated) limits the build to those targets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GLOSSIX_BUILD_DIR:-$root/build}
targets=()
for target in ${GLOSSIX_BUILD_TARGETS:-}; do targets+=(--target "$target"); done
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
