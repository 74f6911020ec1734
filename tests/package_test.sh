#!/usr/bin/env bash
# The Debian package and the installed tree, used as a user would: the
# package (DEB, built by scripts/package.sh from the source package, or
# else built from the build folder by CPack) unpacked into a scratch root
# (dpkg -x), and `cmake --install --prefix` into another; from each, with
# nothing of the build tree on PATH, the demo's round trip (section-split,
# then section-join once per section), a front end in line mode from a
# directory of its own, the operator's journey (divide-job onto a folder
# standing for drive A, combine-job back), --version and the bash
# completion. lintian judges the package by Debian's policy (and the
# source package with it, from the .changes beside DEB): no error and no
# warning; a build with the flags of dpkg-buildflags (the source package's,
# or a build folder's with DPKG_BUILDFLAGS) gets no tag at all, any other
# build only the hardening ones that those flags would take away. No file
# of the package is newer than SOURCE_DATE_EPOCH, or than the last commit
# where that is not set; CPack's package keeps its programs' symbols with
# DEB_BUILD_OPTIONS=nostrip, and only then.
#   tests/package_test.sh BUILD_DIR [DEB]
set -euo pipefail
build=$(cd "$1" && pwd)
tests=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/package-test-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# cpack_deb DIR: the package of the build folder, made in DIR.
cpack_deb() {
  (cd "$build" && cpack -G DEB -B "$1" >"$1.log" 2>&1) || { cat "$1.log" >&2; fail "cpack"; }
  ls "$1"/*.deb
}
# has_symbols PROGRAM: succeeds when PROGRAM still has its symbol table.
has_symbols() { readelf -S "$1" | grep -q '\.symtab'; }

allowed='^(N: |running with root privileges)'
if [ -n "${2:-}" ]; then
  deb=$(realpath "$2")
  checked=$(ls "${deb%/*}"/*.changes 2>/dev/null || echo "$deb")
else
  deb=$(cpack_deb "$scratch/deb")
  checked=$deb
  grep -q '^DPKG_BUILDFLAGS:BOOL=ON' "$build/CMakeCache.txt" ||
    allowed='^(N: |running with root privileges|I: [^:]*: hardening-no-(fortify-functions|bindnow) )'
  whole=$(DEB_BUILD_OPTIONS=nostrip cpack_deb "$scratch/nostrip")
  dpkg -x "$whole" "$scratch/nostrip/root"
  has_symbols "$scratch/nostrip/root/usr/bin/section-split" || fail "DEB_BUILD_OPTIONS=nostrip: the programs were stripped"
fi
version=$(dpkg-deb -f "$deb" Version)
package=$(dpkg-deb -f "$deb" Package)
dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "Depends has no libc6: the shared-library dependencies were not computed"

lintian -EvIL +pedantic "$checked" >"$scratch/lintian.log" 2>&1 || { cat "$scratch/lintian.log"; fail "lintian"; }
if grep -Ev "$allowed" "$scratch/lintian.log" | grep -q .; then
  cat "$scratch/lintian.log"
  fail "lintian has more to say than it may"
fi
description=$(dpkg-deb -f "$deb" Description)
[ "$(awk 'NR > 1 && length > 80' <<<"$description" | wc -l)" = 0 ] || fail "a description line is too long"
# The description tells of every command the package ships.
for command in $(dpkg-deb -c "$deb" | awk '$6 ~ /^\.\/usr\/bin\/./ {sub(".*/", "", $6); print $6}'); do
  grep -qw -- "$command" <<<"$description" || fail "the description does not name $command"
done

dpkg -x "$deb" "$scratch/root"
has_symbols "$scratch/root/usr/bin/section-split" && fail "the programs were not stripped"
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$tests" log -1 --format=%ct 2>/dev/null ||
  dpkg-parsechangelog -l "$tests/../debian/changelog" -STimestamp)}
latest=$(date -ud "@$epoch" '+%F %T')
newer=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --full-time | awk -v latest="$latest" '$4 " " $5 > latest')
[ -z "$newer" ] || fail "files newer than $latest: the package's build is not reproducible: $newer"
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null

programs="divide-prompt combine-prompt section-split section-join listing-scan
          run-command-file divide-job combine-job"

