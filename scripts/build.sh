#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures and builds into $1 (default build/) with extra cmake arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}; shift || true
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
