#!/usr/bin/env bash
# Builds a Release build and runs the Google Benchmark cases (commands, hot operations, the
# bare-loop floor, the window against headless). Photos come from NB_PHOTOS (default
# ../shared/photos); extra arguments go to the benchmark program, e.g. --benchmark_filter=Strokes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/release" -j"$(nproc)" --target nb_bench >/dev/null
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} exec "$root/build/release/nb_bench" "$@"
