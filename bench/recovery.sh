#!/usr/bin/env bash
# Recovery diskettes against par2, in one run on one machine (not a test:
# nothing passes or fails here). A file cut as the divide cuts it, five
# sections of 1,106,944 bytes and a sixth of 1,805,312 (7,340,032 bytes),
# divided for drive type 4 onto folders standing for diskettes, each
# swapped at its prompt.
#
# ROUNDS interleaved rounds each (default 11, at least 10; bench/lib.sh
# says how the ratios are made):
#   divide-job --recovery=M FILE  vs  divide-job FILE: what the recovery
#                                     diskettes add to a divide
#   that addition                 vs  par2 create -s<longest section> -cM,
#                                     the same redundancy (M blocks of the
#                                     longest section)
# and the bytes of each recovery diskette beyond its block, against those of
# a par2 recovery volume beyond its recovery data.
#
# Then the rebuild: combine-job --rebuild with none, one and two diskettes
# lost against itself with none lost, and against par2 repair of one and
# two lost sections; and what the losses add to the rebuild (with losses
# less without, round by round) against the same par2 repair.
#
#   bench/recovery.sh
#   BIN_DIR=build/bin BENCH_DIR=/some/disk ROUNDS=15 bench/recovery.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/lib.sh"
bin=$(bench_bin "$root" divide-job)
# par2 is the bench's own peer, never the tests': installed here when missing.
if ! command -v par2 >/dev/null; then
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
  $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq par2 >/dev/null
fi
rounds=$(bench_rounds)
work=$(mktemp -d "$(absolute "${BENCH_DIR:-${TMPDIR:-/tmp}}")/recovery-bench.XXXXXX")
trap 'rm -rf "$work" "$bench_times"' EXIT
mkdir -p "$work/here" "$work/A" "$work/par2" "$work/tmp"
head -c 7340032 /dev/urandom >"$work/here/BIG.DAT"
longest=1805312

# divide NAME [OPTION]: one divide-job of BIG.DAT (drive type 4, whose
# diskettes take the longest section) onto empty folders standing for
# diskettes, timed from the shell's clock less the operator's swaps: at
# each prompt (on standard error, with the job's complaints, which are kept
# for a failure) the diskette written is taken out (moved to a folder of
# its own) and Enter answered, through two FIFOs.
divide() {
  local name=$1 line taken=0 swapped=0 start end to from pid
  shift
  rm -rf "$work/A" "$work"/A.*
  mkdir "$work/A"
  rm -f "$work/keys" "$work/lines"
  mkfifo "$work/keys" "$work/lines"
  sync
  start=$EPOCHREALTIME
  (cd "$work/here" && DOS_DRIVE_A="$work/A" TMPDIR="$work/tmp" exec "$bin/divide-job" --drive-type=4 "$@" BIG.DAT \
    <"$work/keys" >/dev/null 2>"$work/lines") &
  pid=$!
  exec {to}>"$work/keys" {from}<"$work/lines"
  : >"$work/errors"
  while IFS= read -r -t 60 line <&$from; do
    printf '%s\n' "$line" >>"$work/errors"
    if [[ $line == Insert* ]]; then
      local swap_start=${EPOCHREALTIME/./}
      if [ -n "$(ls -A "$work/A")" ]; then taken=$((taken + 1)) && mv "$work/A" "$work/A.$taken" && mkdir "$work/A"; fi
      swapped=$((swapped + ${EPOCHREALTIME/./} - swap_start))
      echo >&$to
    fi
  done
  exec {to}>&- {from}<&-
  wait "$pid" || { echo "failed: divide-job $*" >&2; cat "$work/errors" >&2; exit 1; }
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" -v w="$swapped" 'BEGIN { printf "%.6f\n", e - s - w / 1e6 }' >>"$bench_times/$name"
}

