#!/usr/bin/env bash
# A print-size painting against GraphicsMagick's oil-paint effect on the same 4096 x 3072 JPEG,
# side by side with hyperfine (alternating the two), then the peak memory of the 4096 and 8192
# runs (/usr/bin/time -v).
# Usage: scripts/compare_width.sh [PHOTO] [RUNS]   (default: the 12 MP photo of ../shared/photos)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
photos=${NB_PHOTOS:-$root/../shared/photos}
src=${1:-$photos/park_dogs.jpg}
runs=${2:-5}
source "$root/scripts/bench_tools.sh" hyperfine graphicsmagick imagemagick time

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert "$src" -resize '4096x3072!' -quality 92 "$work/big.jpg"
cd "$work"

hyperfine -N --warmup 1 --runs "$runs" --export-json width.json \
  --prepare "rm -rf $work/out" \
  "$bin paint --full-size --width 4096 -q --seed 1 -o $work/out big.jpg" \
  "gm convert big.jpg -paint 4 $work/gm.bmp"

python3 - <<'PY'
import json
r = json.load(open("width.json"))["results"]
ours, gm = r[0]["median"], r[1]["median"]
print(f"width 4096: nubaros {ours:.2f} s, gm -paint 4 {gm:.2f} s, ratio {ours / gm:.2f}")
PY

for width in 4096 8192; do
  rm -rf out
  /usr/bin/time -v "$bin" paint --full-size --width "$width" -q --seed 1 -o out big.jpg \
    2>time.txt
  rss=$(awk -F: '/Maximum resident/ {print int($2 / 1024)}' time.txt)
  wall=$(awk '/Elapsed/ {print $NF}' time.txt)
  echo "width $width: peak RSS $rss MB, $wall"
done
