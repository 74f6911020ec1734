#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything and runs every test: the unit and end-to-end tests, then
# the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer,
# then the package test on the Debian package (scripts/package.sh builds the
# source package in debian/ with dpkg-buildpackage; lintian checks both),
# then every fuzz target for 30 seconds (scripts/fuzz.sh).
#   ./run-tests.sh          all of it
#   ./run-tests.sh --quick  the plain build's tests only
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh --tests

passed=0
failed=0
# run_ctest DIR: runs the tests of a build and adds up what ctest counted.
run_ctest() {
  local log status=0
  log=$(mktemp)
  (cd "$1" && ctest --output-on-failure -j"$(nproc)") | tee "$log" || status=$?
  local summary
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
  rm -f "$log"
  if [[ $summary =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
    failed=$((failed + BASH_REMATCH[1]))
    passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
  fi
  return "$status"
}

# fault_sweep DIR: the number of fault runs that the sweep of a build checked
# (each of its cases leaves its count in DIR/fault-sweep/).
fault_sweep() {
  local runs=0 cases=0 count
  for file in "$1"/fault-sweep/*.runs; do
    [ -f "$file" ] || continue
    read -r count < "$file"
    runs=$((runs + count))
    cases=$((cases + 1))
  done
  echo "fault sweep ($1): $runs fault runs checked in $cases cases"
}

scripts/build.sh build
rm -f build/fault-sweep/*.runs
run_ctest build || status=$?
fault_sweep build
[ "${status:-0}" = 0 ] || exit "$status"
if [ "${1:-}" != --quick ]; then
  scripts/build.sh build-sanitize -DSANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
  rm -f build-sanitize/fault-sweep/*.runs
  run_ctest build-sanitize || status=$?
  fault_sweep build-sanitize
  [ "${status:-0}" = 0 ] || exit "$status"
  deb=$(scripts/package.sh)
  tests/package_test.sh "build-package/source/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)" "$deb" ||
    { echo "run-tests: $passed passed, $((failed + 1)) failed"; exit 1; }
  passed=$((passed + 1))
  scripts/fuzz.sh 30
fi
echo "run-tests: $passed passed, $failed failed"
