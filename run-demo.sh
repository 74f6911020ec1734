#!/usr/bin/env bash
# Builds everything and runs the suite's main job: a sample file is divided
# into section files by section-split and joined back by section-join, one
# run per section in section order, then compared with the original.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh build
bin=$PWD/build/bin

work=$(mktemp -d "${TMPDIR:-/tmp}/sections-demo-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# Three full sections and part of a fourth: 3 * 2162 + 1000 records of 512
# bytes (a short last record would stop at a halt, so the size is a whole
# number of records).
records=$((3 * 2162 + 1000))
head -c $((records * 512)) /dev/urandom > BIG.DAT
echo "sample BIG.DAT: $(stat -c %s BIG.DAT) bytes ($records records of 512)"

# The divide parameters, as divide-prompt writes them: name, path, drive type 1.
printf '%-12s%-25s1%11s1\r' BIG.DAT 'C:\' '' > DVPARM.DAT
"$bin/section-split" INFILE1=BIG.DAT </dev/null >/dev/null
for n in 1 2 3 4 5 6; do
  echo "  FILSEC$n.DAT: $(stat -c %s FILSEC$n.DAT) bytes"
done

# The combine parameters, as combine-prompt writes them: bounds 0 and
# 999999999 cover every record of a section.
printf '%-8s%-3s%09d%09d%-8s%-3s%09d1\r' FILSEC1 DAT 0 999999999 REBUILT DAT 0 > DVPARM.DAT
for n in 1 2 3 4 5 6; do
  "$bin/section-join" INFILE1=FILSEC$n.DAT,INFILE2=REBUILT.DAT </dev/null >/dev/null
done
echo "rebuilt REBUILT.DAT: $(stat -c %s REBUILT.DAT) bytes"

if cmp -s BIG.DAT REBUILT.DAT; then
  echo "the rebuilt file is identical to the original, byte for byte"
else
  echo "MISMATCH: the rebuilt file differs from the original" >&2
  cmp BIG.DAT REBUILT.DAT >&2 || true
  exit 1
fi
