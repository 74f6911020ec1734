#!/usr/bin/env bash
# Builds everything and runs every test: the unit and end-to-end tests, then
# the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer,
# then every fuzz target for 30 seconds (scripts/fuzz.sh).
#   ./run-tests.sh          all of it
#   ./run-tests.sh --quick  the plain build's tests only
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh build
(cd build && ctest --output-on-failure -j"$(nproc)")
[ "${1:-}" = --quick ] && exit 0
scripts/build.sh build-sanitize -DSANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
(cd build-sanitize && ctest --output-on-failure -j"$(nproc)")
scripts/fuzz.sh 30
