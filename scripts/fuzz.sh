#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets (every *_fuzz.cc of the tree, each beside the
# code it exercises) with clang and runs them side by side, each for SECONDS
# (default 30) from its seeds: fuzz-corpus/<name>/ in the target's folder or
# the nearest folder above it that has one (framework/fuzz-corpus/ for the
# framework's targets). Fails on any crash, hang, leak or sanitizer report.
# New inputs go to a scratch copy; the seeds stay as they are.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
scripts/setup.sh --fuzz
# Every target's source, wherever it lies (never in a build folder).
sources=$(find . \( -path './build*' -o -path './.git' \) -prune -o -name '*_fuzz.cc' -print | sort)
if [ $# -gt 0 ]; then
  targets="$*"
else
  targets=$(for source in $sources; do basename "$source" .cc; done)
fi
if [ -z "$targets" ]; then
  echo "no fuzz targets"
  exit 0
fi
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DFUZZ=ON >/dev/null
# shellcheck disable=SC2086
cmake --build build-fuzz -j"$(nproc)" --target $targets

pids=()
for target in $targets; do
  corpus=build-fuzz/corpus/$target
  rm -rf "$corpus" && mkdir -p "$corpus"
  folder=$(dirname "$(grep "/$target\.cc\$" <<<"$sources")")
  while [ "$folder" != . ] && [ ! -d "$folder/fuzz-corpus" ]; do folder=$(dirname "$folder"); done
  seeds=$folder/fuzz-corpus/${target%_fuzz}
  if [ -d "$seeds" ]; then cp -r "$seeds"/. "$corpus"/; fi
  (cd build-fuzz && ./fuzz/"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
     -artifact_prefix="$target-" "corpus/$target" >"$target.log" 2>&1) &
  pids+=("$!:$target")
done
failed=0
for entry in "${pids[@]}"; do
  if wait "${entry%%:*}"; then
    echo "fuzz ${entry#*:}: clean for ${seconds}s"
  else
    echo "fuzz ${entry#*:}: FAILED"; tail -40 "build-fuzz/${entry#*:}.log"; failed=1
  fi
done
exit $failed
