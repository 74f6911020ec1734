#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# completion_test.sh COMPLETION_FILE: the bash completion of the commands,
# driven as bash drives it (COMP_WORDS and COMP_CWORD, the words parted at
# "=" as COMP_WORDBREAKS parts them) in a folder holding a name with
# blanks, once in a plain bash and once with bash-completion loaded (its
# _filedir then gives the paths). Then, in a terminal (tmux), what readline
# puts on the command line for that name: quoted as bash quotes it.
set -euo pipefail
completion=$(realpath "$1")
bash_completion=/usr/share/bash-completion/bash_completion
[ -f "$bash_completion" ] || { echo "needs bash-completion (Debian package bash-completion)" >&2; exit 1; }
command -v tmux >/dev/null || { echo "needs tmux" >&2; exit 1; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/completion-test-XXXXXX")
socket=$scratch/tmux.socket
trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT
export LC_ALL=C.UTF-8
name='Grüße über 2.dat'
mkdir "$scratch/here" "$scratch/here/DATA" && : >"$scratch/here/$name" && : >"$scratch/here/BIG.DAT"
failed=0

# replies SETUP COMMAND WORDS: the replies, each on a line, sorted, then the
# options the completion set (compopt -o), on the last line. WORDS are the
# words after COMMAND; a blank at its end starts an empty word.
replies() {
  (cd "$scratch/here" && bash --norc --noprofile -c '
    eval "$1"
    source "$2"
    options=()
    compopt() { options+=("$2"); }
    read -ra words <<<"$4"
    [[ $4 == *" " || -z $4 ]] && words+=("")
    COMP_WORDS=("$3" "${words[@]}")
    COMP_CWORD=${#words[@]}
    _diskette_sections "$3" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort
    printf "%s\n" "${options[@]}" | sort -u | paste -sd " "
  ' _ "$1" "$completion" "$2" "$3")
}

# command | words after it | the replies, parted by ";" | options set
cases=(
  "divide-job|Gr|$name|filenames"
  "divide-job|--|--diskette=;--drive-type=;--help;--recovery=;--verbose;--version|"
  "divide-job|--dr|--drive-type=|nospace"
  "divide-job|--drive-type =|1;2;3;4|"
  "divide-job|--drive-type = 3|3|"
  "divide-job|--drive-type |1;2;3;4|"
  "divide-job|--diskette =|1;2;3;4;5;6;R1;R2;R3|"
  "divide-job|--recovery =|1;2;3|"
  "divide-job|--diskette 5|5|"
  "divide-job|--v|--verbose;--version|"
  "divide-job|-- --d||"
  "divide-job|DI|DIV2=;DIV3=|"
  "combine-job|--r|--rebuild|"
  "combine-job|--c|--check|"
  "combine-job|--v|--verbose;--version|"
  "combine-job|--to = Gr|$name|filenames"
  "combine-job|--to D|DATA|filenames"
  "combine-job||CMB2=|nospace"
  "section-split|INFILE1 = Gr|$name|filenames"
  "section-split|INFILE1=Gr|INFILE1=$name|filenames"
  "section-split|FIL|FILSEC1=;FILSEC2=;FILSEC3=;FILSEC4=;FILSEC5=;FILSEC6=|"
  "section-join|IN|INFILE1=;INFILE2=|"
  "section-join|--|--help;--version|"
  "listing-scan|D|DIRIN=;DVPARM=|"
  "listing-scan|DIRIN =|BIG.DAT;DATA;$name|filenames"
  "divide-prompt|DIV|DIV2=;DIV3=|"
  "combine-prompt||CMB2=;DVPARM=|"
  "run-command-file|D|DATA|filenames"
  "run-command-file|--h|--help|"
)
for setup in ":" "source $bash_completion"; do
  for entry in "${cases[@]}"; do
    IFS='|' read -r command words expected options <<<"$entry"
    want=$(tr ';' '\n' <<<"$expected" | sed '/^$/d'; echo "$options")
    got=$(replies "$setup" "$command" "$words")
    if [ "$got" != "$want" ]; then
      echo "FAIL ($setup): $command $words: got [$(paste -sd '|' <<<"$got")], want [$(paste -sd '|' <<<"$want")]"
      failed=1
    fi
  done
done

# In a terminal: the line readline leaves after Tab.
cat >"$scratch/rc" <<EOF
source $bash_completion
source $completion
PS1='$ '
EOF
tmux -S "$socket" new-session -d -x 120 -y 10 \
  "cd '$scratch/here' && LC_ALL=C.UTF-8 bash --noprofile --rcfile '$scratch/rc' -i"
# screen_line EXPECTED: waits for EXPECTED as the last line of the screen
# (10 s at most); prints the line it saw last.
screen_line() {
  local line=""
  for _ in $(seq 100); do
    line=$(tmux -S "$socket" capture-pane -p | sed '/^$/d' | tail -1)
    [ "$line" = "$1" ] && break
    sleep 0.1
  done
  printf '%s' "$line"
}
# typed KEYS EXPECTED: types KEYS, a Tab and "@" on an empty command line;
# the line must then be EXPECTED (the "@" shows whether a blank came
# after the completed word).
typed() {
  local line
  tmux -S "$socket" send-keys C-u
  [ "$(screen_line '$')" = '$' ] || { echo "FAIL: no prompt"; failed=1; return; }
  tmux -S "$socket" send-keys -l "$1" && tmux -S "$socket" send-keys Tab && tmux -S "$socket" send-keys -l @
  line=$(screen_line "$2")
  [ "$line" = "$2" ] || { echo "FAIL: '$1' and Tab: [$line], want [$2]"; failed=1; }
}
typed 'divide-job Gr' '$ divide-job Grüße\ über\ 2.dat @'
typed 'divide-job Grüße\ ü' '$ divide-job Grüße\ über\ 2.dat @'
typed "divide-job 'Gr" "\$ divide-job 'Grüße über 2.dat' @"
typed 'section-split INFILE1=Gr' '$ section-split INFILE1=Grüße\ über\ 2.dat @'
typed 'divide-job --drive-type=' '$ divide-job --drive-type=@'
typed 'divide-job --diskette=6' '$ divide-job --diskette=6 @'
typed 'run-command-file DA' '$ run-command-file DATA/@'
typed 'section-join INFILE' '$ section-join INFILE@'
typed 'section-join INFILE2' '$ section-join INFILE2=@'
exit "$failed"
