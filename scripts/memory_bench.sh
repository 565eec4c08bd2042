#!/usr/bin/env bash
# Peak memory and time of `nubaros paint` on hostile files: four 9 KB JPEGs that each declare
# 16384 x 16384 pixels and a quarter turn (painted with -j 4 --memory 2G), a sparse 3 GB file
# that is no picture, and photos four times as tall as wide painted at their own shape with a
# time-lapse (whose frames are as tall). Builds the release program first; prints one line per
# case with the peak resident set size (/usr/bin/time -v) and the elapsed time.
#   scripts/memory_bench.sh [PROGRAM]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:+$(realpath "$1")}
if [ -z "$program" ]; then
  cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build/release" -j"$(nproc)" --target nubaros >/dev/null
  program=$root/build/release/nubaros
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A grey baseline JPEG declaring 16384 x 16384 with EXIF orientation 6, its coded data a few KB
# of empty blocks: libjpeg decodes the whole picture from it.
python3 - "$work" <<'PY'
import struct, sys
def segment(marker, payload):
    return b"\xff" + bytes([marker]) + struct.pack(">H", len(payload) + 2) + payload
exif = b"Exif\0\0MM\0\x2a\0\0\0\x08\0\x01" + b"\x01\x12\0\x03\0\0\0\x01\0\x06\0\0" + b"\0\0\0\0"
dqt = b"\x00" + bytes([1] * 64)
sof = b"\x08" + struct.pack(">HH", 16384, 16384) + b"\x01\x01\x11\x00"
# The usual luminance tables: DC difference 0 is "00", end of block "1010".
dc = b"\x00" + bytes([0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]) + bytes(range(12))
ac_counts = [0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d]
ac_values = bytes.fromhex(
    "01020300041105122131410613516107227114328191a1082342b1c11552d1f02433627282090a161718191a"
    "25262728292a3435363738393a434445464748494a535455565758595a636465666768696a737475767778797a"
    "838485868788898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2"
    "d3d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1f2f3f4f5f6f7f8f9fa")
ac = b"\x10" + bytes(ac_counts) + ac_values
sos = b"\x01\x01\x00\x00\x3f\x00"
bits = "001010" * 12000  # 12,000 empty blocks
data = int(bits, 2).to_bytes(len(bits) // 8, "big")
jpeg = (b"\xff\xd8" + segment(0xE1, exif) + segment(0xDB, dqt) + segment(0xC0, sof)
        + segment(0xC4, dc) + segment(0xC4, ac) + segment(0xDA, sos) + data + b"\xff\xd9")
for i in range(1, 5):
    open(f"{sys.argv[1]}/bomb{i}.jpg", "wb").write(jpeg)
PY
truncate -s 3G "$work/big.jpg"

# 300 x 1200 BMPs with edges and colours to paint.
python3 - "$work" <<'PY'
import struct, sys
w, h = 300, 1200
row = (w * 3 + 3) // 4 * 4
pixels = bytearray()
for y in range(h):
    line = bytearray()
    for x in range(w):
        line += bytes(((x * 7 + y) % 256, (x * y // 40) % 256, 200 if (x // 25 + y // 25) % 2 else 40))
    pixels += line + bytes(row - len(line))
head = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
for i in (1, 2):
    open(f"{sys.argv[1]}/tall{i}.bmp", "wb").write(head + info + pixels)
PY

measure() {  # name, command...
  local name=$1
  shift
  /usr/bin/time -v "$@" 2>"$work/time.txt" >/dev/null || true
  local rss elapsed
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
  elapsed=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time.txt")
  printf '%-44s peak RSS %6d MB   elapsed %s\n' "$name" $((rss / 1024)) "$elapsed"
}

echo "bomb size: $(stat -c %s "$work/bomb1.jpg") bytes"
cd "$work"
measure "one bomb" "$program" paint -q --seed 1 -o out bomb1.jpg
measure "four bombs, -j 4 --memory 2G" "$program" paint -q --seed 1 -j 4 --memory 2G -o out \
  bomb1.jpg bomb2.jpg bomb3.jpg bomb4.jpg
measure "four bombs, -j 4 --memory 8G" "$program" paint -q --seed 1 -j 4 --memory 8G -o out \
  bomb1.jpg bomb2.jpg bomb3.jpg bomb4.jpg
measure "3 GB sparse non-picture" "$program" paint -q --seed 1 -o out big.jpg
tall=(paint -q --seed 1 --shape photo --full-size --timelapse webp -o out)
measure "two 1:4 time-lapses at 2048, -j 2 --memory 2100M" "$program" "${tall[@]}" \
  --width 2048 -j 2 --memory 2100M tall1.bmp tall2.bmp
measure "one 1:4 time-lapse at 4091" "$program" "${tall[@]}" --width 4091 tall1.bmp
