#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian source package and its binary packages (debian/, with
# dpkg-buildpackage -us -uc) from a copy of the source tree in
# build-package/source/, and prints the path of the binary package, for
# `sudo apt install ./<that path>`. Its files are dated by SOURCE_DATE_EPOCH,
# the time of the last commit when it is not set, so that the same tree
# gives the same package; DEB_BUILD_OPTIONS (noopt, nostrip, parallel=N)
# has its say as in any package build.
#   scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --package >&2
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && epoch=$(git log -1 --format=%ct 2>/dev/null); then
  export SOURCE_DATE_EPOCH=$epoch
fi
out=$PWD/build-package
rm -rf "$out"
mkdir -p "$out/source"
# The tree as it is, changes not yet committed among them; no build folder.
tar --exclude-vcs --exclude='./build*' --exclude='./scratch*' -cf - . | tar -xf - -C "$out/source"
(cd "$out/source" && dpkg-buildpackage -us -uc >"$out/build.log" 2>&1) || { tail -40 "$out/build.log" >&2; exit 1; }
ls "$out"/diskette-sections_*.deb
