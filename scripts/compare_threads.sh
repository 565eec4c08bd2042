#!/usr/bin/env bash
# Times the full-size run on 1 and on 2 threads against GraphicsMagick's oil-paint effect on the
# same photo, round after round (each round runs the three once, so a busy machine weighs on all
# three alike), and prints the medians and their ratios.
# Usage: scripts/compare_threads.sh [PHOTO] [ROUNDS] [WIDTH]
#   (default: a 4:3 photo of ../shared/photos resized to WIDTH x 3/4 WIDTH, 1024)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
photos=${NB_PHOTOS:-$root/../shared/photos}
src=${1:-$photos/dogs_tree.jpg}
rounds=${2:-11}
width=${3:-1024}
source "$root/scripts/bench_tools.sh" graphicsmagick imagemagick

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert "$src" -resize "${width}x$((width * 3 / 4))!" -quality 92 "$work/ref.jpg"
cd "$work"
wide=()
[ "$width" = 1024 ] || wide=(--width "$width")

runs=(
  "threads1|$bin paint --full-size ${wide[*]} -q --seed 1 --threads 1 -o $work/out ref.jpg"
  "threads2|$bin paint --full-size ${wide[*]} -q --seed 1 --threads 2 -o $work/out ref.jpg"
  "gm|gm convert ref.jpg -paint 4 $work/gm.bmp"
)
for ((i = 0; i < rounds; i++)); do
  for run in "${runs[@]}"; do
    rm -rf "$work/out"
    /usr/bin/time -f "${run%%|*} %e %M" -a -o times.txt ${run#*|} >/dev/null
  done
done
python3 - <<'PY'
import statistics
times, peaks = {}, {}
for line in open("times.txt"):
    name, seconds, kb = line.split()
    times.setdefault(name, []).append(float(seconds))
    peaks[name] = max(peaks.get(name, 0), int(kb))
med = {n: statistics.median(t) for n, t in times.items()}
for n, m in med.items():
    print(f"{n:9} median {m * 1000:7.0f} ms  (min {min(times[n]) * 1000:.0f}, max {max(times[n]) * 1000:.0f}, peak {peaks[n] / 1024:.0f} MiB)")
print(f"1 thread / gm: {med['threads1'] / med['gm']:.2f}   2 threads / gm: {med['threads2'] / med['gm']:.2f}   "
      f"1 / 2 threads: {med['threads1'] / med['threads2']:.2f}")
PY
