#!/usr/bin/env bash
# Runs scripts/paint_slurm.sh (and so contrib/slurm/nubaros-array.sbatch) on a real one-node
# Slurm cluster started here from Debian's packages, apart from any Slurm or munge the machine
# runs: the shards paint the files and reports one run paints, failing tasks are named with
# their logs, the exit status is the tasks' highest, an interruption cancels the job. Every
# daemon is stopped by its pid; no process and no file is left outside the test's folder.
# Exits 77 (skipped) only where it cannot run: not root, or a package missing.
#   tests/contrib/slurm_array_test.sh NUBAROS_PROGRAM
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
program=$(realpath "${1:?usage: slurm_array_test.sh NUBAROS_PROGRAM}")
# shellcheck source=one_node_slurm.sh
source "$root/tests/contrib/one_node_slurm.sh"

why=$(one_node_slurm_missing)
command -v convert >/dev/null || why=${why:-"convert is missing (Debian package imagemagick)"}
if [ -n "$why" ]; then
  echo "slurm test: SKIPPED: $why"
  exit 77
fi

failures=0
fail() {
  echo "slurm test: FAILED: $*" >&2
  failures=$((failures + 1))
}

# Where Slurm and munge keep their files unless told otherwise: the test must leave them alone.
default_places() {
  find /etc/slurm /etc/munge /run/munge /var/lib/munge /var/log/munge /var/log/slurm* \
    /var/spool/slurm* /var/lib/slurm* /run/slurm* /var/run/slurm* -printf '%p %s %T@\n' \
    2>/dev/null | sort
}
places_before=$(default_places)

work=$(mktemp -d)
cluster=$work/cluster
mkdir "$cluster"
cleanup() {
  set +e
  cd /
  one_node_slurm_stop
  one_node_slurm_end "$work"
  rm -rf "$work"
}
trap cleanup EXIT

# A dozen small photos, "a" twice: photos sharing a head must stay in one shard, in list order.
photos=(a.jpg b.png x/a.png c.bmp d.jpg e.jpg f.d.jpg g.jpg h.png "i j.jpg" 写真.jpg k.bmp)
shade=0
for p in "${photos[@]}"; do
  mkdir -p "$work/in/$(dirname "$p")"
  shade=$((shade + 20))
  convert -size 64x48 "gradient:rgb($shade,40,200)-rgb(250,$shade,30)" -fill 'rgb(30,20,60)' \
    -draw 'circle 20,24 20,36' "$work/in/$p" || { fail "convert made no $p"; exit 1; }
  printf '../in/%s\n' "$p" >>"$work/list.txt"
done
for run in one sharded failing stub; do mkdir "$work/$run"; done
cp "$work/list.txt" "$work/one/"
cp "$work/list.txt" "$work/sharded/"
printf '../in/a.jpg\n../in/missing.jpg\n' >"$work/failing/list.txt"

if ! one_node_slurm_start "$cluster"; then
  fail "the one-node cluster did not start"
  exit 1
fi

# Runs paint_slurm.sh in a folder; sets status and err (its standard error).
slurm() {
  local dir=$1
  shift
  status=0
  (cd "$dir" && "$root/scripts/paint_slurm.sh" "$@") >"$work/out" 2>"$work/err" || status=$?
  err=$(cat "$work/err")
}
# The tasks named as failed, in order, each with the log it names ("2:nubaros-7_2.log ...").
named_tasks() {
  sed -nE 's/^paint_slurm.sh: task ([0-9]+) .*, log: .*\/([^/]*)$/\1:\2/p' <<<"$err" | xargs
}
job_of() { sed -nE 's/^paint_slurm.sh: job ([0-9]+),.*/\1/p' <<<"$err"; }

