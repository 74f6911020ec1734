#!/usr/bin/env bash
# Benchmark of the batch programs against the system's own tools, in one run
# on one machine (not a test: nothing passes or fails here).
#
# On disk ($BENCH_DIR, default: the temporary directory):
#   section-join, 999,999,488 bytes, every record copied
#       vs  cat INPUT >> OUT && sync OUT                        (5 rounds)
#   section-split, 9,999,872 bytes (19,531 records: all six sections)
#       vs  split -b 1106944 INPUT && sync of the pieces        (9 rounds)
#   peak memory of section-join for 10 MB and for 1 GB (it should not grow)
# On a memory file system ($BENCH_MEM_DIR, default /dev/shm), where the
# disk's noise is gone and what is left is the programs' own cost:
#   section-join, 399,999,488 bytes  vs  cat INPUT >> OUT && sync OUT  (7 rounds)
#   an empty section-join            vs  /bin/true                    (101 rounds)
#
# The two sides of each comparison run in alternating rounds, so that a
# slow moment of the machine falls on both; each line gives the median
# time and the spread (fastest to slowest), and the ratio of the medians.
# Every output is synced in both columns (the programs fsync each output
# file at close). The inputs are read once beforehand so that both sides
# read them from the page cache, and everything is synced before each
# timing so that no side pays for the other's dirty pages. The empty runs
# are timed from the shell, so both include starting a process from it.
#
#   bench/run.sh            uses build/bin (builds it when missing)
#   BIN_DIR=... BENCH_DIR=/some/disk BENCH_MEM_DIR=/some/tmpfs bench/run.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${BIN_DIR:-$root/build/bin}
if [ ! -x "$bin/section-join" ] || [ ! -x "$bin/section-split" ]; then
  (cd "$root" && scripts/setup.sh && scripts/build.sh build)
  bin=$root/build/bin
fi
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }

disk=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/sections-bench-XXXXXX")
mem_parent=${BENCH_MEM_DIR:-/dev/shm}
mem=
if [ "$(stat -f -c %T "$mem_parent" 2>/dev/null)" = tmpfs ]; then
  mem=$(mktemp -d "$mem_parent/sections-bench-XXXXXX")
else
  echo "no memory file system at $mem_parent (BENCH_MEM_DIR): its runs are left out" >&2
fi
times=$(mktemp -d)
trap 'rm -rf "$disk" "$times" ${mem:+"$mem"}' EXIT

# measure NAME COMMAND...: runs it once from the current directory, adds
# its wall time (the shell's microsecond clock) to the list of NAME and
# keeps its peak memory in kb_NAME.
measure() {
  local name=$1
  shift
  sync
  local start=$EPOCHREALTIME
  /usr/bin/time -f "%M" -o "$times/kb" "$@" </dev/null >/dev/null
  local end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f\n", e - s }' >>"$times/$name"
  printf -v "kb_$name" %s "$(cat "$times/kb")"
}
# quick NAME COMMAND...: the same for runs of a millisecond, without
# /usr/bin/time and sync in the way.
quick() {
  local name=$1
  shift
  local start=$EPOCHREALTIME
  "$@" </dev/null >/dev/null
  local end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f\n", e - s }' >>"$times/$name"
}
# median NAME, spread NAME: of the times of NAME, in seconds.
median() { sort -n "$times/$1" | awk '{ t[NR] = $1 } END { printf "%.4f", NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'; }
spread() { sort -n "$times/$1" | awk 'NR == 1 { low = $1 } { high = $1 } END { printf "%.4f-%.4f", low, high }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
row() {  # row LABEL NAME: median, spread, runs
  printf '  %-40s %8s s  (%s, %d runs)\n' "$1" "$(median "$2")" "$(spread "$2")" "$(wc -l <"$times/$2")"
}
parameters() {
  printf '%-8s%-3s%09d%09d%-8s%-3s%09d1\r' FILSEC1 DAT 0 999999999 REBUILT DAT 0 >DVPARM.DAT
}

echo "preparing inputs in $disk${mem:+ and $mem} ..."
cd "$disk"
parameters
head -c 999999488 /dev/urandom >BIG.DAT
head -c 9999872 /dev/urandom >TEN.DAT
cat BIG.DAT TEN.DAT >/dev/null
if [ -n "$mem" ]; then
  cd "$mem"
  parameters
  head -c 399999488 "$disk/BIG.DAT" >FOUR.DAT
  : >EMPTY.DAT
fi

# join_rounds ROUNDS INPUT CAT_NAME JOIN_NAME: cat and section-join of
# INPUT in alternating rounds, each output checked and removed.
join_rounds() {
  local round
  for round in $(seq 1 "$1"); do
    measure "$3" sh -c "cat $2 >>CAT.OUT && sync CAT.OUT"
    rm -f CAT.OUT
    measure "$4" "$bin/section-join" INFILE1="$2" INFILE2=JOINED.DAT
    cmp -s "$2" JOINED.DAT || { echo "section-join output differs from its input" >&2; exit 1; }
    rm -f JOINED.DAT
  done
}

cd "$disk"
join_rounds 5 BIG.DAT cat join
measure join10 "$bin/section-join" INFILE1=TEN.DAT INFILE2=JOINED.DAT
rm -f JOINED.DAT

for round in 1 2 3 4 5 6 7 8 9; do
  measure split sh -c 'split -b 1106944 TEN.DAT piece. && sync piece.*'
  rm -f piece.*
  measure sectionsplit "$bin/section-split" INFILE1=TEN.DAT
  cat FILSEC1.DAT FILSEC2.DAT FILSEC3.DAT FILSEC4.DAT FILSEC5.DAT FILSEC6.DAT | cmp -s - TEN.DAT ||
    { echo "section-split sections differ from their input" >&2; exit 1; }
  rm -f FILSEC?.DAT
done
rm -f BIG.DAT

if [ -n "$mem" ]; then
  cd "$mem"
  join_rounds 7 FOUR.DAT memcat memjoin
  for round in $(seq 1 101); do
    quick true /bin/true
    quick empty "$bin/section-join" INFILE1=EMPTY.DAT INFILE2=JOINED.DAT
    rm -f JOINED.DAT
  done
fi

# versus LABEL NAME OTHER_LABEL OTHER GOAL: both rows and the ratio of
# their medians.
versus() {
  row "$1" "$2"
  row "$3" "$4"
  printf '  %-40s %8s   (goal: %s)\n' "ratio" "$(ratio "$(median "$2")" "$(median "$4")")" "$5"
}

echo
echo "On disk ($disk):"
versus "section-join, 999,999,488 bytes" join "cat >> and sync" cat "at most 1.05"
versus "section-split, 9,999,872 bytes" sectionsplit "split -b 1106944 and sync" split "at most 1.05"
printf '  %-40s %8s KB and %s KB\n' "peak memory of section-join, 1 GB, 10 MB" "$kb_join" "$kb_join10"
printf '  %-40s %8s   (goal: 1.00, memory does not grow)\n' "ratio of the two" "$(ratio "$kb_join" "$kb_join10")"
if [ -n "$mem" ]; then
  echo "On a memory file system ($mem):"
  versus "section-join, 399,999,488 bytes" memjoin "cat >> and sync" memcat "at most 1.30"
  versus "section-join, empty input" empty "/bin/true" true "at most 2"
fi
