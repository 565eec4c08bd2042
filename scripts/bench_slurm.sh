#!/usr/bin/env bash
# Times one archive painted three ways on this machine (not part of the tests): one
# `nubaros paint` run, 4 shards at once with GNU parallel (scripts/paint_shards.sh), and 4 shards
# as a Slurm job array (scripts/paint_slurm.sh) on a one-node cluster started for the purpose and
# stopped after. The archive is the photo set COPIES times under names of their own, painted
# with --auto --full-size; then the same over an empty list, which is what each way costs beyond
# painting. Needs root (slurmd runs the jobs).
#
#   scripts/bench_slurm.sh [COPIES] [RUNS]   (default 3 copies, 3 runs of each)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
copies=${1:-3}
runs=${2:-3}
photos=${NB_PHOTOS:-$root/../shared/photos}
[ -d "$photos" ] || { echo "bench_slurm.sh: no photo set at $photos (set NB_PHOTOS)" >&2; exit 1; }
source "$root/scripts/bench_tools.sh" hyperfine parallel
source "$root/tests/contrib/one_node_slurm.sh"
why=$(one_node_slurm_missing)
[ -z "$why" ] || { echo "bench_slurm.sh: $why" >&2; exit 1; }

work=$(mktemp -d)
trap 'cd /; one_node_slurm_stop; one_node_slurm_end "$work"; rm -rf "$work"' EXIT
mkdir "$work/cluster" "$work/archive"
# Links under heads of their own, so that the copies spread over the shards as other photos would.
for ((c = 1; c <= copies; c++)); do
  for p in "$photos"/*.jpg "$photos"/*.bmp; do
    ln -s "$p" "$work/archive/c${c}_$(basename "$p")"
  done
done
ls "$work/archive"/* >"$work/list.txt"
echo "bench_slurm.sh: $(wc -l <"$work/list.txt") photos, $(nproc) cores" >&2
one_node_slurm_start "$work/cluster"
cd "$work"

paint=(-q --auto --full-size --seed 42 --files-from list.txt -o out)
hyperfine --runs "$runs" --prepare 'rm -rf out nubaros-*.log' --export-json "$work/slurm.json" \
  -n "one run" "$(printf '%q ' "$bin" paint "${paint[@]}")" \
  -n "4 shards, GNU parallel" \
  "$(printf '%q ' "$root/scripts/paint_shards.sh" -n 4 -p "$bin" -- "${paint[@]}")" \
  -n "4 shards, Slurm array" \
  "$(printf '%q ' "$root/scripts/paint_slurm.sh" -n 4 -p "$bin" -- "${paint[@]}")"

# What each way costs beyond painting: the same commands over an empty list.
: >empty.txt
empty=(-q --seed 42 --files-from empty.txt -o out)
hyperfine --runs "$runs" --export-json "$work/empty.json" \
  -n "one run, nothing to paint" "$(printf '%q ' "$bin" paint "${empty[@]}")" \
  -n "4 shards, GNU parallel, nothing to paint" \
  "$(printf '%q ' "$root/scripts/paint_shards.sh" -n 4 -p "$bin" -- "${empty[@]}")" \
  -n "4 shards, Slurm array, nothing to paint" \
  "$(printf '%q ' "$root/scripts/paint_slurm.sh" -n 4 -p "$bin" -- "${empty[@]}")"

# The tasks' own span (whole seconds, from the controller), apart from submission and polling.
rm -rf out nubaros-*.log
"$root/scripts/paint_slurm.sh" -n 4 -p "$bin" -- "${paint[@]}" 2>"$work/err"
job=$(sed -nE 's/^paint_slurm.sh: job ([0-9]+),.*/\1/p' "$work/err")
scontrol show job -o "$job" | grep -oE '(Start|End)Time=[^ ]+' | sort -t= -k2 |
  sed -n '1p;$p' | cut -d= -f2 | xargs -n1 date +%s -d | xargs |
  awk -v n="$(ls out | wc -l)" '{ printf "4 shards, Slurm array: tasks ran %d s from the first start to the last end; %d paintings\n", $2 - $1, n }'
