#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the formatting check, the
# Release build (warnings are errors) and clang-tidy over it, the window's offscreen tests, the
# Debian packages as an installer meets them, then the Qt-free engine, picture-file and batch
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, the threads under
# ThreadSanitizer, and the fuzzers for a short while.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/setup.sh"
# ccache keys on paths below the project as relative ones: a fresh clone elsewhere reuses them.
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true

# Formatting: every source as clang-format writes it (.clang-format).
if ! (cd "$root" && find src tests bench fuzz \( -name '*.cpp' -o -name '*.c' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run -Werror); then
  echo "test: the files above differ from clang-format's layout (clang-format -i FILE)" >&2
  exit 1
fi

cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DNB_WERROR=ON >/dev/null
cmake --build "$root/build/release" -j"$jobs"
# clang-tidy (.clang-tidy) over the program's units of that build (the tests' are not clean yet);
# those unchanged since they passed are not checked again.
"$root/scripts/tidy.py" "$root/build/release" '^src/'
(cd "$root/build/release" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")

"$root/tests/package/package_test.sh" "$root/build/release"

cmake -S "$root" -B "$root/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DNB_WITH_QT=OFF \
  -DNB_SANITIZE=ON -DNB_BENCH=OFF -DNB_WERROR=ON >/dev/null
cmake --build "$root/build/sanitize" -j"$jobs" --target engine_tests cli_tests lib_tests nubaros
(cd "$root/build/sanitize" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs")

# The threads under ThreadSanitizer: the pool, the painter in bands on the small paintings, where
# strokes straddle every band (the larger ones ran above), the contour marking in runs, the
# colours converted while a JPEG is read, the batch mode's photo workers (-j) with their
# time-lapse encoders, and two paintings of the library at once.
cmake -S "$root" -B "$root/build/thread" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNB_WITH_QT=OFF \
  -DNB_SANITIZE_THREAD=ON -DNB_BENCH=OFF -DNB_WERROR=ON >/dev/null
cmake --build "$root/build/thread" -j"$jobs" --target thread_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  "$root/build/thread/thread_tests" --gtest_brief=1 \
  --gtest_filter='WorkerPool.*:BandedStrokes.*:*Tiny*:*OtherText*:MarkContours.SharedOut*:Jobs.*:ColourRows*:LibraryThreads.*'

"$root/scripts/fuzz.sh" 15
