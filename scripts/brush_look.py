#!/usr/bin/env python3
"""How a print's look compares with the pad's: each painting brought down to the pad's 516
columns (area average), then its mean brightness, its share of dark pixels (luminance under 80)
and its brush texture (mean absolute Laplacian of the luminance). A print is WIDTH + 4 columns
wide, so 516 columns are not a whole fraction of it and the averaging blurs the texture; the last
column measures the texture aligned instead: the painted 512 x k columns brought down by k to
the pad's painted 512.

Usage: scripts/brush_look.py NUBAROS WIDTH SEED PHOTO...
Paints each photo three times with the same seed (the pad, WIDTH with --brush pad, WIDTH with
the fine brush; the first random draws of each run alike) and prints a Markdown table row each.
"""
import os
import struct
import subprocess
import sys
import tempfile

PAD_COLUMNS = 516


def read_bmp(path):
    with open(path, "rb") as f:
        data = f.read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    assert bits == 24, path
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(abs(height)):
        row = y if height < 0 else abs(height) - 1 - y
        start = offset + row * stride
        line = data[start:start + width * 3]
        # Luminance of each pixel (BGR order).
        rows.append([0.114 * line[i] + 0.587 * line[i + 1] + 0.299 * line[i + 2]
                     for i in range(0, width * 3, 3)])
    return rows


def weights(size, out):
    """For each output cell, the input cells it covers and how much of each."""
    scale = size / out
    table = []
    for o in range(out):
        lo, hi = o * scale, (o + 1) * scale
        cells = []
        i = int(lo)
        while i < hi and i < size:
            cover = min(hi, i + 1) - max(lo, i)
            if cover > 0:
                cells.append((i, cover / scale))
            i += 1
        table.append(cells)
    return table


def area_average(rows, columns):
    width, height = len(rows[0]), len(rows)
    out_rows = round(height * columns / width)
    across, down = weights(width, columns), weights(height, out_rows)
    narrow = [[sum(row[i] * w for i, w in cells) for cells in across] for row in rows]
    return [[sum(narrow[j][x] * w for j, w in cells) for x in range(columns)] for cells in down]


def look(rows):
    h, w = len(rows), len(rows[0])
    pixels = [v for row in rows for v in row]
    mean = sum(pixels) / len(pixels)
    dark = sum(1 for v in pixels if v < 80) / len(pixels)
    lap = 0.0
    for y in range(1, h - 1):
        up, row, down = rows[y - 1], rows[y], rows[y + 1]
        for x in range(1, w - 1):
            lap += abs(4 * row[x] - row[x - 1] - row[x + 1] - up[x] - down[x])
    return mean, dark, lap / ((h - 2) * (w - 2))


def paint(program, args, photo, folder):
    subprocess.run([program, "paint", "-q", "-o", folder] + args + [photo], check=True)
    (name,) = os.listdir(folder)
    return os.path.join(folder, name)


def main():
    program, width, seed, photos = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    runs = [("pad", ["--steps", "line,surface,save"]),
            (width + " pad brush", ["--steps", "line,full", "--width", width, "--brush", "pad"]),
            (width + " fine", ["--steps", "line,full", "--width", width])]
    print("| photo | painting | mean | dark share | texture | texture aligned |")
    print("| --- | --- | --- | --- | --- | --- |")
    for photo in photos:
        for name, args in runs:
            with tempfile.TemporaryDirectory() as folder:
                saved = paint(program, ["--seed", seed] + args, photo, folder)
                rows = read_bmp(saved)
            mean, dark, texture = look(area_average(rows, PAD_COLUMNS))
            k = (len(rows[0]) - 4) // 512
            kept = rows[:len(rows) // k * k]
            aligned = look(area_average([row[:512 * k] for row in kept], 512))[2]
            print(f"| {os.path.basename(photo)} | {name} | {mean:.0f} | {dark:.2f} | "
                  f"{texture:.0f} | {aligned:.0f} |", flush=True)


if __name__ == "__main__":
    main()
