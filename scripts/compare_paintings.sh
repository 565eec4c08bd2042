#!/usr/bin/env bash
# Paints every photo of a folder with the program of a base commit and with the current tree,
# through a table of runs that covers every kind of step, and compares the results byte for
# byte: the saved files, the exit status and the report (its timing left out).
# Usage: scripts/compare_paintings.sh BASE_COMMIT [PHOTOS_DIR]
#   PHOTOS_DIR defaults to $NB_PHOTOS, else shared/photos beside the project (or beside the
#   folder of worktrees that holds it).
#   NB_NEW_ARGS: more options for the current tree's program alone, such as "--threads 2" to
#   check that painting on several threads changes nothing.
# Exits 0 when everything is identical, 1 on any difference or missing file, 2 on bad use.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 BASE_COMMIT [PHOTOS_DIR]" >&2
  exit 2
fi
base=$(git -C "$root" rev-parse --verify "$1^{commit}") || {
  echo "$0: no such commit: $1" >&2
  exit 2
}
photos=${2:-${NB_PHOTOS:-$root/../shared/photos}}
[ $# -ge 2 ] || [ -n "${NB_PHOTOS:-}" ] || [ -d "$photos" ] || photos=$root/../../shared/photos
shopt -s nullglob nocaseglob
inputs=("$photos"/*.{jpg,jpeg,png,bmp})
shopt -u nullglob nocaseglob
if [ ${#inputs[@]} -eq 0 ]; then
  echo "$0: no photos in $photos" >&2
  exit 2
fi
jobs=2
seed=20260401

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
configure() {  # SOURCE BUILD
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
  cmake --build "$2" -j"$jobs" --target nubaros >/dev/null
}

# The base program, built once per commit in a throw-away worktree and kept by its commit.
cache=${TMPDIR:-/tmp}/nb_compare_paintings/$base
if [ ! -x "$cache/nubaros" ]; then
  echo "building $base ..."
  mkdir -p "$cache"
  tree=$(mktemp -d "${TMPDIR:-/tmp}/nb_compare_tree.XXXXXX")
  git -C "$root" worktree add --detach "$tree" "$base" >/dev/null 2>&1
  if configure "$tree" "$tree/build/release"; then
    cp "$tree/build/release/nubaros" "$cache/nubaros.part" && mv "$cache/nubaros.part" "$cache/nubaros"
  fi
  git -C "$root" worktree remove --force "$tree"
  [ -x "$cache/nubaros" ] || { echo "$0: the base commit does not build" >&2; exit 1; }
fi
echo "building the current tree ..."
configure "$root" "$root/build/release"

# name | arguments (besides --seed, -q, -j, -o, --report and the photos)
runs=(
  "pad|"
  "auto|--auto"
  "full|--full-size"
  "auto-full|--auto --full-size"
  "saturation|--steps line,surface,saturation=-20,saturation,save,saturation=15,saturation,save"
  "blend3|--steps line,surface,save,blend=3,blend,save,blend=7,blend,save"
  "blend10|--steps line,surface,blend=10,blend,save,blend=0,blend,save"
  "after-auto|--steps auto,saturation=10,saturation,blend=5,blend,save,line,surface,save"
  "line-gray|--set line-type=線描 --steps line,save,surface,save"
  "line-red|--set line-type=線描・赤 --set high=120 --set mid=90 --set low=60 --steps line,surface,save"
  "line-green|--set line-type=線描・緑 --set high=120 --set mid=90 --set low=60 --steps line,surface,save"
  "line-blue|--set line-type=線描・青 --set high=120 --set mid=90 --set low=60 --steps line,surface,save"
  "line-levels|--set high=200 --set mid=120 --set low=60 --steps line,surface,save"
  "line-none|--set line-type=none --set high=200 --set mid=120 --set low=60 --steps line,surface,save"
  "contour|--steps contour=0,line,surface,save,contour=100,line,save,contour=40,line,line-red=300,surface,save"
  "surface-add|--set surface-type=加減 --steps line,surface,save"
  "surface-mul|--set surface-type=乗除 --set density=1 --steps line,surface,save"
  "surface-rnd|--set surface-type=乱数 --set density=10 --steps line,surface,save"
  "surface-none|--set surface-type=plain --steps line,surface,save"
  "surface-typed|--set Text27=330 --set Text28=12.5 --set Text29=abc --steps line,surface,save"
  "full-add|--set surface-type=加減 --full-size"
  "full-rnd|--set surface-type=乱数 --set line-type=線描・赤 --full-size"
  "full-levels|--set high=180 --set mid=100 --set low=40 --steps line,saturation=10,saturation,blend=4,full"
  "full-none|--set line-type=none --set surface-type=plain --full-size"
  "session|--steps line,full,line,surface,full"
  "session-save|--steps line,surface,full,save,line,surface,save,full"
  "wide|--full-size --width 2048"
  "upright|--upright --steps line,surface,save,full"
)

work=$(mktemp -d "${TMPDIR:-/tmp}/nb_compare_paintings.XXXXXX")
trap 'rm -rf "$work"' EXIT

paint() {  # PROGRAM SIDE NAME ARGS
  local out="$work/$2/$3"
  mkdir -p "$out"
  local status=0
  # shellcheck disable=SC2086  # the arguments of a run are words
  (cd "$out" && "$1" paint -q --seed "$seed" -j "$jobs" -o . --report report.json $4 \
    "${inputs[@]}") >/dev/null 2>"$out/stderr" || status=$?
  echo "$status" >"$out/exit"
  # The time each photo took differs from run to run.
  [ -f "$out/report.json" ] && sed -i 's/,"seconds":[0-9.e+-]*//' "$out/report.json"
  return 0
}

echo "painting ${#inputs[@]} photos x ${#runs[@]} runs with each program ..."
for run in "${runs[@]}"; do
  name=${run%%|*}
  args=${run#*|}
  paint "$cache/nubaros" base "$name" "$args"
  paint "$root/build/release/nubaros" new "$name" "$args ${NB_NEW_ARGS:-}"
done

differ=0
files=0
# A run the base program refuses as a usage error compares nothing.
for run in "${runs[@]}"; do
  name=${run%%|*}
  if [ "$(cat "$work/base/$name/exit")" = 2 ]; then
    echo "REFUSED by the base program: $name: $(head -1 "$work/base/$name/stderr")"
    differ=$((differ + 1))
  fi
done
while IFS= read -r -d '' f; do
  rel=${f#"$work/base/"}
  files=$((files + 1))
  if [ ! -e "$work/new/$rel" ]; then
    echo "MISSING in the current tree: $rel"
    differ=$((differ + 1))
  elif ! cmp -s "$f" "$work/new/$rel"; then
    echo "DIFFERS: $rel"
    differ=$((differ + 1))
  fi
done < <(find "$work/base" -type f -print0 | sort -z)
while IFS= read -r -d '' f; do
  rel=${f#"$work/new/"}
  if [ ! -e "$work/base/$rel" ]; then
    echo "EXTRA in the current tree: $rel"
    differ=$((differ + 1))
  fi
done < <(find "$work/new" -type f -print0 | sort -z)

paintings=$(find "$work/base" -type f \( -name '*.BMP' -o -name '*.png' \) | wc -l)
if [ "$differ" -eq 0 ]; then
  echo "identical: $files files ($paintings paintings) of ${#runs[@]} runs against ${base:0:7}"
  exit 0
fi
echo "$differ of $files files differ or are missing against ${base:0:7}"
exit 1