# The shards paint what one run paints.
paint=(-q --auto --seed 7 --files-from list.txt -o out)
(cd "$work/one" && "$program" paint "${paint[@]}" --report r.jsonl) || fail "the plain run failed"
slurm "$work/sharded" -n 4 -p "$program" -- "${paint[@]}" --report 'r{}.jsonl'
[ "$status" -eq 0 ] || fail "4 shards exited $status: $err"
[ -z "$(named_tasks)" ] || fail "a task named as failed: $err"
names=$(cd "$work/one/out" && ls)
[ "$(wc -l <<<"$names")" -eq ${#photos[@]} ] || fail "the plain run saved: $names"
[ "$(cd "$work/sharded/out" && ls)" = "$names" ] || fail "the shards saved other names: $(ls "$work/sharded/out")"
while IFS= read -r name; do
  cmp -s "$work/one/out/$name" "$work/sharded/out/$name" || fail "$name differs"
done <<<"$names"
reports=0
for k in 1 2 3 4; do [ -s "$work/sharded/r$k.jsonl" ] && reports=$((reports + 1)); done
[ "$reports" -ge 2 ] || fail "the photos did not spread over the shards ($reports reports)"
without_seconds() {
  python3 -c '
import json, sys
lines = [json.loads(l) for f in sys.argv[1:] for l in open(f, encoding="utf-8")]
for o in lines: o.pop("seconds")
print(*sorted(json.dumps(o, sort_keys=True) for o in lines), sep="\n")' "$@"
}
[ "$(without_seconds "$work"/sharded/r?.jsonl)" = "$(without_seconds "$work/one/r.jsonl")" ] ||
  fail "the shards' reports differ from the plain run's"

# Photos whose names hold "{}" or what a shell or GNU parallel would read: each painted by its
# own task under its own name, as one run paints them; "{}" is the task in -o and --report alone.
odd=("cur{}ly.jpg" "{=qx{touch PWNED}=}.jpg" "holiday{.}.jpg" "{#}.jpg" ":::" "a b.jpg"
  "it's \$(touch PWNED).jpg" $'new\nline.jpg')
dashed=("--report=r{}.jpg" "-x.jpg")
mkdir "$work/odd"
for p in "${odd[@]}" "${dashed[@]}"; do
  shade=$((shade + 15))
  convert -size 48x36 "gradient:rgb($shade,90,200)-rgb(250,$shade,30)" "png:$work/odd/$p" ||
    fail "convert made no $p"
done
odd_paint=(-q --seed 7 "${odd[@]}" -- "${dashed[@]}")
(cd "$work/odd" && "$program" paint -o one --report one.jsonl "${odd_paint[@]}") ||
  fail "the plain run of odd names failed"
slurm "$work/odd" -n 3 -p "$program" -- -o'shards/{}' --report='r{}.jsonl' "${odd_paint[@]}"
[ "$status" -eq 0 ] || fail "odd names: 3 shards exited $status: $err"
# Each photo with whether it was painted and the name it was saved under.
painted() {
  python3 -c '
import json, os, sys
lines = [json.loads(l) for f in sys.argv[1:] for l in open(f, encoding="utf-8")]
print(*sorted(json.dumps([o["photo"], o["ok"], [os.path.basename(s) for s in o["saved"]]])
              for o in lines), sep="\n")' "$@"
}
[ "$(painted "$work"/odd/r?.jsonl)" = "$(painted "$work/odd/one.jsonl")" ] ||
  fail "odd names: the shards painted $(painted "$work"/odd/r?.jsonl)"
for f in "$work/odd/one"/*; do
  copies=("$work/odd/shards"/*/"${f##*/}")
  [ -e "${copies[0]}" ] && [ ${#copies[@]} -eq 1 ] && cmp -s "$f" "${copies[0]}" ||
    fail "odd names: the shards did not save ${f##*/} once as one run saves it"
done
[ "$(find "$work/odd/shards" -type f -printf x)" = "$(find "$work/odd/one" -type f -printf x)" ] ||
  fail "odd names: the shards saved more: $(find "$work/odd/shards" -type f)"
[ -z "$(find "$work" -name PWNED)" ] || fail "a name ran a command: $(find "$work" -name PWNED)"

# A missing photo fails its task: exit 1, and that task alone is named with its log.
slurm "$work/failing" -n 4 -p "$program" -- --auto --seed 7 --files-from list.txt -o out \
  --report 'r{}.jsonl'
[ "$status" -eq 1 ] || fail "a missing photo: exit $status, not 1: $err"
failed=$(grep -l '"ok":false' "$work"/failing/r?.jsonl | sed -E 's/.*r([0-9])\.jsonl/\1/')
job=$(job_of)
[ "$(named_tasks)" = "$failed:nubaros-${job}_$failed.log" ] ||
  fail "a missing photo in shard $failed: named '$(named_tasks)': $err"
grep -q missing.jpg "$work/failing/nubaros-${job}_$failed.log" 2>/dev/null ||
  fail "the log of task $failed does not say what failed"

# Exit statuses and shards through a stand-in for nubaros that notes its arguments and ends as
# its options say: "exitK=S" makes task K exit S, "killK" kills task K, "sleep" sleeps (as the
# task's own process: proctrack/linuxproc loses a child whose parent is killed first).
cat >"$work/stub/nubaros-stub" <<'STUB'
#!/bin/bash
k=${3%/*}
mkdir -p ran && echo "$*" >"ran/$k"
for o in "$@"; do
  case $o in
    "exit$k="*) exit "${o#*=}" ;;
    "kill$k") kill -KILL $$ ;;
    sleep) exec sleep 600 ;;
  esac
done
STUB
chmod +x "$work/stub/nubaros-stub"
cpus=$(nproc)
all_shards() { for ((k = 1; k <= $1; k++)); do printf '%s ' "$k/$1"; done | xargs; }
# options | status | tasks named (K:LOG, LOG with J for the job) | shards run
cases=(
  "-n 3 -- exit2=2|2|2:nubaros-J_2.log|$(all_shards 3)"
  "-n 3 -- kill3|1|3:nubaros-J_3.log|$(all_shards 3)"
  "-n 4 -- exit4=2 exit1=1|2|1:nubaros-J_1.log 4:nubaros-J_4.log|$(all_shards 4)"
  "-- --seed 1|0||$(all_shards "$cpus")"
  "-n 2 -p ./no-such-nubaros -- --seed 1|1|1:nubaros-J_1.log 2:nubaros-J_2.log|"
  "-n 0 -- --seed 1|2||"
  "-n 2 -- --seed 1 --shard 1/2|2|1:nubaros-J_1.log 2:nubaros-J_2.log|"
  "-n x -- --seed 1|2||"
)
for row in "${cases[@]}"; do
  IFS='|' read -r options want_status want_named want_shards <<<"$row"
  rm -rf "$work/stub/ran"
  # shellcheck disable=SC2086 # the options are words
  slurm "$work/stub" -p "$work/stub/nubaros-stub" $options
  [ "$status" -eq "$want_status" ] || fail "$options: exit $status, not $want_status: $err"
  [ "$(named_tasks)" = "${want_named//J/$(job_of)}" ] || fail "$options: named '$(named_tasks)': $err"
  ran=$(cd "$work/stub" && cat ran/* 2>/dev/null | awk '{print $3}' | sort -t/ -n | xargs)
  [ "$ran" = "$want_shards" ] || fail "$options: ran shards '$ran', not '$want_shards'"
done
# A word holding a line end (scontrol shows it in the task's command) names the failed task
# with its own log all the same.
slurm "$work/stub" -n 2 -p "$work/stub/nubaros-stub" -- exit2=1 $'two\nlines'
[ "$(named_tasks)" = "2:nubaros-$(job_of)_2.log" ] ||
  fail "a word with a line end: named '$(named_tasks)': $err"
# The task passes its CPUs as -j before the options, "{}" becoming its number in the values of
# -o and --report alone, the options read as nubaros reads them.
slurm "$work/stub" -n 2 -p "$work/stub/nubaros-stub" -- --report 'r/{}.jsonl' -o 'o{}' \
  --output='p{}' -o'q{}' --report='s{}' '{} and {}' --files-from -o 'l{}' --set 'Text4={}' \
  -- --report '{}'
[ "$(cat "$work/stub/ran/2")" = "paint --shard 2/2 -j 1 --report r/2.jsonl -o o2 --output=p2 \
-oq2 --report=s2 {} and {} --files-from -o l{} --set Text4={} -- --report {}" ] ||
  fail "task 2 ran: $(cat "$work/stub/ran/2")"

# Interrupting the script cancels the job.
(cd "$work/stub" && exec "$root/scripts/paint_slurm.sh" -n 2 -p ./nubaros-stub -- sleep) 2>"$work/err" &
waiter=$!
two_running() { [ "$(squeue -h -t running -o %i | wc -l)" -eq 2 ]; }
one_node_slurm_wait 30 two_running ||
  fail "the sleeping tasks did not start"
kill -TERM "$waiter"
status=0
wait "$waiter" || status=$?
[ "$status" -eq 143 ] || fail "an interrupted script exited $status: $(cat "$work/err")"
grep -q "cancelling job" "$work/err" || fail "the interruption was not said: $(cat "$work/err")"
one_node_slurm_wait 20 one_node_slurm_no_jobs || fail "the job was not cancelled: $(squeue)"

# Everything stopped, nothing left behind. Under set -e, as the benchmark stops its cluster.
cd /
set -e
one_node_slurm_stop
set +e
for _ in $(seq 50); do
  [ -z "$(one_node_slurm_leftovers "$work")" ] && break
  sleep 0.2
done
left=$(one_node_slurm_leftovers "$work")
[ -z "$left" ] || fail "processes left running (now ended): $left"
[ "$(default_places)" = "$places_before" ] || fail "files changed outside the test's folder:
$(diff <(echo "$places_before") <(default_places))"

if [ "$failures" -gt 0 ]; then
  echo "slurm test: $failures failures; the daemons' logs are shown above where one failed" >&2
  exit 1
fi
echo "slurm test: passed"
