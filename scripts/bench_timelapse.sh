#!/bin/sh
# Time-lapse cost, side by side with the tools a user would otherwise reach for on the same
# frames: the extra time of `nubaros paint --timelapse` over a plain run, against
# `ffmpeg ... -c:v libx264` and `img2webp -lossy -q 80` encoding those frames from PNG files.
# Needs Debian's ffmpeg and webp packages (used only here) and a built build/release/nubaros.
# Usage: scripts/bench_timelapse.sh [PHOTO]   (default: park_dogs.jpg of NB_PHOTOS)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
program=${NB_PROGRAM:-$root/build/release/nubaros}
photo=${1:-${NB_PHOTOS:-/work/shared/photos}/park_dogs.jpg}
for tool in ffmpeg img2webp; do
  command -v $tool >/dev/null || { echo "needs $tool (apt-get install ffmpeg webp)" >&2; exit 2; }
done
[ -f "$photo" ] || { echo "no photo: $photo" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Best of three wall-clock seconds of a command.
best() {
  b=""
  for _ in 1 2 3; do
    rm -rf "$work/out" && mkdir "$work/out"
    s=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc)" = 1 ]; then b=$t; fi
  done
  printf '%.2f' "$b"
}

paint() { "$program" paint --seed 7 -q -j 1 -o "$work/out" "$@" "$photo"; }
plain=$(best paint)
webp=$(best paint --timelapse webp)
mp4=$(best paint --timelapse mp4)
peak=$( { /usr/bin/time -f %M "$program" paint --seed 7 -q -j 1 -o "$work/out" --timelapse webp \
  "$photo" >/dev/null; } 2>&1 | tail -1)

# The same 150 frames as PNG files, taken from the recorded MP4.
"$program" paint --seed 7 -q -j 1 -o "$work" --timelapse mp4 "$photo"
mkdir "$work/f"
ffmpeg -loglevel error -i "$work"/*.mp4 -frames:v 150 "$work/f/f%03d.png"
ffmpeg_t=$(best ffmpeg -y -framerate 30 -i "$work/f/f%03d.png" -c:v libx264 -pix_fmt yuv420p \
  "$work/out/x.mp4")
img2webp_t=$(best sh -c "img2webp -lossy -q 80 $work/f/f*.png -o $work/out/x.webp")

echo "photo: $(basename "$photo"), 150 frames, best of 3 (s)"
echo "plain run:                          $plain"
echo "--timelapse webp:                   $webp (+$(echo "$webp - $plain" | bc))"
echo "--timelapse mp4:                    $mp4 (+$(echo "$mp4 - $plain" | bc))"
echo "ffmpeg libx264 on the PNG frames:   $ffmpeg_t"
echo "img2webp -lossy -q 80 on the frames: $img2webp_t"
echo "peak memory, --timelapse webp:      $((peak / 1024)) MB"
