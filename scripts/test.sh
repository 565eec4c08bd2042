#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the Release build with the
# window's offscreen tests, then the Qt-free engine under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/setup.sh"

cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/release" -j"$jobs"
(cd "$root/build/release" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")

cmake -S "$root" -B "$root/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DNB_WITH_QT=OFF \
  -DNB_SANITIZE=ON -DNB_BENCH=OFF >/dev/null
cmake --build "$root/build/sanitize" -j"$jobs" --target engine_tests
(cd "$root/build/sanitize" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs")

"$root/scripts/fuzz.sh" 15
