# SPDX-License-Identifier: MIT
# bash completion for the commands of diskette-sections: each command's
# options, the NAME= of the files it binds, and a path after NAME= or where
# the command takes a file. One command, one option or one file name more
# is one line below.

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

# Adds the paths that begin with $2 to COMPREPLY, each after $1; a folder
# ends in "/".
_diskette_sections_paths() {
  local path
  while IFS= read -r path; do
    [[ -d $path ]] && path+=/
    COMPREPLY+=("$1$path")
  done < <(compgen -f -- "$2")
}

_diskette_sections() {
  local command=${1##*/}
  # The word up to the cursor, whole: bash parts NAME=VALUE at the "=".
  local line=${COMP_LINE:0:COMP_POINT}
  local word=${line##*[[:space:]]} candidate
  COMPREPLY=()
  if [[ $word == *=* ]]; then
    # A path after NAME= or after an option's "=": only the part after the
    # "=" is replaced where bash parted the word there.
    local prefix=""
    [[ $COMP_WORDBREAKS == *=* ]] || prefix=${word%%=*}=
    _diskette_sections_paths "$prefix" "${word#*=}"
  elif [[ $word == -* ]]; then
    for candidate in ${_diskette_sections_options[$command]}; do
      [[ $candidate == "$word"* ]] && COMPREPLY+=("$candidate")
    done
  else
    for candidate in ${_diskette_sections_files[$command]}; do
      [[ $candidate == "$word"* ]] && COMPREPLY+=("$candidate")
    done
    [[ -n ${_diskette_sections_takes_paths[$command]} ]] && _diskette_sections_paths "" "$word"
  fi
  # NAME= and a folder are not whole words yet.
  [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *[=/] ]] && compopt -o nospace 2>/dev/null
  return 0
}

complete -F _diskette_sections divide-prompt combine-prompt section-split section-join listing-scan \
  run-command-file divide-job combine-job
