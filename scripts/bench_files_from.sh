#!/usr/bin/env bash
# Times `nubaros paint --files-from` over a list of 100,000 entries (not part of the tests).
# The entries name photos that are not there, so what is measured is the run's own cost per
# photo (list, shard choice, a session, the read that fails, the report line), not painting.
#
#   scripts/bench_files_from.sh [PROGRAM] [ENTRIES]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/release/nubaros}
entries=${2:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
seq -f "archive/%06g.jpg" 1 "$entries" >list.txt
tr '\n' '\0' <list.txt >list0.txt

run() {
  local label=$1
  shift
  /usr/bin/time -f "%e %M" -o time.txt "$program" paint -q --seed 1 "$@" >/dev/null 2>&1 || true
  read -r seconds kib < <(tail -n 1 time.txt)  # a first line tells a non-zero exit
  printf '%-34s %8s s %8s MiB peak RSS\n' "$label" "$seconds" "$((kib / 1024))"
}
run "lines, -j 1, report to a file" -j 1 --files-from list.txt --report r.jsonl
run "lines, -j 2, report to a file" -j 2 --files-from list.txt --report r.jsonl
run "NUL-separated on stdin, -j 2" -j 2 --files-from - -0 --report - <list0.txt
run "shard 1/4, -j 2" -j 2 --files-from list.txt --shard 1/4 --report r.jsonl
echo "report lines of the last run: $(wc -l <r.jsonl)"
