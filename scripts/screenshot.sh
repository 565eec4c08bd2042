#!/usr/bin/env bash
# Takes a screenshot of the window on a private virtual display.
#   scripts/screenshot.sh OUT.png [PROGRAM] [PHOTO] [WAIT_SECONDS]
# PROGRAM defaults to build/release/nubaros; PHOTO, when given, is chosen at start.
set -euo pipefail

out=${1:?usage: screenshot.sh OUT.png [PROGRAM] [PHOTO] [WAIT_SECONDS]}
program=${2:-build/release/nubaros}
photo=${3:-}
wait_s=${4:-3}

for tool in Xvfb import; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing (scripts/setup.sh)" >&2; exit 1; }
done
[ -x "$program" ] || { echo "screenshot: no program at $program" >&2; exit 1; }

# The first display number without a lock file.
display=99
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
  display=$((display + 1))
done

Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT

for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X${display}" ] && break
  sleep 0.1
done

args=()
[ -n "$photo" ] && args+=("$photo")
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$program" "${args[@]}" &
app_pid=$!
sleep "$wait_s"
kill -0 "$app_pid" 2>/dev/null || { echo "screenshot: the program ended early" >&2; exit 1; }

DISPLAY=":$display" import -window root "$out"
echo "$out"
