#!/usr/bin/env bash
# The GIMP plug-in's dialog in Debian's real GIMP 2.10 under Xvfb, as a PNG:
#   scripts/screenshot_gimp.sh OUT.png [BUILD_DIR] [STEPS]
# GIMP starts with a folder of its own holding the built plug-in, paints a generated photo once
# with STEPS (default line,surface,full; the dialog opens with the last values) and opens the
# dialog on it; the dialog's window is taken. LANGUAGE=ja takes the Japanese one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath "${1:?usage: screenshot_gimp.sh OUT.png [BUILD_DIR] [STEPS]}")
build=$(realpath "${2:-$root/build/release}")
steps=${3:-line,surface,full}
plugin_dir=$(dirname "$(find "$build/gimp" -type f -name nubaros -perm -u+x | head -n 1)")
[ -x "$plugin_dir/nubaros" ] || { echo "screenshot_gimp: no plug-in built in $build/gimp" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export GIMP2_DIRECTORY=$work/gimp
mkdir -p "$GIMP2_DIRECTORY/plug-ins"
ln -s "$plugin_dir" "$GIMP2_DIRECTORY/plug-ins/nubaros"
python3 "$root/tests/gimp/pictures.py" make "$work"

cat >"$work/shot.sh" <<EOF
#!/usr/bin/env bash
gimp-2.10 -d -f -b "(let* ((img (car (gimp-file-load RUN-NONINTERACTIVE \"$work/photo.png\" \"photo.png\")))
    (d (car (gimp-image-get-active-drawable img))))
  (plug-in-nubaros-paint RUN-NONINTERACTIVE img d \"$steps\" \"contour=90\" \"7\" \"fine\")
  (gimp-image-delete img))" \
  -b "(let* ((img (car (gimp-file-load RUN-NONINTERACTIVE \"$work/photo.png\" \"photo.png\")))
    (d (car (gimp-image-get-active-drawable img))))
  (gimp-display-new img)
  (plug-in-nubaros-paint RUN-INTERACTIVE img d \"\" \"\" \"\" \"\"))" >"$work/gimp.log" 2>&1 &
gimp=\$!
for _ in \$(seq 120); do
  window=\$(xdotool search --onlyvisible --name '^nubaros' 2>/dev/null | head -n 1 || true)
  [ -n "\$window" ] && break
  sleep 0.5
done
if [ -z "\$window" ]; then
  echo "screenshot_gimp: the dialog did not open" >&2
  cat "$work/gimp.log" >&2
  kill \$gimp
  exit 1
fi
# The pointer away from the dialog, so that no tooltip shows.
xdotool mousemove 1279 1023
sleep 1
import -window "\$window" "$out"
kill \$gimp
EOF
chmod +x "$work/shot.sh"
xvfb-run -a -s "-screen 0 1280x1024x24" "$work/shot.sh"
echo "$out"
