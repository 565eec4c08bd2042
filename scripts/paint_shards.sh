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
# --files-from too. "{}" in them stands for the shard's number, e.g. --report reports/{}.jsonl.
# Every host must see the photos, the list and the output folder under the same paths.
# Example, four shards on two hosts over a shared folder:
#   scripts/paint_shards.sh -n 4 -S alpha -S beta -w /srv/archive -- \
#     --seed 42 --files-from list.txt -o paintings --report reports/{}.jsonl -q
set -euo pipefail

shards=$(nproc)
program=nubaros
hosts=()
while getopts "n:p:S:w:" opt; do
  case $opt in
    n) shards=$OPTARG ;;
    p) program=$OPTARG ;;
    S) hosts+=(--sshlogin "$OPTARG") ;;
    w) hosts+=(--workdir "$OPTARG") ;;
    *) sed -n '2,13p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [[ ! $shards =~ ^[1-9][0-9]*$ ]]; then
  echo "paint_shards.sh: -n takes a whole number from 1" >&2
  exit 2
fi
command -v parallel >/dev/null || { echo "paint_shards.sh: GNU parallel is not installed" >&2; exit 2; }

joblog=$(mktemp)
trap 'rm -f "$joblog"' EXIT
# --halt never: a failing shard must not stop the others; the exit statuses are read from the
# job log. --quote keeps every option one argument, blanks and all.
parallel --will-cite --halt never --quote --joblog "$joblog" "${hosts[@]}" \
  "$program" paint --shard "{}/$shards" "$@" ::: $(seq 1 "$shards") || true

# Job log columns: Seq Host Starttime JobRuntime Send Receive Exitval Signal Command. A shard
# that did not run to an exit of its own (a signal, ssh failing with 255) counts as a failure.
awk -F'\t' -v want="$shards" '
  NR > 1 {
    ran++
    code = ($8 != 0 || $7 > 2) ? 1 : $7
    if (code > worst) worst = code
  }
  END { if (ran < want && worst < 1) worst = 1; exit worst + 0 }' "$joblog"
