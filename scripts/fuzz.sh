#!/usr/bin/env bash
# Fuzzes the picture path (the loader alone, then with painting), the value of a text, the
# batch mode's command line and the library's options with libFuzzer: builds the targets with
# clang in build/fuzz, replays the regressions in fuzz/regressions, then runs each target for
# SECONDS (default 60). Exits non-zero on any finding and prints the input that caused it.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz.sh [SECONDS_PER_TARGET]" >&2
  exit 2
fi
jobs=$(nproc)
"$root/scripts/setup.sh"

build=$root/build/fuzz
bin=$build/fuzz
corpus=$build/corpus
targets=(decode picture value_of options library_options)

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNB_FUZZ=ON -DNB_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target make_seeds fuzz_regressions \
  "${targets[@]/%/_fuzzer}" >/dev/null

# Fresh seeds each time; what the fuzzers find is kept beside them for the next run.
rm -rf "$corpus/seeds"
"$bin/make_seeds" "$corpus/seeds"
runs=$build/runs
rm -rf "$runs"
mkdir -p "$runs"

export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
failed=0

# One suite at a time: a sanitizer report ends the process, and would hide the other suites.
echo "fuzz: regressions"
for suite in $("$bin/fuzz_regressions" --gtest_list_tests | grep -E '^[A-Za-z].*\.$'); do
  log=$runs/regressions-${suite%.}.log
  if ! "$bin/fuzz_regressions" --gtest_brief=1 --gtest_filter="$suite*" >"$log" 2>&1; then
    grep -E 'Failure|runtime error|ERROR|FAILED  \]' "$log" | head -n 20 >&2
    echo "fuzz: FAILED regression tests $suite* (log: $log)" >&2
    failed=1
  fi
done

# Per target: the longest input, the time one input may take, the dictionary.
declare -A max_len=([decode]=65536 [picture]=65536 [value_of]=8192 [options]=4096 [library_options]=4096)
declare -A timeout=([decode]=10 [picture]=60 [value_of]=10 [options]=10 [library_options]=10)
# The seeds, dictionary and regressions of another target, where a target shares them.
declare -A inputs_of=([decode]=picture [library_options]=options)
common=(-rss_limit_mb=2048 -print_final_stats=1)

for t in "${targets[@]}"; do
  in=${inputs_of[$t]:-$t}
  args=("${common[@]}" -max_len="${max_len[$t]}" -timeout="${timeout[$t]}")
  if [ -f "$corpus/seeds/$in.dict" ]; then args+=(-dict="$corpus/seeds/$in.dict"); fi

  # Regression inputs: text files as they are, *.hex as hexadecimal bytes after # comments.
  replay=$runs/replay-$t
  mkdir -p "$replay"
  for f in "$root/fuzz/regressions/$in"/*; do
    [ -f "$f" ] || continue
    name=$(basename "$f" .hex)
    if [[ $f == *.hex ]]; then
      printf '%b' "$(sed 's/#.*//' "$f" | tr -cd '0-9a-fA-F' | sed 's/../\\x&/g')" >"$replay/$name"
    else
      cp "$f" "$replay/$name"
    fi
    if ! "$bin/${t}_fuzzer" "${args[@]}" -artifact_prefix="$replay/crash-" "$replay/$name" \
      >"$replay/$name.log" 2>&1; then
      tail -n 30 "$replay/$name.log" >&2
      echo "fuzz: FAILED $t regression input $f (log: $replay/$name.log)" >&2
      failed=1
    fi
  done

  mkdir -p "$corpus/$t"
  echo "fuzz: $t for ${seconds}s"
  log=$runs/$t.log
  if "$bin/${t}_fuzzer" "${args[@]}" -max_total_time="$seconds" -artifact_prefix="$runs/$t-" \
    "$corpus/$t" "$corpus/seeds/$in" >"$log" 2>&1; then
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$log" |
      sed "s/^/fuzz: $t /" || true
  else
    tail -n 40 "$log" >&2
    for crash in "$runs/$t"-*; do
      [ -e "$crash" ] && echo "fuzz: FINDING in $t: $crash" >&2
    done
    echo "fuzz: log: $log" >&2
    failed=1
  fi
done

exit "$failed"