# par2_create NAME M: par2's M recovery blocks of the longest section's
# size for the same file, in a folder of its own.
par2_create() {
  rm -f "$work/par2"/*
  sync
  local start=$EPOCHREALTIME
  (cd "$work/par2" && par2 create -q -q -s$longest -c"$2" -B"$work/here" BIG.par2 "$work/here/BIG.DAT" >/dev/null) ||
    { echo "failed: par2 create -c$2" >&2; exit 1; }
  local end=$EPOCHREALTIME
  elapsed "$start" "$end" "$1"
}

machine
for m in 1 2; do
  for round in $(seq "$rounds"); do
    if [ $((round % 2)) = 1 ]; then
      divide plain.$m; divide recovery.$m --recovery=$m; par2_create par2.$m $m
    else
      par2_create par2.$m $m; divide recovery.$m --recovery=$m; divide plain.$m
    fi
  done
  paste -d' ' "$bench_times/recovery.$m" "$bench_times/plain.$m" | awk '{ printf "%.6f\n", $1 - $2 }' \
    >"$bench_times/added.$m"
  echo "--recovery=$m on $(basename "$work")/here/BIG.DAT (7340032 bytes):"
  versus "divide-job --recovery=$m" recovery.$m "divide-job without" plain.$m "informative"
  versus "what --recovery=$m adds" added.$m "par2 create -s$longest -c$m" par2.$m "informative"
done

# ---- The rebuild: every diskette side by side in one folder standing for
# drive A: (a rebuild asks for each by number and finds its files there),
# lost ones said lost with L; par2 repairs a copy of the file with the same
# sections' bytes gone (zeroed), from its volumes of M blocks.
divide all --recovery=2
mkdir -p "$work/all"
for folder in "$work"/A.* "$work/A"; do mv "$folder"/* "$work/all/"; done

# rebuild NAME ANSWERS: combine-job --rebuild from all the diskettes.
rebuild() {
  rm -rf "$work/there" && mkdir "$work/there"
  sync
  local start=$EPOCHREALTIME
  (cd "$work/there" && printf "$2" | DOS_DRIVE_A="$work/all" TMPDIR="$work/tmp" "$bin/combine-job" --rebuild \
    >/dev/null 2>"$work/errors") || { echo "failed: combine-job --rebuild" >&2; cat "$work/errors" >&2; exit 1; }
  local end=$EPOCHREALTIME
  elapsed "$start" "$end" "$1"
  cmp -s "$work/there/BIG.DAT" "$work/here/BIG.DAT" || { echo "combine-job rebuilt another file" >&2; exit 1; }
}
# par2_repair NAME M SECTION...: par2 repair of the file with those
# sections' bytes zeroed (sections 1 and 3 lie each in one block of par2's).
par2_repair() {
  local name=$1 m=$2 n
  shift 2
  rm -rf "$work/par2" && mkdir "$work/par2"
  cp "$work/here/BIG.DAT" "$work/par2/BIG.DAT"
  (cd "$work/par2" && par2 create -q -q -s$longest -c"$m" BIG.par2 BIG.DAT >/dev/null)
  for n in "$@"; do
    dd if=/dev/zero of="$work/par2/BIG.DAT" bs=1106944 seek=$((n - 1)) count=1 conv=notrunc status=none
  done
  sync
  local start=$EPOCHREALTIME
  (cd "$work/par2" && par2 repair -q -q BIG.par2 >/dev/null 2>&1) || true
  local end=$EPOCHREALTIME
  elapsed "$start" "$end" "$name"
  cmp -s "$work/par2/BIG.DAT" "$work/here/BIG.DAT" || { echo "par2 repair did not give the file back" >&2; exit 1; }
}

for round in $(seq "$rounds"); do
  rebuild whole '\n\n\n\n\n\n\n\n'
  rebuild one_lost '\nL\n\n\n\n\n\n\n'
  rebuild two_lost '\nL\nL\n\n\n\n\n\n'
  par2_repair par2_one 1 1
  par2_repair par2_two 2 1 3
done
echo "rebuild of BIG.DAT from 6 diskettes and 2 recovery diskettes:"
versus "combine-job --rebuild, diskette 2 lost" one_lost "combine-job --rebuild, none lost" whole "at most 1.5"
versus "combine-job --rebuild, diskettes 2, 3 lost" two_lost "combine-job --rebuild, none lost" whole "at most 1.5"
versus "combine-job --rebuild, diskette 2 lost" one_lost "par2 repair -c1, one section gone" par2_one "at most 0.1"
versus "combine-job --rebuild, diskettes 2, 3 lost" two_lost "par2 repair -c2, two sections gone" par2_two \
  "at most 0.1"
# par2 repair verifies and repairs a file that is there; the rebuild also
# joins the whole file from its diskettes. What a loss adds to the rebuild
# (the same round's rebuild with none lost taken off) is the repair's own
# cost, set against par2 repair as well.
for lost in one two; do
  paste -d' ' "$bench_times/${lost}_lost" "$bench_times/whole" | awk '{ printf "%.6f\n", $1 - $2 }' \
    >"$bench_times/${lost}_added"
done
versus "what losing diskette 2 adds" one_added "par2 repair -c1, one section gone" par2_one "at most 0.1"
versus "what losing diskettes 2, 3 adds" two_added "par2 repair -c2, two sections gone" par2_two "at most 0.1"

# The bytes of a recovery diskette beyond its block: the .SUM line and the
# job record; of a par2 volume beyond its recovery data: its packets.
divide last --recovery=2
mv "$work/A" "$work/A.8"
for r in 1 2; do
  files=$(cat "$work/A.$((6 + r))/FILREC$r".* | wc -c)
  printf '  recovery diskette %d: %d bytes, %d beyond its block of %d (goal: at most 2048)\n' "$r" "$files" \
    $((files - longest)) "$longest"
done
par2_create last.par2 1
volume=$(ls "$work/par2"/BIG.vol*.par2)
size=$(stat -c %s "$volume")
printf '  par2 volume of one block: %d bytes, %d beyond its block; its index file %d bytes more\n' "$size" \
  $((size - longest)) "$(stat -c %s "$work/par2/BIG.par2")"
