#!/usr/bin/env bash
# Screenshots of the window on a private virtual display.
#
#   scripts/screenshot.sh OUT.png [PROGRAM] [PHOTO] [WAIT_SECONDS]
#       one shot of the window, PHOTO (when given) chosen at start
#   scripts/screenshot.sh --docs [PROGRAM]
#       the README's shots into docs/: at start, after 線描 and 面描, after 1024x768 保存
#       in the fit view, a square photo painted at its own shape with the pad scrolled down,
#       at scale 2 on a 1024 x 768 screen, the save row's menu, the control area's menu and the
#       help page (F1). The photos are generated; the window's remembered settings go to a
#       temporary folder.
#   scripts/screenshot.sh --top PHOTO [PROGRAM]
#       the README's top picture, docs/nubaros-top.png: PHOTO, the pad after 線描 and 面描 (as
#       「512x384 保存」 saves it) and the print (「1024x768 保存」) of the same window, side by
#       side. The window paints a copy of PHOTO in a temporary folder and saves there.
#
# Environment: NB_SCREEN (WIDTHxHEIGHT, default 1280x800), NB_SCALE (Qt's scale factor),
# NB_ACTIONS (clicks after the start, in window pixels: "click X Y; dclick X Y; rclick X Y;
# key NAME; wait S"),
# NB_SHOT (window: the window alone, the default; screen: the whole screen).
set -euo pipefail

need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing (scripts/setup.sh)" >&2; exit 1; }
  done
}

shot() {
  local out=$1 program=$2 photo=${3:-} wait_s=${4:-3}
  need Xvfb import xdotool
  [ -x "$program" ] || { echo "screenshot: no program at $program" >&2; exit 1; }

  # The first display number without a lock file.
  local display=99
  while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
    display=$((display + 1))
  done
  Xvfb ":$display" -screen 0 "${NB_SCREEN:-1280x800}x24" -nolisten tcp >/dev/null 2>&1 &
  local xvfb_pid=$! app_pid=
  # shellcheck disable=SC2064
  trap "kill \$app_pid $xvfb_pid 2>/dev/null || true; wait 2>/dev/null || true" RETURN
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${display}" ] && break
    sleep 0.1
  done

  # The --docs shots start from no remembered settings (their own XDG_CONFIG_HOME).
  [ -n "${forget_settings:-}" ] && rm -rf "$XDG_CONFIG_HOME"
  local args=()
  [ -n "$photo" ] && args+=("$photo")
  env DISPLAY=":$display" QT_QPA_PLATFORM=xcb ${NB_SCALE:+QT_SCALE_FACTOR=$NB_SCALE} \
    "$program" "${args[@]}" &
  app_pid=$!
  sleep "$wait_s"
  kill -0 "$app_pid" 2>/dev/null || { echo "screenshot: the program ended early" >&2; exit 1; }

  local window
  window=$(DISPLAY=":$display" xdotool search --onlyvisible --name 'ザルビント$' | head -n 1)
  [ -n "$window" ] || { echo "screenshot: no window" >&2; exit 1; }
  local action
  IFS=';' read -ra actions <<<"${NB_ACTIONS:-}"
  for action in "${actions[@]}"; do
    read -ra a <<<"$action"
    case "${a[0]:-}" in
      click) DISPLAY=":$display" xdotool mousemove --window "$window" "${a[1]}" "${a[2]}" click 1 ;;
      dclick) DISPLAY=":$display" xdotool mousemove --window "$window" "${a[1]}" "${a[2]}" click --repeat 2 --delay 80 1 ;;
      rclick) DISPLAY=":$display" xdotool mousemove --window "$window" "${a[1]}" "${a[2]}" click 3 ;;
      key) DISPLAY=":$display" xdotool key --window "$window" "${a[1]}" ;;
      wait) sleep "${a[1]}" ;;
      '') ;;
      *) echo "screenshot: unknown action ${a[0]}" >&2; exit 1 ;;
    esac
  done
  sleep 0.5
  if [ "${NB_SHOT:-window}" = screen ]; then
    DISPLAY=":$display" import -window root "$out"
  else
    DISPLAY=":$display" import -window "$window" "$out"
  fi
  echo "$out"
}

