#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what the build and the tests need from Debian's packages, when missing.
set -euo pipefail
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v ninja >/dev/null || need+=(ninja-build)
command -v tmux >/dev/null || need+=(tmux)
command -v scdoc >/dev/null || need+=(scdoc)
command -v mandoc >/dev/null || need+=(mandoc)
command -v man >/dev/null || need+=(man-db)
# The format check of the sources (scripts/format.sh).
command -v clang-format >/dev/null || need+=(clang-format)
command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
# The package test checks the package against Debian's policy.
command -v lintian >/dev/null || need+=(lintian)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
# SHA-256 of the divide procedures' checksum files.
[ -f /usr/include/nettle/sha2.h ] || need+=(nettle-dev)
# The erasure code of the recovery diskettes (ISA-L).
[ -f /usr/include/isa-l/erasure_code.h ] || need+=(libisal-dev)
# terminfo (libtinfo), for the terminal's keypad controls.
[ -f /usr/include/term.h ] || need+=(libncurses-dev)
command -v pkg-config >/dev/null || need+=(pkg-config)
# The journey on real FAT12 diskette images: made with mkfs.fat, mounted with fusefat.
command -v mkfs.fat >/dev/null || need+=(dosfstools)
command -v fusefat >/dev/null || need+=(fusefat)
if [ "${WITH_FUZZ:-0}" = 1 ]; then
  command -v clang++ >/dev/null || need+=(clang)
  ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-14-dev)
fi
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}" >/dev/null
fi
