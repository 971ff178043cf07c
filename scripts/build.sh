#!/usr/bin/env bash
# Configures and builds Glossix into build/ (or the folder in GLOSSIX_BUILD_DIR).
# Arguments go to cmake's configure step; GLOSSIX_BUILD_TARGETS (blank
# separated) limits the build to those targets. Compiles through ccache when
# it is installed, so that rebuilds and other checkouts reuse its results.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GLOSSIX_BUILD_DIR:-$root/build}
targets=()
for target in ${GLOSSIX_BUILD_TARGETS:-}; do targets+=(--target "$target"); done
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths inside the checkout count as relative, so another checkout hits the cache too.
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
