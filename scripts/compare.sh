#!/usr/bin/env bash
# Times the whole program against GraphicsMagick's oil-paint effect on the same photo with
# hyperfine, alternating the two, and prints the ratio of the medians; also the sketch-pad
# flow against the full-size run, and the full-size run's peak memory.
# Usage: scripts/compare.sh [PHOTO] [RUNS]   (default: a 4:3 photo of ../shared/photos)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
photos=${NB_PHOTOS:-$root/../shared/photos}
src=${1:-$photos/dogs_tree.jpg}
runs=${2:-15}
source "$root/scripts/bench_tools.sh" hyperfine graphicsmagick imagemagick

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert "$src" -resize '1024x768!' -quality 92 "$work/ref.jpg"
cd "$work"

hyperfine -N --warmup 3 --runs "$runs" --export-json full.json \
  --prepare "rm -rf $work/out" \
  "$bin paint --full-size -q --seed 1 -o $work/out ref.jpg" \
  "gm convert ref.jpg -paint 4 $work/gm.bmp"
hyperfine -N --warmup 3 --runs "$runs" --export-json pad.json \
  --prepare "rm -rf $work/out" \
  "$bin paint -q --seed 1 -o $work/out ref.jpg" \
  "$bin paint --full-size -q --seed 1 -o $work/out ref.jpg"

python3 - <<'PY'
import json
full = json.load(open("full.json"))["results"]
pad = json.load(open("pad.json"))["results"]
for r in full + pad[:1]:
    print(f"median {r['median'] * 1000:6.1f} ms  {r['command']}")
print(f"full-size / gm -paint 4 (medians): {full[0]['median'] / full[1]['median']:.2f}")
print(f"sketch-pad flow / full-size (medians): {pad[0]['median'] / pad[1]['median']:.2f}")
PY
/usr/bin/time -v "$bin" paint --full-size -q --seed 1 -o "$work/mem" ref.jpg 2>&1 \
  | sed -n 's/.*Maximum resident set size (kbytes): /peak memory of the full-size run (KiB): /p'
