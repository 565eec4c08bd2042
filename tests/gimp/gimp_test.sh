#!/usr/bin/env bash
# The GIMP plug-in in Debian's real GIMP 2.10: one GIMP in batch mode paints photos made here
# through plug-in-nubaros-paint from Script-Fu and exports the new layers, which must equal
# nubaros paint's full-size saves of the same photos cropped to them; it also checks the
# refusals, the last-values run and a selection.
#   tests/gimp/gimp_test.sh PLUG_IN NUBAROS
# Exit status 77: skipped (no GIMP here).
set -euo pipefail
plugin=$(realpath "${1:?usage: gimp_test.sh PLUG_IN NUBAROS}")
nubaros=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)

gimp=$(command -v gimp-console-2.10 || command -v gimp-console || true)
if [ -z "$gimp" ]; then
  echo "gimp test: SKIPPED: GIMP 2.10 is not installed (scripts/setup.sh installs it)"
  exit 77
fi

work=$(mktemp -d)
[ -n "${NB_KEEP:-}" ] && echo "gimp test: keeping $work"
trap '[ -n "${NB_KEEP:-}" ] || rm -rf "$work"' EXIT
failures=0
fail() {
  echo "gimp test: FAILED: $*" >&2
  failures=$((failures + 1))
}

# GIMP's own folder for this test alone, the plug-in's folder linked in as built (its catalogues
# beside it).
export GIMP2_DIRECTORY=$work/gimp
mkdir -p "$GIMP2_DIRECTORY/plug-ins"
ln -s "$(dirname "$plugin")" "$GIMP2_DIRECTORY/plug-ins/nubaros"
python3 "$here/pictures.py" make "$work"

seed=7
brushes=(fine)
if "$nubaros" paint --help | grep -q -- '--brush'; then
  brushes+=(pad)
else
  echo "gimp test: pad brush SKIPPED: nubaros paint has no --brush option yet"
fi

# Script-Fu: each batch command on its own, so that a refusal ends only its own.
load() {  # the image of a photo and its drawable, as let* bindings
  echo "(img (car (gimp-file-load RUN-NONINTERACTIVE \"$work/$1\" \"$1\")))
        (d (car (gimp-image-get-active-drawable img)))"
}
export_layer() {  # the active layer of img into a PNG
  echo "(file-png-save2 RUN-NONINTERACTIVE img (car (gimp-image-get-active-layer img))
          \"$work/out-$1\" \"$1\" 0 9 0 0 0 0 0 0 0)"
}
say() {  # a line the test reads back: TAG, then the layers of img
  echo "(gimp-message (string-append \"result $1 layers \"
          (number->string (car (gimp-image-get-layers img)))))"
}
paint() {  # run mode, then steps, settings, seed and brush as Script-Fu strings
  echo "(plug-in-nubaros-paint $1 img d $2)"
}
commands=()
for brush in "${brushes[@]}"; do
  commands+=("(let* ($(load photo.png)) $(paint RUN-NONINTERACTIVE "\"auto,full\" \"\" \"$seed\" \"$brush\"")
    $(say "photo-$brush") $(export_layer "photo-$brush.png"))")
done
# The last values are those of the last painting: the pad one when there is one.
commands+=(
  "(let* ($(load photo.png)) (plug-in-nubaros-paint RUN-WITH-LAST-VALS img d \"\" \"\" \"\" \"\")
    $(say last-values) $(export_layer "last-values.png"))"
  "(let* ($(load tall.png)) $(paint RUN-NONINTERACTIVE "\"\" \"\" \"$seed\" \"\"")
    $(say tall) $(export_layer tall.png))"
  "(let* ($(load alpha.png)) $(paint RUN-NONINTERACTIVE "\"auto,full\" \"\" \"$seed\" \"fine\"")
    $(say alpha) $(export_layer alpha.png))"
  "(let* ($(load photo.png))
    (gimp-image-select-rectangle img CHANNEL-OP-REPLACE 100 100 200 150)
    $(paint RUN-NONINTERACTIVE "\"line,surface,full\" \"contour=90\nsurface-type=random\" \"$seed\" \"\"")
    $(say selection)
    (gimp-message (string-append \"result mask \" (number->string
      (car (gimp-layer-get-mask (car (gimp-image-get-active-layer img))))))))"
)
# Refusals: the batch command fails with the message; the image keeps its one layer.
refusals=(
  "narrow|narrow.png||\"auto,full\" \"\" \"1\" \"\"|512 to 8192 pixels wide; this one is 300"
  "no-full|photo.png||\"auto,save\" \"\" \"1\" \"\"|must end with a full-size save"
  "grey|photo.png|(gimp-image-convert-grayscale img)|\"\" \"\" \"1\" \"\"|Convert the image to RGB"
  "bad-setting|photo.png||\"auto,full\" \"nonsense=1\" \"1\" \"\"|nonsense"
  "bad-seed|photo.png||\"auto,full\" \"\" \"12a\" \"\"|decimal digits: 12a"
)
for r in "${refusals[@]}"; do
  IFS='|' read -r tag picture before args _ <<<"$r"
  commands+=("(let* ($(load "$picture")) $before (gimp-item-set-name d \"$tag\")
    $(paint RUN-NONINTERACTIVE "$args"))")
