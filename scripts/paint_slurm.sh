#!/usr/bin/env bash
# Paints an archive as a Slurm job array, task K of N running `nubaros paint --shard K/N` with
# the options given (contrib/slurm/nubaros-array.sbatch), waits for every task and exits as one
# run over every photo would: the highest exit status of the tasks (0 all painted, 1 a photo or
# the report failed, 2 a usage error; a task killed, cancelled or out of time, or one whose
# program could not run, counts as 1). On failure it names the tasks that failed and their logs.
#
#   scripts/paint_slurm.sh [-n SHARDS] [-p PROGRAM] [-P PARTITION] -- PAINT_OPTIONS...
#
#   -n SHARDS     how many shards, one array task each (default: the partition's CPUs)
#   -p PROGRAM    the nubaros program every node runs (default: nubaros on PATH)
#   -P PARTITION  the Slurm partition (default: the cluster's default partition)
#
# The cluster is the one SLURM_CONF or the default configuration names. The tasks run in the
# current folder, which every node must see under the same path, as the photos, the list and the
# output folder; their logs are nubaros-JOB_K.log there. PAINT_OPTIONS must hold --seed; "{}"
# in the values of -o and --report is the shard's number. Interrupting the script cancels the job.
#   scripts/paint_slurm.sh -n 64 -- --seed 42 --files-from list0 -0 -o paintings \
#     --report 'reports/{}.jsonl' -q
set -euo pipefail

me=paint_slurm.sh
array=$(cd "$(dirname "$0")/.." && pwd)/contrib/slurm/nubaros-array.sbatch
shards=
program=nubaros
partition=
while getopts "n:p:P:" opt; do
  case $opt in
    n) shards=$OPTARG ;;
    p) program=$OPTARG ;;
    P) partition=$OPTARG ;;
    *) sed -n '2,19p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
for tool in sbatch scontrol scancel sinfo; do
  command -v "$tool" >/dev/null || { echo "$me: $tool is not installed (Slurm's client)" >&2; exit 2; }
done
[ -f "$array" ] || { echo "$me: $array is missing" >&2; exit 2; }
if [ -z "$shards" ]; then
  # sinfo's %C is allocated/idle/other/total CPUs; the default partition's name ends in "*".
  shards=$(sinfo -h -o '%P %C' | awk -v want="$partition" '
    { name = $1; isdefault = sub(/\*$/, "", name) }
    want == "" ? isdefault : name == want { split($2, c, "/"); total += c[4] }
    END { if (total > 0) print total }')
  [ -n "$shards" ] || { echo "$me: the cluster names no CPUs for the partition; give -n" >&2; exit 2; }
fi
if [[ ! $shards =~ ^[1-9][0-9]*$ ]]; then
  echo "$me: -n takes a whole number from 1" >&2
  exit 2
fi

submitted=$(mktemp)
waiter=
job=
cancel() {
  job=$(cut -d';' -f1 "$submitted")
  if [ -n "$job" ]; then
    echo "$me: interrupted, cancelling job $job" >&2
    scancel "$job" || true
  fi
  [ -z "$waiter" ] || kill "$waiter" 2>/dev/null || true
  exit "$1"
}
trap 'rm -f "$submitted"' EXIT
trap 'cancel 130' INT
trap 'cancel 143' TERM

# In the background, so that an interruption reaches the trap at once rather than after the job.
partition_option=()
[ -z "$partition" ] || partition_option=(--partition="$partition")
NUBAROS=$program NUBAROS_SHARDS=$shards sbatch --parsable --wait --array="1-$shards" \
  "${partition_option[@]}" "$array" "$@" >"$submitted" &
waiter=$!
while [ ! -s "$submitted" ] && kill -0 "$waiter" 2>/dev/null; do sleep 0.1; done
job=$(cut -d';' -f1 "$submitted")
[ -z "$job" ] || echo "$me: job $job, $shards tasks; waiting (squeue -j $job)" >&2
status=0
wait "$waiter" || status=$?
waiter=
# sbatch passes a task's own status on: 126 or 127 (the program not found) is a failure as 1 is.
[ "$status" -le 2 ] || status=1
[ "$status" -ne 0 ] && [ -n "$job" ] || exit "$status"

# scontrol shows finished tasks for a few minutes (MinJobAge), also where accounting is off.
if ! details=$(scontrol show job -o "$job" 2>/dev/null); then
  echo "$me: job $job failed; slurmctld no longer lists its tasks, their logs are nubaros-${job}_K.log" >&2
  exit "$status"
fi
# A task a line, though a word of its command (Command=) may hold line ends.
details=$(awk 'NR > 1 { printf "%s", (/^JobId=/ ? "\n" : " ") } { printf "%s", $0 }' <<<"$details")
while IFS= read -r line; do
  [[ $line =~ (^|\ )ArrayTaskId=([0-9]+) ]] || continue
  task=${BASH_REMATCH[2]}
  [[ $line =~ \ JobState=([A-Z_]+) ]] && state=${BASH_REMATCH[1]} || state=UNKNOWN
  [ "$state" != COMPLETED ] || continue
  code=
  [[ $line =~ \ ExitCode=([0-9]+):([0-9]+) ]] &&
    code=$([ "${BASH_REMATCH[2]}" -ne 0 ] && echo "signal ${BASH_REMATCH[2]}" ||
      echo "exit ${BASH_REMATCH[1]}")
  # The path runs up to the next field (" Name="), blanks and all.
  log=$(sed -E 's/.* StdOut=//; s/ [A-Z][A-Za-z/:]*=.*//' <<<"$line")
  echo "$task $me: task $task $state${code:+ ($code)}, log: $log"
done <<<"$details" | sort -n | cut -d' ' -f2- >&2
exit "$status"
