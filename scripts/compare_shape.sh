#!/usr/bin/env bash
# What ticking 写真の形で描く (--shape photo) costs: the full-size run of one square photo
# painted at its own shape against the same photo squeezed to 4:3, round after round (each
# round runs both, so a busy machine weighs on both alike), on the default threads and on one.
# The square painting has 1 / 0.75 = 1.333 times the pixels and strokes of the 4:3 one.
# Usage: scripts/compare_shape.sh [PHOTO] [ROUNDS] [SIZE]
#   (default: the middle square of a 4:3 photo of ../shared/photos, resized to SIZE x SIZE, 1200)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
photos=${NB_PHOTOS:-$root/../shared/photos}
src=${1:-$photos/dogs_tree.jpg}
rounds=${2:-25}
size=${3:-1200}
source "$root/scripts/bench_tools.sh" imagemagick

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert "$src" -gravity center -crop '1:1' +repage -resize "${size}x${size}!" -quality 92 \
  "$work/square.jpg"
cd "$work"

BIN=$bin ROUNDS=$rounds python3 - <<'PY'
import os, shutil, statistics, subprocess, time
bin_, rounds = os.environ["BIN"], int(os.environ["ROUNDS"])
runs = {}
for threads in ([], ["--threads", "1"]):
    for shape in ("4:3", "photo"):
        name = f"{shape} {'1 thread' if threads else 'default threads'}"
        runs[name] = [bin_, "paint", "--full-size", "--shape", shape, *threads, "-q", "--seed", "1",
                      "-o", "out", "square.jpg"]
times = {name: [] for name in runs}
for i in range(rounds + 2):  # the first two rounds warm the caches and are not counted
    for name, command in runs.items():
        shutil.rmtree("out", ignore_errors=True)
        start = time.perf_counter()
        subprocess.run(command, check=True)
        if i >= 2:
            times[name].append(time.perf_counter() - start)
for name, t in times.items():
    print(f"{name:22} median {statistics.median(t) * 1000:6.1f} ms  (min {min(t) * 1000:.1f})")
for threads in ("default threads", "1 thread"):
    a, b = times[f"4:3 {threads}"], times[f"photo {threads}"]
    print(f"own shape / 4:3, {threads}: median {statistics.median(b) / statistics.median(a):.3f}, "
          f"min {min(b) / min(a):.3f}  (area ratio 1.333)")
PY
