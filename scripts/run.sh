#!/usr/bin/env bash
# Installs what is missing, builds a Release build and starts the window.
# Arguments are passed to the program (a photo to open, or `paint ...` for the batch mode).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/release" -j"$(nproc)" --target nubaros >/dev/null
if [ "${1:-}" != "paint" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] \
   && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "nubaros: no display to open the window on (set DISPLAY, run under xvfb-run, or use 'paint' for the headless mode)" >&2
  exit 1
fi
exec "$root/build/release/nubaros" "$@"
