#!/usr/bin/env bash
# Builds everything and runs every test: the unit and end-to-end tests, then
# the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer,
# then every fuzz target for 30 seconds (scripts/fuzz.sh).
#   ./run-tests.sh          all of it
#   ./run-tests.sh --quick  the plain build's tests only
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh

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

scripts/build.sh build
run_ctest build
if [ "${1:-}" != --quick ]; then
  scripts/build.sh build-sanitize -DSANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
  run_ctest build-sanitize
  scripts/fuzz.sh 30
fi
echo "run-tests: $passed passed, $failed failed"
