#!/usr/bin/env bash
# Benchmark of the batch programs against the system's own tools, in one run
# on one machine (not a test: nothing passes or fails here).
#
#   section-join, 999,999,488 bytes, every record copied (3 runs)
#       vs  cat INPUT >> OUT && sync OUT
#   section-split, 9,999,872 bytes (19,531 records: all six sections, 5 runs)
#       vs  split -b 1106944 INPUT && sync of the pieces
#   peak memory of section-join for 10 MB and for 1 GB (it should not grow)
#
# Every output is synced to the medium in both columns (the programs fsync
# each output file at close). The input is read once beforehand so that
# both sides read it from the page cache, and everything is synced before
# each timing so that no side pays for the other's dirty pages.
#
#   bench/run.sh            uses build/bin (builds it when missing)
#   BIN_DIR=... BENCH_DIR=/some/disk bench/run.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${BIN_DIR:-$root/build/bin}
if [ ! -x "$bin/section-join" ] || [ ! -x "$bin/section-split" ]; then
  (cd "$root" && scripts/setup.sh && scripts/build.sh build)
  bin=$root/build/bin
fi
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }

work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/sections-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# measure NAME COMMAND...: runs it once, adds its wall time (from the
# shell's microsecond clock) to seconds_NAME and keeps its peak memory in
# kb_NAME.
measure() {
  local name=$1
  shift
  sync
  local start=$EPOCHREALTIME
  /usr/bin/time -f "%M" -o time.txt "$@" </dev/null >/dev/null
  local end=$EPOCHREALTIME
  local total=seconds_$name
  printf -v "seconds_$name" %s "$(awk -v t="${!total:-0}" -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", t + e - s }')"
  printf -v "kb_$name" %s "$(cat time.txt)"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

printf '%-8s%-3s%09d%09d%-8s%-3s%09d1\r' FILSEC1 DAT 0 999999999 REBUILT DAT 0 >DVPARM.DAT

echo "preparing inputs in $work ..."
head -c 999999488 /dev/urandom >BIG.DAT
head -c 9999872 /dev/urandom >TEN.DAT
cat BIG.DAT TEN.DAT >/dev/null

# Disks differ from one moment to the next: three alternating rounds of
# each, timed together.
for round in 1 2 3; do
  measure cat sh -c 'cat BIG.DAT >>CAT.OUT && sync CAT.OUT'
  rm -f CAT.OUT
  measure join "$bin/section-join" INFILE1=BIG.DAT INFILE2=JOINED.DAT
  cmp -s BIG.DAT JOINED.DAT || { echo "section-join output differs from its input" >&2; exit 1; }
  rm -f JOINED.DAT
done
measure join10 "$bin/section-join" INFILE1=TEN.DAT INFILE2=JOINED.DAT
rm -f JOINED.DAT

# The small split is over in milliseconds: five alternating runs of each,
# timed together.
for round in 1 2 3 4 5; do
  measure split sh -c 'split -b 1106944 TEN.DAT piece. && sync piece.*'
  rm -f piece.*
  measure sectionsplit "$bin/section-split" INFILE1=TEN.DAT
  cat FILSEC1.DAT FILSEC2.DAT FILSEC3.DAT FILSEC4.DAT FILSEC5.DAT FILSEC6.DAT | cmp -s - TEN.DAT ||
    { echo "section-split sections differ from their input" >&2; exit 1; }
  rm -f FILSEC?.DAT
done

echo
printf '%-44s %8s s  %8s KB peak\n' "section-join, 999,999,488 bytes, 3 runs" "$seconds_join" "$kb_join"
printf '%-44s %8s s\n' "cat >> and sync, 3 runs" "$seconds_cat"
printf '%-44s %8s   (goal: at most 1.25)\n' "  ratio section-join / cat" "$(ratio "$seconds_join" "$seconds_cat")"
printf '%-44s %8s s  %8s KB peak\n' "section-join, 9,999,872 bytes" "$seconds_join10" "$kb_join10"
printf '%-44s %8s s  %8s KB peak\n' "section-split, 9,999,872 bytes, 5 runs" "$seconds_sectionsplit" "$kb_sectionsplit"
printf '%-44s %8s s\n' "split -b 1106944 and sync, 5 runs" "$seconds_split"
printf '%-44s %8s   (goal: at most 1.25)\n' "  ratio section-split / split" "$(ratio "$seconds_sectionsplit" "$seconds_split")"
printf '%-44s %8s   (goal: 1.00, memory does not grow)\n' "  peak memory of section-join, 1 GB / 10 MB" "$(ratio "$kb_join" "$kb_join10")"
