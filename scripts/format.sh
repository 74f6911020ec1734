#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Formats every .cc and .h of the source tree with clang-format and the
# tree's .clang-format.
#   scripts/format.sh           rewrites the files that differ
#   scripts/format.sh --check   changes nothing; lists the files that differ
#                               and exits 1 when there is one
set -euo pipefail
cd "$(dirname "$0")/.."
check=false
case "${1:-}" in
  --check) check=true ;;
  "") ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac
if ! command -v clang-format >/dev/null; then
  echo "scripts/format.sh: clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 2
fi

# In a git tree the sources are its files (untracked ones too, less what
# .gitignore leaves out); elsewhere, every file but the build and scratch
# folders at the top.
if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$PWD" ]; then
  mapfile -d '' sources < <(git ls-files -z --cached --others --exclude-standard -- '*.cc' '*.h' | sort -zu)
else
  mapfile -d '' sources < <(find . \( -path './build*' -o -path './scratch*' -o -name '.?*' \) -prune -o \
                                 -type f \( -name '*.cc' -o -name '*.h' \) -print0 | sort -z)
fi
if ! $check; then
  printf '%s\0' "${sources[@]}" | xargs -0 -r -n 16 -P "$(nproc)" clang-format -i --style=file
  exit 0
fi
# Each file that clang-format would change is named on its own line.
differ=$(printf '%s\0' "${sources[@]}" | xargs -0 -r -n 1 -P "$(nproc)" sh -c \
           '[ ! -f "$0" ] || clang-format --style=file "$0" | cmp -s - "$0" || echo "${0#./}"' | sort)
if [ -n "$differ" ]; then
  echo "$differ"
  echo "scripts/format.sh: $(echo "$differ" | wc -l) files differ from .clang-format; scripts/format.sh rewrites them" >&2
  exit 1
fi
