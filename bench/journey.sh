#!/usr/bin/env bash
# The operator's whole journey against the shell doing the same work, in
# one run on one machine (not a test: nothing passes or fails here).
#
# A file of 9,999,872 bytes (all six sections) is divided onto six folders
# standing for diskettes, each swapped into the folder of drive A: at its
# prompt as an operator would, and joined back by six combine-job runs,
# each with the folder of its diskette as drive A:. Both jobs are scripted
# from a pipe as tests/journey_test.cc and run-demo.sh script them.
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
# Two comparisons, ROUNDS interleaved rounds each (default 11, at least 10;
# bench/lib.sh says how the ratios are made):
#   the whole journey  vs  the shell's divide and join
#   the six combine-job runs alone  vs  the shell's join, both from the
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
readonly field_exit=$'\x05'

# ---- The jobs. How they are started, in one place.

# divide_job FOLDER DRIVE_A: divides FOLDER/BIG.DAT (drive type 1) and
# moves what drive A: received at each prompt into DRIVE_A.1 .. DRIVE_A.6.
divide_job() {
  local folder=$1 drive=$2 line n=0 to from
  cd "$folder"
  rm -f "$work/keys.fifo" "$work/lines.fifo"
  mkfifo "$work/keys.fifo" "$work/lines.fifo"
  DOS_DRIVE_A=$drive "$bin/divide-job" <"$work/keys.fifo" >"$work/lines.fifo" 2>"$work/divide-screens.txt" &
  local pid=$!
  exec {to}>"$work/keys.fifo" {from}<"$work/lines.fifo"
  printf 'BIG.DAT%sC:\\DATA%s1%s1%s\r' "$field_exit" "$field_exit" "$field_exit" "$field_exit" >&$to
  # A halt of the front end (shown on its screen, standard error) waits for
  # a key that this script never sends: a minute without a line ends it.
  while IFS= read -r -t 60 line <&$from || { [ $? -gt 128 ] && silent "$pid"; }; do
    if [[ $line =~ ^Insert\ diskette\ ([0-9]+)\ of ]]; then
      n=${BASH_REMATCH[1]}
      if [ "$n" -gt 1 ]; then take_out "$drive" "$((n - 1))"; fi
      echo >&$to
    fi
  done
  exec {to}>&- {from}<&-
  wait "$pid" || { echo "divide-job failed" >&2; exit 1; }
  rm -f "$work/keys.fifo" "$work/lines.fifo"
  take_out "$drive" "$n"
}
silent() {
  echo "divide-job said nothing for a minute; its screens:" >&2
  tr '\r' '\n' <"$work/divide-screens.txt" | grep -v '^ *$' | tail -5 >&2
  kill "$1"
  exit 1
}
take_out() { mkdir -p "$1.$2" && mv "$1"/* "$1.$2/"; }

# combine_job FOLDER DRIVE N: joins section N from the folder DRIVE onto
# FOLDER/BIG.DAT.
combine_job() {
  local folder=$1 drive=$2 n=$3
  local keys="FILSEC$n${field_exit}DAT${field_exit}512${field_exit}999999999${field_exit}BIG${field_exit}DAT"
  keys+="${field_exit}${field_exit}1${field_exit}"
  (cd "$folder" && printf '%s\r\n' "$keys" | DOS_DRIVE_A=$drive "$bin/combine-job" >/dev/null 2>&1) ||
    { echo "combine-job of section $n failed" >&2; exit 1; }
}

# ---- The two sides.

jobs_divide() { divide_job "$1/here" "$1/A"; }
jobs_join() {
  local n
  for n in $(seq 1 $sections); do combine_job "$1/there" "$1/A.$n" "$n"; done
}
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

# clocked NAME FUNCTION ARGS...: the wall time of one call, in the list of NAME.
clocked() {
  local name=$1
  shift
  sync
  local start=$EPOCHREALTIME
  "$@"
  local end=$EPOCHREALTIME
  cd "$work"
  elapsed "$start" "$end" "$name"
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
versus "divide-job and six combine-job, $size bytes" journey "the shell's divide and join" shell "at most 0.8"
versus "six combine-job" joins "the shell's join" shelljoin "at most 0.8"