if [ "${1:-}" = --docs ]; then
  program=$(realpath "${2:-build/release/nubaros}")
  docs=$(realpath docs)
  work=$(mktemp -d) config=$(mktemp -d)
  trap 'rm -rf "$work" "$config"' EXIT
  need convert
  # A generated landscape: sky, sea, a sun and a hill, so that the lines have shapes to find.
  convert -size 640x480 gradient:'#6fa8dc-#fce5cd' \
    -fill '#1c4587' -draw 'rectangle 0,300 640,480' \
    -fill '#f1c232' -draw 'circle 470,140 470,190' \
    -fill '#38761d' -draw 'ellipse 180,420 260,170 180,360' \
    -fill '#783f04' -draw 'rectangle 330,250 345,330' "$work/landscape.jpg"
  # A square one, painted at its own shape and scrolled down the pad.
  convert -size 600x600 gradient:'#fce5cd-#6fa8dc' \
    -fill '#f1c232' -stroke '#783f04' -strokewidth 6 -draw 'circle 300,300 300,90' \
    -fill '#38761d' -stroke none -draw 'rectangle 0,480 600,600' "$work/square.jpg"
  cd "$work"  # the saves go here
  # Remembered settings outside the listed folder, forgotten before each shot: a box ticked in
  # one shot (写真の形で描く) would stay ticked in the next.
  export XDG_CONFIG_HOME=$config/nubaros-shots
  forget_settings=1
  # Panel pixels: 線描 (40, 308), 面描 (40, 532), 1024x768 保存 (952, 44), the pad (700, 350).
  NB_ACTIONS='' shot "$docs/window-start.png" "$program" "" 3
  NB_ACTIONS='click 40 308; wait 4; click 40 532; wait 12' \
    shot "$docs/window.png" "$program" "$work/landscape.jpg" 3
  NB_ACTIONS='click 40 308; wait 4; click 40 532; wait 12; click 952 44; wait 45; dclick 700 350' \
    shot "$docs/window-full-fit.png" "$program" "$work/landscape.jpg" 3
  # 写真の形で描く (905, 99), then five clicks on VScroll2's trough (1004, 450) page the pad
  # to its bottom.
  NB_ACTIONS='click 905 99; wait 3; click 40 308; wait 8; click 40 532; wait 40; click 1004 450; wait 1; click 1004 450; wait 1; click 1004 450; wait 1; click 1004 450; wait 1; click 1004 450; wait 1' \
    shot "$docs/window-photo-shape.png" "$program" "$work/square.jpg" 6
  NB_SCREEN=1024x768 NB_SCALE=2 NB_SHOT=screen NB_ACTIONS='' \
    shot "$docs/window-scale2.png" "$program" "$work/landscape.jpg" 4
  # The save row (850, 126) and the control area under 線描 (200, 420), whose menu names the
  # step an undo takes back once 線描 and 面描 have run.
  NB_SHOT=screen NB_ACTIONS='rclick 850 126; wait 1' \
    shot "$docs/window-save-menu.png" "$program" "$work/landscape.jpg" 3
  NB_SHOT=screen NB_ACTIONS='click 40 308; wait 4; click 40 532; wait 12; rclick 200 420; wait 1' \
    shot "$docs/window-settings-menu.png" "$program" "$work/landscape.jpg" 3
  NB_SHOT=screen NB_ACTIONS='click 700 500; key F1; wait 1' \
    shot "$docs/window-help.png" "$program" "" 3
  exit 0
fi

if [ "${1:-}" = --top ]; then
  photo=$(realpath "${2:?usage: screenshot.sh --top PHOTO [PROGRAM]}")
  program=$(realpath "${3:-build/release/nubaros}")
  top=$(realpath docs)/nubaros-top.png
  work=$(mktemp -d) config=$(mktemp -d)
  trap 'rm -rf "$work" "$config"' EXIT
  need convert montage fc-match
  name=$(basename "$photo")
  head=${name%%.*}
  cp "$photo" "$work/$name"
  cd "$work"  # the saves go here
  export XDG_CONFIG_HOME=$config
  # 線描 (40, 308), 面描 (40, 532), 512x384 保存 (832, 44), 1024x768 保存 (952, 44).
  NB_ACTIONS='click 40 308; wait 4; click 40 532; wait 12; click 832 44; wait 2; click 952 44; wait 45' \
    shot "$work/window.png" "$program" "$work/$name" 3 >/dev/null
  # One counter for both saves: NB5NAME 1.BMP, then NB1NAME 2.BMP.
  pad="$work/NB5$head 1.BMP" print="$work/NB1$head 2.BMP"
  [ -f "$pad" ] && [ -f "$print" ] || { echo "screenshot: the window saved no painting" >&2; exit 1; }
  font=$(fc-match -f '%{file}' 'IPAPGothic')
  # Three panels of 400 x 300 (the photo squeezed into 4:3, as the window paints it), captioned.
  montage -font "$font" -pointsize 15 -background white -geometry '400x300!+6+4' -tile 3x1 \
    -label '写真（the photo）' "$work/$name" \
    -label 'スケッチパッド（the pad, 512x384）' "$pad" \
    -label '1024x768 保存（the print）' "$print" \
    -depth 8 "$work/top.png"
  # 256 colours, dithered: a quarter of the bytes, and the strokes still show.
  convert "$work/top.png" -dither FloydSteinberg -colors 256 "PNG8:$top"
  echo "$top"
  exit 0
fi

out=${1:?usage: screenshot.sh OUT.png [PROGRAM] [PHOTO] [WAIT_SECONDS] | --docs [PROGRAM] | --top PHOTO [PROGRAM]}
shot "$out" "${2:-build/release/nubaros}" "${3:-}" "${4:-3}"
