#!/usr/bin/env bash
# Configures and builds the program and its tests in build/ (ccache, precompiled headers and
# the libraries compiled in batches keep a clean build short). With --sanitize first: the
# checking build in build-asan/ (Debug, AddressSanitizer and UndefinedBehaviorSanitizer).
# Further arguments go to cmake --build.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALVORA_UNITY=ON)
if [ "${1:-}" = "--sanitize" ]; then
  shift
  dir=build-asan
  config=(-DCMAKE_BUILD_TYPE=Debug -DHALVORA_SANITIZE=ON -DHALVORA_UNITY=ON)
fi
# One cache for both builds and every checkout: paths below the repository are hashed
# relative to it.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja "${config[@]}"
fi
cmake --build "$dir" -j "$(nproc)" "$@"
