#!/usr/bin/env bash
# Undo and Cancel of the GIMP plug-in as a user meets them: Debian's GIMP 2.10 with its windows
# under Xvfb, driven through its Script-Fu server and, where only the window can do it, by keys
# and clicks from xdotool (GIMP's procedures can neither undo nor cancel a progress).
#   - One Ctrl+Z in the image window takes the whole painting away (layer, offsets, mask) and
#     leaves what came before (the selection); Ctrl+Y brings it back.
#   - The plug-in run from the window, its dialog's Paint, then the status bar's Cancel while it
#     paints: the plug-in ends and the image keeps its one layer.
#   tests/gimp/gimp_ui_test.sh PLUG_IN
# Exit status 77: skipped (no GIMP, Xvfb or xdotool here).
set -euo pipefail
plugin=$(realpath "${1:?usage: gimp_ui_test.sh PLUG_IN}")
here=$(cd "$(dirname "$0")" && pwd)

for tool in gimp-2.10 Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "gimp window test: SKIPPED: $tool is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
[ -n "${NB_KEEP:-}" ] && echo "gimp window test: keeping $work"
xvfb= gimp=
cleanup() {
  if [ -n "$gimp" ] && kill -0 "$gimp" 2>/dev/null; then
    # The server blocks Script-Fu; GIMP ends its plug-ins when it quits.
    timeout 10 python3 "$here/scriptfu.py" run "$port" '(gimp-quit 1)' >/dev/null 2>&1 || true
    timeout 10 tail --pid="$gimp" -f /dev/null || kill "$gimp" 2>/dev/null || true
  fi
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  [ -n "${NB_KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "gimp window test: FAILED: $*" >&2
  failures=$((failures + 1))
}

export GIMP2_DIRECTORY=$work/gimp
mkdir -p "$GIMP2_DIRECTORY/plug-ins"
ln -s "$(dirname "$plugin")" "$GIMP2_DIRECTORY/plug-ins/nubaros"
# No docks, so that the window's status bar, and the progress's Cancel, end at its right edge.
echo '(hide-docks yes)' >"$GIMP2_DIRECTORY/sessionrc"
python3 "$here/pictures.py" make "$work"

# A display of its own, numbered by Xvfb, so that tests running at once do not meet.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "gimp window test: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(cat "$work/display")
unset XAUTHORITY

port=$(python3 "$here/scriptfu.py" port)
LANG=C.UTF-8 LANGUAGE=en gimp-2.10 -d -f --no-splash \
  -b "(plug-in-script-fu-server RUN-NONINTERACTIVE \"127.0.0.1\" $port \"$work/server.log\")" \
  >"$work/gimp.log" 2>&1 &
gimp=$!
sf() { python3 "$here/scriptfu.py" run "$port" "$1"; }
layers() { sf "(number->string (car (gimp-image-get-layers $1)))"; }
# The visible window whose title matches, waiting up to 30 s for it.
window() {
  local id
  for _ in $(seq 150); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.2
  done
  return 1
}
# Waits up to 10 s for the layers of image $1 to be $2.
layers_become() {
  for _ in $(seq 50); do
    [ "$(layers "$1")" = "$2" ] && return
    sleep 0.2
  done
  return 1
}
# The window whose title names image $1, placed wholly on the screen (there is no window manager
# to place it).
image_window() {
  local id
  id=$(window "^\\*?\\[?photo\\]? ?.*-$1\\.[0-9]+ ") || return 1
  xdotool windowmove --sync "$id" 0 0 windowsize --sync "$id" 1024 768
  # GIMP ignores keys sent before its window has settled.
  sleep 0.5
  echo "$id"
}

# Undo: a selection first, so that an undo group missing would leave the layer after one undo.
undo() {
  local img w
  img=$(sf "(let* ((img (car (gimp-file-load RUN-NONINTERACTIVE \"$work/photo.png\" \"photo.png\")))
            (d (car (gimp-image-get-active-drawable img))))
      (gimp-image-select-rectangle img CHANNEL-OP-REPLACE 100 100 200 150)
      (gimp-display-new img)
      (plug-in-nubaros-paint RUN-NONINTERACTIVE img d \"auto,full\" \"\" \"7\" \"fine\")
      (number->string img))") || { fail "undo: GIMP's Script-Fu server failed"; return; }
  [ "$(layers "$img")" = 2 ] || fail "undo: the painting left $(layers "$img") layers, not 2"
  w=$(image_window "$img") || { fail "undo: no window shows the image"; return; }
  xdotool key --window "$w" ctrl+z
  layers_become "$img" 1 || { fail "undo: one Ctrl+Z left $(layers "$img") layers"; return; }
  [ "$(sf "(number->string (car (gimp-selection-is-empty $img)))")" = 0 ] ||
    fail "undo: one Ctrl+Z took the selection too, which came before the painting"
  xdotool key --window "$w" ctrl+y
  layers_become "$img" 2 || fail "undo: Ctrl+Y left $(layers "$img") layers"
  [ "$(sf "(number->string (car (gimp-layer-get-mask (car (gimp-image-get-active-layer $img)))))")" != -1 ] ||
    fail "undo: Ctrl+Y brought the layer back without its mask"
}
undo

# Cancel: large enough that the painting takes seconds, started from the window as a user does:
# GIMP's action search (/), the plug-in's menu entry, the dialog's Paint.
cancel() {
  local img w search dialog plug_in
  img=$(sf "(let* ((img (car (gimp-file-load RUN-NONINTERACTIVE \"$work/photo.png\" \"photo.png\"))))
      (gimp-image-scale img 4096 3072)
      (gimp-display-new img)
      (number->string img))")
  w=$(image_window "$img") || { fail "cancel: no window shows the image"; return; }
  xdotool key --window "$w" slash
  search=$(window '^Search Actions$') || { fail "cancel: GIMP's action search did not open"; return; }
  xdotool type --window "$search" nubaros
  sleep 0.5
  # Keys that close their window fail to send their release, which is no fault.
  xdotool key --window "$search" Return 2>/dev/null || true
  dialog=$(window '^nubaros Painting$') || { fail "cancel: the plug-in's dialog did not open"; return; }
  xdotool key --window "$dialog" alt+p 2>/dev/null || true
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name '^nubaros Painting$' >/dev/null 2>&1 || break
    sleep 0.2
  done
  # Time to read the layer and start the progress, whose Cancel shows only then.
  sleep 2
  plug_in=$(pgrep -P "$gimp" -f 'plug-ins/nubaros/nubaros' || true)
  [ -n "$plug_in" ] || { fail "cancel: the plug-in is not painting"; return; }
  # Cancel is the status bar's last button, at the window's bottom right.
  eval "$(xdotool getwindowgeometry --shell "$w")"
  xdotool mousemove --sync $((X + WIDTH - 60)) $((Y + HEIGHT - 14)) click 1
  for _ in $(seq 50); do
    kill -0 "$plug_in" 2>/dev/null || break
    sleep 0.2
  done
  ! kill -0 "$plug_in" 2>/dev/null || fail "cancel: the plug-in still paints after Cancel"
  [ "$(layers "$img")" = 1 ] || fail "cancel: the image has $(layers "$img") layers after Cancel"
}
cancel

if [ "$failures" -gt 0 ]; then
  if [ -n "${NB_KEEP:-}" ] && command -v import >/dev/null; then
    import -window root "$work/screen.png" && echo "gimp window test: the screen in $work/screen.png"
  fi
  grep -v 'theme engine' "$work/gimp.log" | grep . | sed 's/^/gimp: /' >&2
  echo "gimp window test: $failures failures" >&2
  exit 1
fi
echo "gimp window test: passed (one undo step, Cancel through the progress)"
