#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# An empty run of a batch program against /bin/true, in one run on one
# machine (not a test: nothing passes or fails here): section-join with an
# empty INFILE1 and a new INFILE2, on a memory file system ($BENCH_MEM_DIR,
# default /dev/shm; the temporary directory where there is none), so that
# what is measured is the start and the end of a program.
#
# Both sides are started the same way, by the shell with the same
# redirections, and timed by its microsecond clock around each run; they
# take turns in EMPTY_ROUNDS (default 101) rounds, which side goes first
# alternating. bench/lib.sh says how the ratios are made. bench/run.sh runs
# this as its last comparison.
#
#   bench/empty_run.sh                        uses build/bin (builds it when missing)
#   BIN_DIR=build-package/bin EMPTY_ROUNDS=301 bench/empty_run.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/lib.sh
. "$root/bench/lib.sh"
bin=$(bench_bin "$root" section-join)
rounds=${EMPTY_ROUNDS:-101}

parent=$(absolute "${BENCH_MEM_DIR:-/dev/shm}")
if [ "$(stat -f -c %T "$parent" 2>/dev/null)" != tmpfs ]; then
  echo "no memory file system at $parent (BENCH_MEM_DIR): the empty runs are made in the temporary directory" >&2
  parent=$(absolute "${TMPDIR:-/tmp}")
fi
work=$(mktemp -d "$parent/sections-empty-XXXXXX")
trap 'rm -rf "$work" "$bench_times"' EXIT
cd "$work"
bench_parameters
: >EMPTY.DAT

empty_round_true() { quick true /bin/true; }
empty_round_join() {
  quick empty "$bin/section-join" INFILE1=EMPTY.DAT INFILE2=JOINED.DAT
  [ -f JOINED.DAT ] && [ ! -s JOINED.DAT ] || { echo "section-join did not leave an empty JOINED.DAT" >&2; exit 1; }
  rm -f JOINED.DAT
}
for round in $(seq 1 "$rounds"); do
  if [ $((round % 2)) = 1 ]; then empty_round_true; empty_round_join; else empty_round_join; empty_round_true; fi
done

echo "Empty runs ($work, $bin):"
versus "section-join, empty input" empty "/bin/true" true "at most 2"
