#!/usr/bin/env bash
# Paints an archive as N shards of `nubaros paint` at once with GNU parallel, on this machine or
# spread over others with -S, and exits as one run over every photo would: the highest exit
# status of the shards (0 all painted, 1 a photo or the report failed, 2 a usage error).
#
#   scripts/paint_shards.sh [-n SHARDS] [-p PROGRAM] [-S SSHLOGIN]... [-w WORKDIR] -- PAINT_OPTIONS...
#
#   -n SHARDS    how many shards (default: the number of cores here)
#   -p PROGRAM   the nubaros program (default: nubaros on PATH; on other hosts, their own)
#   -S SSHLOGIN  a host for GNU parallel's --sshlogin (repeatable; ":" is this machine)
#   -w WORKDIR   the folder the shards run in on every host (GNU parallel's --workdir)
#
# PAINT_OPTIONS must hold --seed, so that every shard paints as one run would; usually
# --files-from or a folder (-r: its subfolders too) as well. "{}" in the values of -o and
# --report stands for the shard's number, e.g. --report reports/{}.jsonl; everything else
# reaches nubaros as it is written.
# Every host must see the photos, the list and the output folder under the same paths.
# Example, four shards on two hosts over a shared folder:
#   scripts/paint_shards.sh -n 4 -S alpha -S beta -w /srv/archive -- \
#     --seed 42 --files-from list.txt -o paintings --report reports/{}.jsonl -q
set -euo pipefail

me=paint_shards.sh
shards=$(nproc)
program=nubaros
hosts=()
while getopts "n:p:S:w:" opt; do
  case $opt in
    n) shards=$OPTARG ;;
    p) program=$OPTARG ;;
    S) hosts+=(--sshlogin "$OPTARG") ;;
    w)
      # GNU parallel reads its replacement strings in --workdir, {= perl =} included.
      if [[ $OPTARG == *"{"* ]]; then
        echo "$me: -w takes a folder without {, which GNU parallel would read as its own" >&2
        exit 2
      fi
      hosts+=(--workdir "$OPTARG")
      ;;
    *) sed -n '2,16p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [[ ! $shards =~ ^[1-9][0-9]*$ ]]; then
  echo "$me: -n takes a whole number from 1" >&2
  exit 2
fi
command -v parallel >/dev/null || { echo "$me: GNU parallel is not installed" >&2; exit 2; }

# The options of shard K into shard_options: "{}" becomes K in the values of -o, --output and
# --report alone, the options read as nubaros reads them, so that no photo or list is renamed.
shard_options() {
  local k=$1 next=option arg
  shift
  shard_options=()
  for arg in "$@"; do
    case $next in
      option)
        case $arg in
          --) next=photo ;;
          -o | --output | --report) next=named ;;
          -o?* | --output=* | --report=*) arg=${arg//\{\}/$k} ;;
          --shard | --shard=*)
            echo "$me: --shard is the script's own: shard K runs --shard K/$shards" >&2
            return 2
            ;;
          --files-from | --steps | --set | --width | --shape | --preset | --like | \
            --save-preset | --format | --seed | -j | --jobs | --threads | --timelapse | \
            --frames | --fps | --memory) next=value ;;
        esac
        ;;
      named)
        arg=${arg//\{\}/$k}
        next=option
        ;;
      value) next=option ;;
    esac
    shard_options+=("$arg")
  done
}

joblog=$(mktemp)
jobs=$(mktemp)
trap 'rm -f "$joblog" "$jobs"' EXIT
# Each shard's command line goes to GNU parallel as input, NUL-separated, never as its command:
# it reads replacement strings ({}, {.}, {= perl =}) and ::: in a command, not in its input.
for ((k = 1; k <= shards; k++)); do
  shard_options "$k" "$@" || exit 2
  printf '%s\0' "$program" paint --shard "$k/$shards" "${shard_options[@]}"
done >"$jobs"
# --halt never: a failing shard must not stop the others; the exit statuses are read from the
# job log. With no command, the first word of each shard's input is run, --quote keeping every
# word one argument, blanks and all.
parallel --will-cite --halt never --quote --joblog "$joblog" "${hosts[@]}" \
  -0 -N $(($# + 4)) -a "$jobs" || true

# Job log columns: Seq Host Starttime JobRuntime Send Receive Exitval Signal Command. A shard
# that did not run to an exit of its own (a signal, ssh failing with 255) counts as a failure.
awk -F'\t' -v want="$shards" '
  NR > 1 {
    ran++
    code = ($8 != 0 || $7 > 2) ? 1 : $7
    if (code > worst) worst = code
  }
  END { if (ran < want && worst < 1) worst = 1; exit worst + 0 }' "$joblog"
