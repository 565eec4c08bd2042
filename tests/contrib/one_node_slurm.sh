# A throwaway one-node Slurm cluster for the tests and benchmarks of the Slurm recipe, apart from
# any Slurm or munge this machine runs: every file in one folder, a munge key and socket of its
# own, its own free ports, no accounting. Sourced by bash; needs root (Slurm runs jobs as the
# submitting user through slurmd, which must be root).
#
#   one_node_slurm_missing        prints why a cluster cannot run here (not root, a package
#                                 missing), nothing when it can
#   one_node_slurm_start DIR      starts munged, slurmctld and slurmd with their files in DIR (an
#                                 empty folder) and exports SLURM_CONF; returns 1 showing the
#                                 log of a daemon that did not come up
#   one_node_slurm_stop           cancels the cluster's jobs, stops its daemons by their pids
#   one_node_slurm_leftovers DIR  prints the processes still running in DIR or naming it, one
#                                 "PID (in CWD): ARGS" a line
#   one_node_slurm_end DIR        ends those processes by their pids

one_node_slurm_pids=()
one_node_slurm_logs=()
# The daemons live in sbin, which the PATH of a root without a login shell may lack.
PATH=$PATH:/usr/sbin:/sbin

one_node_slurm_missing() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "not running as root (slurmd must be root)"
    return
  fi
  local need=(munged:munge mungekey:munge slurmctld:slurmctld slurmd:slurmd sbatch:slurm-client
    scontrol:slurm-client squeue:slurm-client scancel:slurm-client sinfo:slurm-client
    python3:python3)
  local pair
  for pair in "${need[@]}"; do
    if ! command -v "${pair%%:*}" >/dev/null; then
      echo "${pair%%:*} is missing (Debian package ${pair#*:}; scripts/setup.sh installs it)"
      return
    fi
  done
}

# Starts a daemon that stays in the foreground in the background, so that $! is the daemon.
one_node_slurm_run() {
  local log=$1
  shift
  "$@" >>"$log" 2>&1 &
  one_node_slurm_pids+=($!)
  one_node_slurm_logs+=("$log")
}

# Says which daemons ended (all, when none did but the cluster did not come up) with their logs.
one_node_slurm_failed() {
  local i pass shown=0
  for pass in ended all; do
    for i in "${!one_node_slurm_pids[@]}"; do
      if [ $pass = all ] || ! kill -0 "${one_node_slurm_pids[i]}" 2>/dev/null; then
        echo "one-node Slurm: ${one_node_slurm_logs[i]##*/} of a daemon that did not come up:" >&2
        cat "${one_node_slurm_logs[i]}" >&2
        shown=1
      fi
    done
    [ $shown -eq 0 ] || break
  done
  return 1
}

one_node_slurm_start() {
  local dir
  dir=$(cd "$1" && pwd) || return 1
  local node
  node=$(hostname -s)
  # Two ports nobody listens on: bound at once, so they differ, then let go for the daemons.
  local ports
  ports=$(python3 -c '
import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*(x.getsockname()[1] for x in s))') || return 1
  read -r ctld_port slurmd_port <<<"$ports"

  mkdir -m 700 "$dir/munge" "$dir/state" "$dir/spool" || return 1
  mungekey --create --keyfile="$dir/munge/munge.key" || return 1
  : >"$dir/plugstack.conf"
  cat >"$dir/slurm.conf" <<CONF
ClusterName=nubaros-test
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge/munge.socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
PlugStackConfig=$dir/plugstack.conf
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
MailProg=/bin/true
ReturnToService=2
# sbatch --wait polls every 2 s only while MinJobAge is below 6 s; finished tasks stay listed
# for that long, enough for scontrol to show them right after.
MinJobAge=5
NodeName=$node NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
  export SLURM_CONF=$dir/slurm.conf

  one_node_slurm_run "$dir/munge/munged.log" munged --foreground --force \
    --socket="$dir/munge/munge.socket" --key-file="$dir/munge/munge.key" \
    --pid-file="$dir/munge/munged.pid" --log-file="$dir/munge/munged.log" \
    --seed-file="$dir/munge/munged.seed"
  one_node_slurm_wait 10 test -S "$dir/munge/munge.socket" || one_node_slurm_failed || return 1
  one_node_slurm_run "$dir/slurmctld.log" slurmctld -D -f "$SLURM_CONF"
  one_node_slurm_run "$dir/slurmd.log" slurmd -D -N "$node" -f "$SLURM_CONF"
  one_node_slurm_wait 30 one_node_slurm_idle || one_node_slurm_failed
}

# Runs a check every 0.2 s until it holds (0) or the seconds run out (1); gives up at once when
# one of the cluster's daemons has ended.
one_node_slurm_wait() {
  local tries=$(($1 * 5)) pid
  shift
  while ! "$@" >/dev/null 2>&1; do
    for pid in "${one_node_slurm_pids[@]}"; do
      kill -0 "$pid" 2>/dev/null || return 1
    done
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.2
  done
}

one_node_slurm_idle() { [ "$(sinfo -h -o %T)" = idle ]; }
one_node_slurm_no_jobs() { [ -z "$(squeue -h -o %i)" ]; }

one_node_slurm_stop() {
  # Jobs first: a task's step daemon is not slurmd's child and would outlive it.
  if [ ${#one_node_slurm_pids[@]} -gt 0 ] && [ -n "$(squeue -h -o %i 2>/dev/null)" ]; then
    squeue -h -o %i | xargs -r scancel || true
    one_node_slurm_wait 20 one_node_slurm_no_jobs || true
  fi
  local i
  for ((i = ${#one_node_slurm_pids[@]} - 1; i >= 0; i--)); do
    one_node_slurm_kill "${one_node_slurm_pids[i]}"
    wait "${one_node_slurm_pids[i]}" 2>/dev/null || true
  done
  one_node_slurm_pids=()
  one_node_slurm_logs=()
  # Nothing started from here on belongs to the cluster, which the leftovers' check relies on.
  unset SLURM_CONF
}

# Ends a process: TERM, then KILL after 10 s. Safe under set -e.
one_node_slurm_kill() {
  local tries
  kill -TERM "$1" 2>/dev/null || return 0
  for ((tries = 50; tries > 0; tries--)); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.2
  done
  kill -KILL "$1" 2>/dev/null || true
}

# A process of the cluster runs in its folder, names it, or inherited SLURM_CONF (the daemons'
# helpers such as slurmscriptd, the tasks); this shell is the one that started them.
one_node_slurm_leftovers() {
  local proc cwd args
  for proc in /proc/[0-9]*; do
    [ "${proc#/proc/}" != "$$" ] || continue
    cwd=$(readlink "$proc/cwd" 2>/dev/null) || continue
    args=$(tr '\0' ' ' <"$proc/cmdline" 2>/dev/null) || continue
    if [[ $cwd == "$1" || $cwd == "$1"/* || $args == *"$1"* ]] ||
      grep -qaF "SLURM_CONF=$1/" "$proc/environ" 2>/dev/null; then
      echo "${proc#/proc/} (in $cwd): $args"
    fi
  done
}

one_node_slurm_end() {
  local pid
  for pid in $(one_node_slurm_leftovers "$1" | cut -d' ' -f1); do
    one_node_slurm_kill "$pid"
  done
}
