#!/usr/bin/env bash
# Builds the programs it runs and shows the operator's journey in one
# command each way: divide-job BIG.DAT divides a sample file onto four
# folders standing for diskettes (the script swaps them at each prompt),
# combine-job --rebuild asks for them again one after the other and
# rebuilds the file, and the rebuilt file is compared with the original
# byte for byte (exit status 1 on a difference).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
# The two jobs, and the programs that they start (their build depends on them).
scripts/build.sh build -- divide-job combine-job
bin=$PWD/build/bin

work=$(mktemp -d "${TMPDIR:-/tmp}/sections-demo-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/here" "$work/there" "$work/A"
export DOS_DRIVE_A=$work/A

# Three and a half sections, not a whole number of 512-byte records.
head -c 3874381 /dev/urandom > "$work/here/BIG.DAT"
echo "sample BIG.DAT: $(stat -c %s "$work/here/BIG.DAT") bytes"
echo

# One Enter for each "Insert diskette" prompt, once the diskette that
# drive A: held has been taken out into a folder of its own.
echo "divide-job BIG.DAT:"
cd "$work/here"
coproc DIVIDE { "$bin/divide-job" BIG.DAT 2>&1; }
divide_pid=$DIVIDE_PID
while IFS= read -r line <&"${DIVIDE[0]}"; do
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
wait "$divide_pid" || { echo "divide-job failed" >&2; exit 1; }
mkdir -p "$work/diskette$n" && mv "$work/A"/* "$work/diskette$n/"
echo
for disk in "$work"/diskette*; do echo "  $(basename "$disk"): $(cd "$disk" && ls | tr '\n' ' ')"; done
echo

# The rebuild asks for diskette 1, then for each next one by number and
# name: the script puts that diskette in drive A: and presses Enter.
echo "combine-job --rebuild (in another folder):"
cd "$work/there"
coproc COMBINE { "$bin/combine-job" --rebuild 2>&1; }
combine_pid=$COMBINE_PID
while IFS= read -r line <&"${COMBINE[0]}"; do
  [ -n "$line" ] && echo "  | $line"
  if [[ $line =~ ^Insert\ diskette\ ([0-9]+) ]]; then
    n=${BASH_REMATCH[1]}
    rm -f "$work/A"/* && cp "$work/diskette$n"/* "$work/A/"
    echo "  (diskette $n inserted)"
    echo >&"${COMBINE[1]}"
  fi
done
wait "$combine_pid" || { echo "combine-job failed" >&2; exit 1; }
echo

if cmp -s "$work/here/BIG.DAT" "$work/there/BIG.DAT"; then
  echo "the rebuilt BIG.DAT is identical to the original, byte for byte"
else
  echo "MISMATCH: the rebuilt file differs from the original" >&2
  cmp "$work/here/BIG.DAT" "$work/there/BIG.DAT" >&2 || true
  exit 1
fi