done
# Then every image's layers, each image named by the name of its bottom layer.
commands+=("(for-each (lambda (img)
    (let* ((layers (gimp-image-get-layers img)))
      (gimp-message (string-append \"result refused \"
        (car (gimp-item-get-name (vector-ref (cadr layers) (- (car layers) 1))))
        \" layers \" (number->string (car layers))))))
  (vector->list (cadr (gimp-image-list))))")

args=()
for c in "${commands[@]}"; do args+=(-b "$c"); done
LANG=C.UTF-8 LANGUAGE=en timeout 600 "$gimp" -i -d -f "${args[@]}" -b '(gimp-quit 0)' \
  >"$work/gimp.log" 2>&1 || true
result() { sed -n "s/.*result $1 //p" "$work/gimp.log" | head -n 1; }

# The paintings: each the full-size save of nubaros paint with the same steps, seed and brush.
check_painting() {  # TAG PHOTO STEPS BRUSH: the layer exported as TAG.png
  local tag=$1 photo=$2 steps=$3 brush=$4
  [ "$(result "$tag")" = "layers 2" ] || fail "$tag: the image has '$(result "$tag")', not 2 layers"
  local options=(--seed "$seed" --width photo --shape photo --steps "$steps" --format png)
  [ "$brush" = pad ] && options+=(--brush pad)
  rm -rf "$work/ref"
  "$nubaros" paint -q "${options[@]}" -o "$work/ref" "$work/$photo" || fail "$tag: nubaros paint failed"
  local save=("$work"/ref/NB1*.png)
  if [ ! -f "$work/out-$tag.png" ] || [ ! -f "${save[0]}" ]; then
    fail "$tag: no layer exported or no save: $(ls "$work" "$work/ref" | tr '\n' ' ')"
    return
  fi
  why=$(python3 "$here/pictures.py" same "$work/out-$tag.png" "${save[0]}") ||
    fail "$tag: the layer is not nubaros paint's painting: $why"
}
for brush in "${brushes[@]}"; do check_painting "photo-$brush" photo.png auto,full "$brush"; done
check_painting last-values photo.png auto,full "${brushes[-1]}"
check_painting tall tall.png auto,full fine
check_painting alpha alpha.png auto,full fine
[ "$(result selection)" = "layers 2" ] || fail "selection: '$(result selection)', not 2 layers"
[ -n "$(result mask)" ] && [ "$(result mask)" != "-1" ] ||
  fail "selection: the new layer has no mask ($(result mask))"

for r in "${refusals[@]}"; do
  IFS='|' read -r tag _ _ _ message <<<"$r"
  grep -q "plug-in-nubaros-paint.*$message" "$work/gimp.log" ||
    fail "$tag: no refusal saying '$message'"
  [ "$(result "refused $tag")" = "layers 1" ] ||
    fail "$tag: the refused image has '$(result "refused $tag")', not its one layer"
done

if [ "$failures" -gt 0 ]; then
  sed 's/^/gimp: /' "$work/gimp.log" >&2
  echo "gimp test: $failures failures" >&2
  exit 1
fi
echo "gimp test: passed (${brushes[*]}, 1:3, alpha, selection, last values, ${#refusals[@]} refusals)"
