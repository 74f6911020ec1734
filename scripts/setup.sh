#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs from Debian's packages, when missing, what the build and the demo
# need; with --package also what the Debian package's build needs, with
# --tests also what the tests need (the package's among them), with --fuzz
# what the fuzz targets need.
#   scripts/setup.sh [--package] [--tests] [--fuzz]
set -euo pipefail
package=0 tests=0 fuzz=0
for group in "$@"; do
  case $group in
    --package) package=1 ;;
    --tests) tests=1 package=1 ;;
    --fuzz) fuzz=1 ;;
    *) echo "usage: scripts/setup.sh [--package] [--tests] [--fuzz]" >&2; exit 1 ;;
  esac
done

need=()
# The build: the compiler and the build tools, the manual pages' scdoc, and
# GoogleTest, which the build tree is configured with.
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v ninja >/dev/null || need+=(ninja-build)
command -v scdoc >/dev/null || need+=(scdoc)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
# SHA-256 of the divide procedures' checksum files.
[ -f /usr/include/nettle/sha2.h ] || need+=(nettle-dev)
# The erasure code of the recovery diskettes (ISA-L).
[ -f /usr/include/isa-l/erasure_code.h ] || need+=(libisal-dev)
# terminfo (libtinfo), for the terminal's keypad controls.
[ -f /usr/include/term.h ] || need+=(libncurses-dev)
command -v pkg-config >/dev/null || need+=(pkg-config)

if ((package)); then
  # dpkg-buildpackage, dpkg-buildflags and dpkg-shlibdeps; dh; and
  # build-essential, which dpkg-buildpackage takes as a build dependency of
  # every package.
  command -v dpkg-buildpackage >/dev/null || need+=(dpkg-dev)
  command -v dh >/dev/null || need+=(debhelper)
  dpkg-query -W -f='${Status}' build-essential 2>/dev/null | grep -q 'ok installed' || need+=(build-essential)
fi
if ((tests)); then
  # The screens in a real terminal; the completion as bash-completion loads it.
  command -v tmux >/dev/null || need+=(tmux)
  [ -f /usr/share/bash-completion/bash_completion ] || need+=(bash-completion)
  # The manual pages' lint.
  command -v mandoc >/dev/null || need+=(mandoc)
  command -v man >/dev/null || need+=(man-db)
  # The format check of the sources (scripts/format.sh).
  command -v clang-format >/dev/null || need+=(clang-format)
  # The package test checks the package against Debian's policy.
  command -v lintian >/dev/null || need+=(lintian)
  # The journey on real FAT12 diskette images: made with mkfs.fat, mounted with fusefat.
  command -v mkfs.fat >/dev/null || need+=(dosfstools)
  command -v fusefat >/dev/null || need+=(fusefat)
fi
if ((fuzz)); then
  command -v clang++ >/dev/null || need+=(clang)
  ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-14-dev)
fi
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}" >/dev/null
fi
