#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures and builds into $1 (default build/) with extra cmake arguments;
# after "--", only the targets named there (and what they depend on).
#   scripts/build.sh [DIR [CMAKE_ARG...] [-- TARGET...]]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}; shift || true
configure=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do configure+=("$1"); shift; done
[ $# -gt 0 ] && shift
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
cmake -S . -B "$dir" -G Ninja "${configure[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
