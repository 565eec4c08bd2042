#!/usr/bin/env bash
# Writes the bash completion of nubaros from its template, with the options, the steps and
# the control names read from `nubaros paint --help`, so that none of them is listed twice.
#   make_completion.sh PROGRAM TEMPLATE OUT
set -euo pipefail
program=$1 template=$2 out=$3

help=$("$program" paint --help)

# Option lines: two blanks, then "-x, --name ARG" or "--name ARG", the text after two blanks.
options=() cases=()
while IFS= read -r line; do
  usage=${line#  }
  usage=${usage%%  *}
  names=() arg=
  for word in ${usage//,/ }; do
    if [[ $word == -* ]]; then names+=("$word"); else arg=$word; fi
  done
  options+=("${names[@]}")
  [ -n "$arg" ] || continue
  pattern=$(IFS='|'; echo "${names[*]}")
  case $arg in
    DIR) action="_filedir -d" ;;
    FILE) action="_filedir" ;;
    LIST) action='_nubaros_list "$_nubaros_steps $_nubaros_controls"' ;;
    *=*) action='COMPREPLY=($(compgen -W "$_nubaros_controls" -- "$cur")); compopt -o nospace' ;;
    *'|'*)
      words=$(tr '|' '\n' <<<"$arg" | grep -E '^[a-z0-9]+$' | tr '\n' ' ')
      action="COMPREPLY=(\$(compgen -W '${words% }' -- \"\$cur\"))"
      ;;
    *) action=":" ;;  # a number: nothing to offer
  esac
  cases+=("        $pattern)" "            $action" "            return" "            ;;")
done < <(grep -E '^  -' <<<"$help")

# Steps: the rows of the step table under --steps ("  NAME  CommandN ...").
steps=$(grep -oE '^ +[a-z]+ +Command[0-9]+' <<<"$help" | awk '{print $1}' | sort -u)
# Controls: every name in the window (HScroll3, Text5, Combo1, ...) and every alias, i.e. the
# first word of a row that names one.
controls=$(sed -n '/^Controls/,$p' <<<"$help" |
  { grep -oE '\b(HScroll|VScroll|Text|Combo)[0-9]+\b|^ {4}[a-z][a-z-]+ +(HScroll|VScroll|Text|Combo)' || true; } |
  awk '{print $1 "="}' | sort -u)
if [ ${#options[@]} -eq 0 ] || [ -z "$steps" ] || [ -z "$controls" ]; then
  echo "make_completion: found no options, steps or controls in '$program paint --help'" >&2
  exit 1
fi

text=$(<"$template")
text=${text//@OPTIONS@/$(printf '%s\n' "${options[@]}" | sort -u | tr '\n' ' ' | sed 's/ $//')}
text=${text//@VALUE_CASES@/$(printf '%s\n' "${cases[@]}")}
text=${text//@STEPS@/$(tr '\n' ' ' <<<"$steps" | sed 's/ $//')}
text=${text//@CONTROLS@/$(tr '\n' ' ' <<<"$controls" | sed 's/ $//')}
printf '%s\n' "$text" >"$out.tmp"
bash -n "$out.tmp"
mv "$out.tmp" "$out"
