#!/usr/bin/env bash
# Large work in constant memory: the peak resident set of a long run of a
# batch program against that of a 10 MB run of the same program.
#
#   section-join over 999,999,488 bytes (1,953,124 records, the most that its
#       9-digit running total can count), every record copied
#   section-split over 12 MiB (more than all six sections hold)
#
# Prints both peaks (/usr/bin/time -v, "Maximum resident set size") and
# whether they are equal within 1 MiB; exits non-zero if any pair is not.
# A benchmark, not a test: CI does not run it. Needs about 2 GB of disk.
#
#   bench/constant_memory.sh            uses build/bin (builds it when missing)
#   BIN_DIR=... BENCH_DIR=/some/disk bench/constant_memory.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${BIN_DIR:-$root/build/bin}
if [ ! -x "$bin/section-join" ] || [ ! -x "$bin/section-split" ]; then
  (cd "$root" && scripts/setup.sh && scripts/build.sh build)
  bin=$root/build/bin
fi
if [ ! -x /usr/bin/time ]; then
  apt-get install -y time >/dev/null 2>&1 || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }
fi

work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/constant-memory-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

readonly record=512
readonly tolerance_kib=1024
# The combine parameters with bounds that cover every record.
printf '%-11s%09d%09d%-11s%09d1\r' 'SEC     DAT' 0 999999999 'OUT     DAT' 0 > COVER.DAT
: > EMPTY.DAT

# A file of `records` records; its content does not matter to the memory.
make_input() { rm -f "$1"; truncate -s $(($2 * record)) "$1"; }

# Peak resident set in KiB of one run; the run must end with status 0.
peak_kib() {
  local program=$1; shift
  if ! /usr/bin/time -v -o time.txt "$bin/$program" "$@" < /dev/null > /dev/null 2> err.txt; then
    echo "$program $* failed:" >&2; cat err.txt time.txt >&2; exit 1
  fi
  awk -F': ' '/Maximum resident set size/ { print $2 }' time.txt
}

failed=0
compare() {
  local what=$1 small=$2 large=$3 verdict=equal
  local difference=$((large > small ? large - small : small - large))
  if [ "$difference" -gt "$tolerance_kib" ]; then verdict="NOT equal"; failed=1; fi
  printf '%-14s 10 MB run: %7d KiB   long run: %7d KiB   %s within 1 MiB (difference %d KiB)\n' \
    "$what" "$small" "$large" "$verdict" "$difference"
}

join_peak() {
  make_input SEC.DAT "$1"
  rm -f OUT.DAT
  peak_kib section-join INFILE1=SEC DVPARM=COVER INFILE2=OUT
  rm -f SEC.DAT OUT.DAT
}
split_peak() {
  make_input BIG.DAT "$1"
  peak_kib section-split INFILE1=BIG DVPARM=EMPTY
  rm -f BIG.DAT FILSEC?.DAT
}

join_small=$(join_peak 20480)        # 10 MiB
join_large=$(join_peak 1953124)      # 999,999,488 bytes
split_small=$(split_peak 20480)      # 10 MiB: all six sections, some records dropped
split_large=$(split_peak 24576)      # 12 MiB
compare section-join "$join_small" "$join_large"
compare section-split "$split_small" "$split_large"
exit $failed
