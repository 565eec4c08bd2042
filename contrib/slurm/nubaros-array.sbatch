#!/bin/bash
# One shard of an archive per task of a Slurm job array: task K runs
#   nubaros paint --shard K/N -j CPUS OPTIONS...
# where "{}" in the values of -o and --report stands for K (--report 'reports/{}.jsonl' gives
# each task its report), every other word reaching nubaros as it is written, and CPUS are the
# task's (--cpus-per-task; a -j in OPTIONS wins). A --shard in OPTIONS is refused.
#
#   sbatch --array=1-N contrib/slurm/nubaros-array.sbatch OPTIONS...
#
# N is the array's highest task, or NUBAROS_SHARDS when set (to paint shard 17 of 64 again:
# NUBAROS_SHARDS=64 sbatch --array=17 ...). NUBAROS is the program every node runs (default:
# nubaros on PATH). Each task writes its log into the folder it was submitted from.
# scripts/paint_slurm.sh submits this file and waits for all its tasks.
#SBATCH --job-name=nubaros
#SBATCH --output=nubaros-%A_%a.log
set -euo pipefail
k=${SLURM_ARRAY_TASK_ID:?is not a task of a job array (sbatch --array=1-N)}
n=${NUBAROS_SHARDS:-$SLURM_ARRAY_TASK_MAX}
# The options read as nubaros reads them, so that a photo or list whose name holds "{}" is
# passed on as it is: the task that would have painted it under another name is not this one.
options=()
next=option
for arg in "$@"; do
  case $next in
    option)
      case $arg in
        --) next=photo ;;
        -o | --output | --report) next=named ;;
        -o?* | --output=* | --report=*) arg=${arg//\{\}/$k} ;;
        --shard | --shard=*)
          echo "nubaros-array: --shard is the array's own: task K runs --shard K/$n" >&2
          exit 2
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
  options+=("$arg")
done
exec "${NUBAROS:-nubaros}" paint --shard "$k/$n" -j "${SLURM_CPUS_ON_NODE:-1}" "${options[@]}"
