#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# needed_libraries_test.sh LIBRARY PROGRAM...: fails when one of the built
# PROGRAMs names LIBRARY (a prefix of the soname, "libtinfo") among the
# shared libraries it needs, as the dynamic loader reads them: a library
# named there is loaded at every start, whether the run uses it or not.
set -euo pipefail
library=$1
shift
command -v readelf >/dev/null || { echo "needs readelf (Debian package binutils)" >&2; exit 1; }
found=0
for program in "$@"; do
  [ -x "$program" ] || { echo "no program $program" >&2; exit 1; }
  needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\].*/\1/p')
  [ -n "$needed" ] || { echo "$program: no shared library needed at all, not a dynamic program?" >&2; exit 1; }
  if grep -q "^$library" <<<"$needed"; then
    echo "$program needs $(grep "^$library" <<<"$needed" | tr '\n' ' ')"
    found=1
  fi
done
exit "$found"
