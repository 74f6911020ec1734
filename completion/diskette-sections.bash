# SPDX-License-Identifier: MIT
# bash completion for the commands of diskette-sections: each command's
# options, the values of an option that takes one of a few numbers, the
# NAME= of the files it binds, and a path after NAME=, after an option that
# takes one, or where the command takes a file. One command, one option or
# one file name more is one line below. Paths come from bash-completion's
# _filedir where it is loaded (as it is when it loads this file), else from
# compgen; either way they are marked as file names, so that readline quotes
# them as bash does ("Grüße\ über\ 2.dat") and ends a folder in "/".

declare -gA _diskette_sections_options=(
  [divide-prompt]="--help --version"
  [combine-prompt]="--help --version"
  [section-split]="--help --version"
  [section-join]="--help --version"
  [listing-scan]="--help --version"
  [run-command-file]="--help --version"
  [divide-job]="--help --version --drive-type= --recovery= --diskette= --verbose"
  [combine-job]="--help --version --rebuild --check --to= --verbose"
)
# The options whose value is one of a few numbers; any other option that
# takes a value (one ending in "=" above) takes a path. An option with a
# value of its own, once a command has it, is one line more here and its
# name with "=" in the command's line above.
declare -gA _diskette_sections_values=(
  [--drive-type]="1 2 3 4"
  [--diskette]="1 2 3 4 5 6 R1 R2 R3"
  [--recovery]="1 2 3"
)
# The files a command binds on its command line (NAME=VALUE).
declare -gA _diskette_sections_files=(
  [divide-prompt]="DVPARM= DIV2= DIV3="
  [combine-prompt]="DVPARM= CMB2="
  [section-split]="INFILE1= DVPARM= FILSEC1= FILSEC2= FILSEC3= FILSEC4= FILSEC5= FILSEC6="
  [section-join]="INFILE1= DVPARM= INFILE2="
  [listing-scan]="DIRIN= DVPARM= INFILE2="
  [divide-job]="DIV2= DIV3="
  [combine-job]="CMB2="
)
# The commands whose other arguments are paths of files.
declare -gA _diskette_sections_takes_paths=(
  [run-command-file]=1
  [divide-job]=1
)

# Adds the paths that begin with $cur (the word as typed, quotes and all) to
# COMPREPLY, each after $1, and marks them as file names.
_diskette_sections_paths() {
  if [[ -z $1 ]] && declare -F _filedir >/dev/null; then
    _filedir
    return
  fi
  local path found=0
  while IFS= read -r path; do
    COMPREPLY+=("$1$path")
    found=1
  done < <(compgen -f -- "$cur")
  if ((found)); then
    compopt -o filenames 2>/dev/null
  fi
}

# Adds the words of the list $1 that begin with $cur to COMPREPLY.
_diskette_sections_words() {
  local candidate
  for candidate in $1; do
    [[ $candidate == "$cur"* ]] && COMPREPLY+=("$candidate")
  done
}

# Completes the value of the option or assignment $1 from $cur.
_diskette_sections_value() {
  local name=$1 prefix=$2
  if [[ -n ${_diskette_sections_values[$name]} ]]; then
    _diskette_sections_words "${_diskette_sections_values[$name]}"
    COMPREPLY=("${COMPREPLY[@]/#/$prefix}")
  else
    _diskette_sections_paths "$prefix"
  fi
}

_diskette_sections() {
  local command=${1##*/}
  local cur=${COMP_WORDS[COMP_CWORD]} before=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  # bash parts NAME=VALUE into NAME, "=" and VALUE where "=" is in
  # COMP_WORDBREAKS, as it is by default; only VALUE is then replaced.
  if [[ $cur == = ]]; then
    cur=""
    _diskette_sections_value "$before" ""
  elif [[ $before == = && $COMP_CWORD -ge 2 ]]; then
    _diskette_sections_value "${COMP_WORDS[COMP_CWORD - 2]}" ""
  elif [[ $cur == [!-]*=* || $cur == --*=* ]]; then
    local name=${cur%%=*}
    cur=${cur#*=}
    _diskette_sections_value "$name" "$name="
  elif [[ " ${_diskette_sections_options[$command]} " == *" $before= "* ]]; then
    # The value as the next word: --drive-type 2.
    _diskette_sections_value "$before" ""
  elif [[ $cur == -* ]] && ! _diskette_sections_options_ended; then
    _diskette_sections_words "${_diskette_sections_options[$command]}"
  else
    _diskette_sections_words "${_diskette_sections_files[$command]}"
    [[ -n ${_diskette_sections_takes_paths[$command]} ]] && _diskette_sections_paths ""
  fi
  # NAME= and --option= are not whole words yet.
  [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
  return 0
}

# Succeeds when "--" before the word being completed ended the options.
_diskette_sections_options_ended() {
  local word
  for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
    [[ $word == -- ]] && return 0
  done
  return 1
}

complete -F _diskette_sections divide-prompt combine-prompt section-split section-join listing-scan \
  run-command-file divide-job combine-job
