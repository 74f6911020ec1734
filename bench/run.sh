#!/usr/bin/env bash
# Benchmark of the batch programs against the system's own tools, in one run
# on one machine (not a test: nothing passes or fails here).
#
# On disk ($BENCH_DIR, default: the temporary directory):
#   section-join, 999,999,488 bytes, every record copied
#       vs  cat INPUT >> OUT && sync OUT
#   section-split, 9,999,872 bytes (19,531 records: all six sections)
#       vs  split -b 1106944 INPUT && sync of the pieces
#   peak memory of section-join for 10 MB and for 1 GB (it should not grow)
# On a memory file system ($BENCH_MEM_DIR, default /dev/shm), where the
# disk's noise is gone and what is left is the programs' own cost:
#   section-join, 399,999,488 bytes  vs  cat INPUT >> OUT && sync OUT
# and, by bench/empty_run.sh on the memory file system:
#   an empty section-join            vs  /bin/true   (EMPTY_ROUNDS, default 101)
#
# ROUNDS (default 11, at least 10) interleaved rounds per comparison;
# bench/lib.sh says how the ratios are made. Every output is synced on both
# sides (the programs fsync each output file at close). The inputs are read
# once beforehand so that both sides read them from the page cache, and
# everything is synced before each timing so that no side pays for the
# other's dirty pages.
#
#   bench/run.sh            uses build/bin (builds it when missing)
#   BIN_DIR=build/bin BENCH_DIR=/some/disk BENCH_MEM_DIR=/some/tmpfs ROUNDS=15 bench/run.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/lib.sh
. "$root/bench/lib.sh"
bin=$(bench_bin "$root" section-join section-split)
rounds=$(bench_rounds)
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }

disk=$(mktemp -d "$(absolute "${BENCH_DIR:-${TMPDIR:-/tmp}}")/sections-bench-XXXXXX")
mem_parent=$(absolute "${BENCH_MEM_DIR:-/dev/shm}")
mem=
if [ "$(stat -f -c %T "$mem_parent" 2>/dev/null)" = tmpfs ]; then
  mem=$(mktemp -d "$mem_parent/sections-bench-XXXXXX")
else
  echo "no memory file system at $mem_parent (BENCH_MEM_DIR): its runs are left out" >&2
fi
trap 'rm -rf "$disk" "$bench_times" ${mem:+"$mem"}' EXIT

# The peak resident set in KiB of one run of a program.
peak_kib() {
  /usr/bin/time -f "%M" -o "$bench_times/kb" "$@" </dev/null >/dev/null
  cat "$bench_times/kb"
}
synced() { sync; timed "$@"; }

echo "preparing inputs in $disk${mem:+ and $mem} ..."
cd "$disk"
bench_parameters
head -c 999999488 /dev/urandom >BIG.DAT
head -c 9999872 /dev/urandom >TEN.DAT
cat BIG.DAT TEN.DAT >/dev/null
if [ -n "$mem" ]; then
  cd "$mem"
  bench_parameters
  head -c 399999488 "$disk/BIG.DAT" >FOUR.DAT
fi

# join_rounds INPUT CAT_NAME JOIN_NAME: cat and section-join of INPUT in
# interleaved rounds, each output checked and removed.
join_round_cat() { synced "$1" sh -c "cat $2 >>CAT.OUT && sync CAT.OUT"; rm -f CAT.OUT; }
join_round_join() {
  synced "$1" "$bin/section-join" INFILE1="$2" INFILE2=JOINED.DAT
  cmp -s "$2" JOINED.DAT || { echo "section-join output differs from its input" >&2; exit 1; }
  rm -f JOINED.DAT
}
join_rounds() {
  local round
  for round in $(seq 1 "$rounds"); do
    if [ $((round % 2)) = 1 ]; then
      join_round_cat "$2" "$1"; join_round_join "$3" "$1"
    else
      join_round_join "$3" "$1"; join_round_cat "$2" "$1"
    fi
  done
}
split_round_split() { synced split sh -c 'split -b 1106944 TEN.DAT piece. && sync piece.*'; rm -f piece.*; }
split_round_program() {
  synced sectionsplit "$bin/section-split" INFILE1=TEN.DAT
  cat FILSEC1.DAT FILSEC2.DAT FILSEC3.DAT FILSEC4.DAT FILSEC5.DAT FILSEC6.DAT | cmp -s - TEN.DAT ||
    { echo "section-split sections differ from their input" >&2; exit 1; }
  rm -f FILSEC?.DAT
}

cd "$disk"
join_rounds BIG.DAT cat join
kb_join=$(peak_kib "$bin/section-join" INFILE1=BIG.DAT INFILE2=JOINED.DAT)
rm -f JOINED.DAT
kb_join10=$(peak_kib "$bin/section-join" INFILE1=TEN.DAT INFILE2=JOINED.DAT)
rm -f JOINED.DAT
for round in $(seq 1 "$rounds"); do
  if [ $((round % 2)) = 1 ]; then split_round_split; split_round_program; else split_round_program; split_round_split; fi
done
rm -f BIG.DAT

if [ -n "$mem" ]; then
  cd "$mem"
  join_rounds FOUR.DAT memcat memjoin
fi

echo
machine
echo "On disk ($disk):"
versus "section-join, 999,999,488 bytes" join "cat >> and sync" cat "at most 1.05"
versus "section-split, 9,999,872 bytes" sectionsplit "split -b 1106944 and sync" split "at most 1.00"
printf '  %-44s %9s KiB and %s KiB (goal: equal, memory does not grow)\n' "peak memory of section-join, 1 GB and 10 MB" \
  "$kb_join" "$kb_join10"
if [ -n "$mem" ]; then
  echo "On a memory file system ($mem):"
  versus "section-join, 399,999,488 bytes" memjoin "cat >> and sync" memcat "at most 1.10"
fi
BIN_DIR=$bin "$root/bench/empty_run.sh"
