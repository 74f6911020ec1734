#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# build_flags_test.sh SOURCE_DIR: a build with the flags of dpkg-buildflags
# (-DDPKG_BUILDFLAGS=ON) compiles with dpkg's optimisation, whatever the
# build type, so that DEB_BUILD_OPTIONS=noopt takes effect: the last -O of
# a program's compile and link commands is the one expected.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/build-flags-test-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failed=0
# DEB_BUILD_OPTIONS | build type | the -O that decides
cases=(
  "|Release|-O2"
  "noopt|Release|-O0"
  "noopt|RelWithDebInfo|-O0"
  "nostrip noopt|MinSizeRel|-O0"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r options type expected <<<"$entry"
  build=$scratch/$type-${options// /-}
  DEB_BUILD_OPTIONS=$options cmake -S "$source_dir" -B "$build" -G Ninja -DDPKG_BUILDFLAGS=ON \
    -DCMAKE_BUILD_TYPE="$type" >"$build.log" 2>&1 || { cat "$build.log"; exit 1; }
  commands=$(ninja -C "$build" -t commands section-split | grep -e '-o bin/section-split' -e '-c .*/section-split/')
  [ -n "$commands" ] || { echo "no compile or link command of section-split"; exit 1; }
  while IFS= read -r command; do
    last=$(tr ' ' '\n' <<<"$command" | grep -e '^-O' | tail -1)
    if [ "$last" != "$expected" ]; then
      echo "FAIL: DEB_BUILD_OPTIONS='$options', $type: $last, not $expected, in: $command"
      failed=1
    fi
  done <<<"$commands"
done
exit "$failed"