# check_tree PREFIX: the programs, format files, manual pages and docs are
# where they belong, and the suite works from there.
check_tree() {
  local prefix=$1
  for program in $programs; do
    [ -x "$prefix/bin/$program" ] || fail "$prefix/bin/$program missing"
  done
  # Every installed command has its manual page and answers --version.
  for command in "$prefix"/bin/*; do
    [ -f "$prefix/share/man/man1/$(basename "$command").1.gz" ] || fail "manual page of $command missing"
    "$command" --version >/dev/null || fail "$command --version"
  done
  for format in SYSDIV2.FMT SYSCMB2.FMT; do
    [ -f "$prefix/share/$package/$format" ] || fail "$format missing"
  done
  for doc in README.md.gz changelog.gz copyright; do
    [ -f "$prefix/share/doc/$package/$doc" ] || fail "$doc missing"
  done
  gzip -t "$prefix/share/doc/$package/README.md.gz" || fail "README.md.gz is no gzip file"
  grep -q '^License: Expat$' "$prefix/share/doc/$package/copyright" || fail "copyright names no licence"
  ls "$prefix"/share/man/man5/*.5.gz >/dev/null 2>&1 || fail "no section 5 manual pages"

  local work
  work=$(mktemp -d "$scratch/work-XXXXXX")
  # Nothing of the build tree, only the tree's bin and the system's own.
  # run_in DIR [NAME=VALUE]... COMMAND...
  run_in() { local dir=$1; shift; (cd "$dir" && env -i PATH="$prefix/bin:/usr/bin:/bin" HOME="$work" "$@"); }
  run() { run_in "$work" "$@"; }

  # The version on the first line, the copyright and the licence after it.
  [ "$(run section-join --version | head -n 1)" = "section-join ($package) ${version%-*}" ] || fail "--version"
  run section-join --version | grep -q '^License MIT' || fail "--version licence"

  # Two full sections and a part of a third, divided and joined back.
  head -c $(((2 * 2162 + 10) * 512)) /dev/urandom >"$work/BIG.DAT"
  printf '%-12s%-25s1%11s1\r' BIG.DAT 'C:\' '' >"$work/DVPARM.DAT"
  run section-split INFILE1=BIG.DAT </dev/null >/dev/null || fail "section-split"
  printf '%-8s%-3s%09d%09d%-8s%-3s%09d1\r' FILSEC1 DAT 0 999999999 REBUILT DAT 0 >"$work/DVPARM.DAT"
  for n in 1 2 3 4 5 6; do
    run section-join "INFILE1=FILSEC$n.DAT,INFILE2=REBUILT.DAT" </dev/null >/dev/null || fail "section-join $n"
  done
  cmp -s "$work/BIG.DAT" "$work/REBUILT.DAT" || fail "the rebuilt file differs from the original"

  # The front end finds its format file beside the installed programs.
  printf 'BIG.DAT\tC:\\DATA\t1\t\r' | run divide-prompt >/dev/null 2>"$work/screens" ||
    { cat "$work/screens"; fail "divide-prompt"; }
  [ "$(cat "$work/DIV2.DAT")" = $'ECHO OFF\rSYSDV3 INFILE1=BIG.DAT     .\r' ] || fail "DIV2.DAT of divide-prompt"
  [ "$(wc -c <"$work/DVPARM.DAT")" = 51 ] || fail "DVPARM.DAT of divide-prompt"

  # The journey: a section and a piece more, divided by divide-job (drive
  # type 4, all sections on the one folder of drive A, each prompt answered
  # with Enter), joined back by one combine-job per section.
  mkdir "$work/divide" "$work/A" "$work/join"
  head -c $((1106944 + 1000)) /dev/urandom >"$work/divide/BIG.DAT"
  local drive_a="DOS_DRIVE_A=$work/A" fx=$'\005'
  printf '%s\r\n\n' "BIG.DAT${fx}C:\\DATA${fx}4${fx}1${fx}" |
    run_in "$work/divide" "$drive_a" divide-job >"$work/divide.log" 2>&1 ||
    { cat "$work/divide.log"; fail "divide-job"; }
  for n in 1 2; do
    printf '%s\r\n' "FILSEC$n${fx}DAT${fx}512${fx}999999999${fx}BIG${fx}DAT${fx}${fx}1${fx}" |
      run_in "$work/join" "$drive_a" combine-job >"$work/combine.log" 2>&1 ||
      { cat "$work/combine.log"; fail "combine-job $n"; }
  done
  cmp -s "$work/divide/BIG.DAT" "$work/join/BIG.DAT" || fail "divide-job and combine-job did not give the file back"
  check_completion "$prefix"
}

# check_completion PREFIX: every command has its completion where
# bash-completion loads it by the command's name, and the installed file
# completes as the source does (tests/completion_test.sh).
check_completion() {
  local completions=$1/share/bash-completion/completions
  for program in $programs; do
    [ -e "$completions/$program" ] || fail "no completion for $program"
  done
  "$tests/completion_test.sh" "$completions/divide-job" || fail "the installed completion"
}

check_tree "$scratch/root/usr"
check_tree "$scratch/prefix"
echo "package $package $version: installed and unpacked trees work"
