#!/usr/bin/env bash
# Builds everything and shows the operator's journey, scripted in line mode:
# divide-job divides a sample file onto four folders standing for diskettes
# (the script swaps them at each prompt), combine-job joins the sections
# back one diskette at a time, and the rebuilt file is compared with the
# original byte for byte (exit status 1 on a difference).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh build
bin=$PWD/build/bin

work=$(mktemp -d "${TMPDIR:-/tmp}/sections-demo-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/here" "$work/there" "$work/A"
export DOS_DRIVE_A=$work/A
field_exit=$'\x05'

# Three and a half sections, not a whole number of 512-byte records.
head -c 3874381 /dev/urandom > "$work/here/BIG.DAT"
echo "sample BIG.DAT: $(stat -c %s "$work/here/BIG.DAT") bytes"
echo

# The front end's keys (file name, path, drive type 1, option 1, Enter),
# then one Enter for each "Insert diskette" prompt, once the diskette that
# drive A: held has been taken out into a folder of its own.
echo "divide-job (the screens of divide-prompt go to divide-screens.txt):"
cd "$work/here"
coproc DIVIDE { "$bin/divide-job" 2>"$work/divide-screens.txt"; }
divide_pid=$DIVIDE_PID
printf 'BIG.DAT%sC:\\DATA%s1%s1%s\r' "$field_exit" "$field_exit" "$field_exit" "$field_exit" >&"${DIVIDE[1]}"
while IFS= read -r line <&"${DIVIDE[0]}"; do
  line=${line%$'\r'}
  [ -n "$line" ] && echo "  | $line"
  if [[ $line =~ ^Insert\ diskette\ ([0-9]+)\ of ]]; then
    n=${BASH_REMATCH[1]}
    if [ "$n" -gt 1 ]; then
      mkdir -p "$work/diskette$((n - 1))" && mv "$work/A"/* "$work/diskette$((n - 1))/"
      echo "  (diskette $((n - 1)) taken out, diskette $n inserted)"
    fi
    echo >&"${DIVIDE[1]}"
  fi
done
wait "$divide_pid" || { echo "divide-job failed" >&2; cat "$work/divide-screens.txt" >&2; exit 1; }
mkdir -p "$work/diskette$n" && mv "$work/A"/* "$work/diskette$n/"
echo
for disk in "$work"/diskette*; do echo "  $(basename "$disk"): $(cd "$disk" && ls | tr '\n' ' ')"; done
echo

# Each join in one write: the keys of combine-prompt (from-file, bounds 512
# and 999999999, to-file, option 1) and the Enter for "Insert the diskette".
cd "$work/there"
for n in 1 2 3 4; do
  rm -f "$work/A"/* && cp "$work/diskette$n"/* "$work/A/"
  echo "combine-job with diskette $n in drive A:"
  keys="FILSEC$n${field_exit}DAT${field_exit}512${field_exit}999999999${field_exit}BIG${field_exit}DAT${field_exit}${field_exit}1${field_exit}"
  printf '%s\r\n' "$keys" | "$bin/combine-job" 2>"$work/combine-screens.txt" | tr -d '\r' | sed -n 's/^\(..*\)$/  | \1/p'
done
echo

if cmp -s "$work/here/BIG.DAT" "$work/there/BIG.DAT"; then
  echo "the rebuilt BIG.DAT is identical to the original, byte for byte"
else
  echo "MISMATCH: the rebuilt file differs from the original" >&2
  cmp "$work/here/BIG.DAT" "$work/there/BIG.DAT" >&2 || true
  exit 1
fi
