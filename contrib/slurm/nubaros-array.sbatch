#!/bin/bash
# One shard of an archive per task of a Slurm job array: task K runs
#   nubaros paint --shard K/N -j CPUS OPTIONS...
# where "{}" in OPTIONS stands for K (--report 'reports/{}.jsonl' gives each task its report)
# and CPUS are the task's (--cpus-per-task; a -j in OPTIONS wins).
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
exec "${NUBAROS:-nubaros}" paint --shard "$k/$n" -j "${SLURM_CPUS_ON_NODE:-1}" "${@//\{\}/$k}"
