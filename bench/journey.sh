#!/usr/bin/env bash
# The operator's whole journey against the shell doing the same work, in
# one run on one machine (not a test: nothing passes or fails here).
#
# A file of 9,999,872 bytes (all six sections) is divided onto six folders
# standing for diskettes, each swapped into the folder of drive A: at its
# prompt as an operator would, by `divide-job --drive-type=1 BIG.DAT`, and
# joined back by `combine-job --rebuild`, each diskette swapped in at its
# prompt. Both jobs are answered through FIFOs, a line for each prompt.
#
# The shell's equivalent does what the jobs promise, no less:
#   divide:  sha256sum of the file; five parts of 1,106,944 bytes and the
#            rest as the sixth, cut by head -c and cat; per part its
#            sha256sum, the part and its sum copied to the drive's folder,
#            synced, the part dropped from the page cache (dd oflag=nocache),
#            read back and compared with the part made
#   join:    per diskette sha256sum -c of its part there, the part appended
#            with cat, the rebuilt file synced; then sha256sum -c of it
#
# The operator's time at the drive is not the job's: each swap of a
# diskette (at a prompt, and the last one taken out at the end) is timed
# and taken off the job's time, since the shell's equivalent swaps nothing
# (it reads each diskette's folder in place).
#
# Two comparisons, ROUNDS interleaved rounds each (default 11, at least 10;
# bench/lib.sh says how the ratios are made):
#   the whole journey  vs  the shell's divide and join
#   the rebuild alone  vs  the shell's join, both from the
#   same six diskettes
#
#   bench/journey.sh        uses build/bin (builds it when missing)
#   BIN_DIR=build/bin BENCH_DIR=/some/disk ROUNDS=15 bench/journey.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/lib.sh
. "$root/bench/lib.sh"
bin=$(bench_bin "$root" divide-job combine-job divide-prompt combine-prompt run-command-file section-split section-join)
rounds=$(bench_rounds)

work=$(mktemp -d "$(absolute "${BENCH_DIR:-${TMPDIR:-/tmp}}")/sections-journey-XXXXXX")
trap 'rm -rf "$work" "$bench_times"' EXIT
readonly size=9999872 section=1106944 sections=6

# ---- The jobs. How they are started, in one place.

silent() {
  echo "the job said nothing for a minute; what it said on standard error:" >&2
  tr '\r' '\n' <"$work/job-errors.txt" | grep -v '^ *$' | tail -5 >&2
  kill "$1"
  exit 1
}
take_out() { mkdir -p "$1.$2" && mv "$1"/* "$1.$2/"; }

# swap COMMAND...: the operator at the drive, timed: the microseconds are
# added to swapped_us, which clocked takes off the time of the job.
swapped_us=0
swap() {
  local start=${EPOCHREALTIME/./}
  "$@"
  local end=${EPOCHREALTIME/./}
  swapped_us=$((swapped_us + end - start))
}

# answering PID FROM TO DRIVE ON_PROMPT: answers each "Insert diskette N"
# that the job at PID says on FROM with Enter on TO, after ON_PROMPT DRIVE
# N has put diskette N in place. A job that halts instead of prompting
# (its screen on standard error) waits for a key that this script never
# sends: a minute without a line ends it.
answering() {
  local pid=$1 from=$2 to=$3 drive=$4 on_prompt=$5 line n=0
  while IFS= read -r -t 60 line <&$from || { [ $? -gt 128 ] && silent "$pid"; }; do
    if [[ $line =~ ^Insert\ diskette\ ([0-9]+) ]]; then
      n=${BASH_REMATCH[1]}
      swap "$on_prompt" "$drive" "$n"
      echo >&$to
    fi
  done
  last_diskette=$n
}
# The divide's diskettes: a written one is taken out as A.N, the drive
# folder is left empty for the next.
blank_diskette() { if [ "$2" -gt 1 ]; then take_out "$1" "$(($2 - 1))"; fi; }
# The join's diskettes: diskette N goes into the drive, the one before back.
insert_diskette() {
  if [ "$2" -gt 1 ]; then mv "$1" "$1.$(($2 - 1))"; else rm -rf "$1"; fi
  mv "$1.$2" "$1"
}

# job FOLDER DRIVE ON_PROMPT COMMAND...: runs a job in FOLDER with DRIVE as
# drive A:, its prompts answered through two FIFOs.
job() {
  local folder=$1 drive=$2 on_prompt=$3 to from
  shift 3
  cd "$folder"
  rm -f "$work/keys.fifo" "$work/lines.fifo"
  mkfifo "$work/keys.fifo" "$work/lines.fifo"
  DOS_DRIVE_A=$drive "$@" <"$work/keys.fifo" >"$work/lines.fifo" 2>"$work/job-errors.txt" &
  local pid=$!
  exec {to}>"$work/keys.fifo" {from}<"$work/lines.fifo"
  answering "$pid" "$from" "$to" "$drive" "$on_prompt"
  exec {to}>&- {from}<&-
  wait "$pid" || { echo "$* failed:" >&2; cat "$work/job-errors.txt" >&2; exit 1; }
  rm -f "$work/keys.fifo" "$work/lines.fifo"
}

# divide_job FOLDER DRIVE_A: divides FOLDER/BIG.DAT (drive type 1); each
# diskette written is taken out as DRIVE_A.N.
divide_job() {
  job "$1" "$2" blank_diskette "$bin/divide-job" --drive-type=1 BIG.DAT
  swap take_out "$2" "$last_diskette"
}
# rebuild_job FOLDER DRIVE: rebuilds BIG.DAT in FOLDER from the diskettes
# DRIVE.1 .. DRIVE.6, each put in the drive at its prompt and taken out
# again at the end.
rebuild_job() {
  job "$1" "$2" insert_diskette "$bin/combine-job" --rebuild
  swap mv "$2" "$2.$last_diskette"
  swap mkdir "$2"
}

jobs_divide() { divide_job "$1/here" "$1/A"; }
jobs_join() { rebuild_job "$1/there" "$1/A"; }
shell_divide() {
  local here=$1/here n part
  cd "$here"
  sha256sum BIG.DAT >BIG.SUM
  # The sixth section takes the rest (split -b would cut it into five more).
  {
    for n in $(seq 1 $((sections - 1))); do head -c $section >PART$n; done
    cat >PART$sections
  } <BIG.DAT
  for n in $(seq 1 $sections); do
    part=PART$n
    sha256sum $part >$part.SUM
    mkdir -p "$1/A.$n"
    cp $part $part.SUM "$1/A.$n/"
    sync "$1/A.$n/$part" "$1/A.$n/$part.SUM"
    dd if=/dev/null of="$1/A.$n/$part" oflag=nocache conv=notrunc,fdatasync count=0 status=none
    cmp -s $part "$1/A.$n/$part"
  done
  cp BIG.SUM "$1/A.$sections/"
}
shell_join() {
  local there=$1/there n
  cd "$there"
  for n in $(seq 1 $sections); do
    (cd "$1/A.$n" && sha256sum -c --status PART$n.SUM)
    cat "$1/A.$n/PART$n" >>BIG.DAT
  done
  sync BIG.DAT
  cp "$1/A.$sections/BIG.SUM" .
  sha256sum -c --status BIG.SUM
}

# A fresh journey folder: the file to divide, an empty drive A: and an
# empty folder to rebuild it in.
fresh() {
  rm -rf "$1"
  mkdir -p "$1/here" "$1/there" "$1/A"
  ln "$work/BIG.DAT" "$1/here/BIG.DAT"
}
rebuilt() { cmp -s "$work/BIG.DAT" "$1/there/BIG.DAT" || { echo "$2: the rebuilt file differs" >&2; exit 1; }; }

# clocked NAME FUNCTION ARGS...: the wall time of one call, less the
# operator's swaps in it, in the list of NAME.
clocked() {
  local name=$1
  shift
  sync
  swapped_us=0
  local start=$EPOCHREALTIME
  "$@"
  local end=$EPOCHREALTIME
  cd "$work"
  elapsed "$start" "$(awk -v e="$end" -v w="$swapped_us" 'BEGIN { printf "%.6f", e - w / 1e6 }')" "$name"
}

# whole NAME FOLDER SIDE: one whole journey of a side (jobs or shell) in a
# fresh FOLDER, its wall time in the list of NAME.
journey_of() { "${1}_divide" "$2" && "${1}_join" "$2"; }
whole() {
  fresh "$2"
  clocked "$1" journey_of "$3" "$2"
  rebuilt "$2" "$3"
}
# joined NAME FOLDER SIDE: the join alone, from the diskettes of FOLDER.
joined() {
  rm -rf "$2/there" && mkdir "$2/there"
  clocked "$1" "${3}_join" "$2"
  rebuilt "$2" "$3"
}

echo "preparing a file of $size bytes in $work ..."
head -c $size /dev/urandom >"$work/BIG.DAT"
cd "$work"

for round in $(seq 1 "$rounds"); do
  if [ $((round % 2)) = 1 ]; then whole shell "$work/s" shell; whole journey "$work/j" jobs; else
    whole journey "$work/j" jobs; whole shell "$work/s" shell; fi
  sync
done
# The diskettes of the last round of each side stay for the joins alone.
for round in $(seq 1 "$rounds"); do
  if [ $((round % 2)) = 1 ]; then joined shelljoin "$work/s" shell; joined joins "$work/j" jobs; else
    joined joins "$work/j" jobs; joined shelljoin "$work/s" shell; fi
  sync
done

echo
machine
echo "In $work:"
versus "divide-job and combine-job --rebuild, $size bytes" journey "the shell's divide and join" shell "at most 0.8"
versus "combine-job --rebuild of six diskettes" joins "the shell's join" shelljoin "at most 0.8"
