#!/usr/bin/python3
"""How a print's look compares with the pad's: each painting brought down to the pad's 516
columns (area average), then its mean brightness, its share of dark pixels (luminance under 80)
and its brush texture (mean absolute Laplacian of the luminance). A print is WIDTH + 4 columns
wide, so 516 columns are not a whole fraction of it and the averaging blurs the texture. Two
columns measure how much: "texture aligned", the painted 512 x k columns brought down by k to the
pad's painted 512; and, on the pad brush's row, "pad enlarged, at 516", the pad itself with each
pixel made its k x k block, cropped to the print's size and brought down as the print is.

Usage: scripts/brush_look.py NUBAROS WIDTH SEED PHOTO...
Paints each photo three times with the same seed (the pad, WIDTH with --brush pad, WIDTH with
the fine brush; the first random draws of each run alike) and prints a Markdown table row each.
Needs numpy and PIL (Debian's python3-numpy and python3-pil, which scripts/setup.sh installs).
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

PAD_COLUMNS = 516


def luminance(path):
    rgb = np.asarray(Image.open(path).convert("RGB"), dtype=np.float64)
    return 0.299 * rgb[..., 0] + 0.587 * rgb[..., 1] + 0.114 * rgb[..., 2]


def weights(size, out):
    """An out x size matrix: how much of each input cell each output cell covers."""
    table = np.zeros((out, size))
    scale = size / out
    for o in range(out):
        lo, hi = o * scale, (o + 1) * scale
        i = int(lo)
        while i < hi and i < size:
            cover = min(hi, i + 1) - max(lo, i)
            if cover > 0:
                table[o, i] = cover / scale
            i += 1
    return table


def area_average(lum, columns):
    height, width = lum.shape
    rows = round(height * columns / width)
    return weights(height, rows) @ lum @ weights(width, columns).T


def look(lum):
    laplacian = (4 * lum[1:-1, 1:-1] - lum[1:-1, :-2] - lum[1:-1, 2:] - lum[:-2, 1:-1]
                 - lum[2:, 1:-1])
    return lum.mean(), (lum < 80).mean(), np.abs(laplacian).mean()


def aligned_texture(lum, k):
    height = lum.shape[0] // k * k
    blocks = lum[:height, :512 * k].reshape(height // k, k, 512, k).mean(axis=(1, 3))
    return look(blocks)[2]


def paint(program, args, photo, folder):
    subprocess.run([program, "paint", "-q", "-o", folder] + args + [photo], check=True)
    (name,) = os.listdir(folder)
    return luminance(os.path.join(folder, name))


def main():
    program, width, seed, photos = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    k = int(width) // 512
    runs = [("pad", ["--steps", "line,surface,save"]),
            (width + " pad brush", ["--steps", "line,full", "--width", width, "--brush", "pad"]),
            (width + " fine", ["--steps", "line,full", "--width", width])]
    print("| photo | painting | mean | dark share | texture | texture aligned "
          "| pad enlarged, at 516 |")
    print("| --- | --- | --- | --- | --- | --- | --- |")
    for photo in photos:
        pad = None
        for name, args in runs:
            with tempfile.TemporaryDirectory() as folder:
                lum = paint(program, ["--seed", seed] + args, photo, folder)
            mean, dark, texture = look(area_average(lum, PAD_COLUMNS))
            aligned, enlarged = aligned_texture(lum, 1 if pad is None else k), ""
            if pad is None:
                pad = lum
            elif "pad brush" in name:
                blocks = np.kron(pad, np.ones((k, k)))[:lum.shape[0], :lum.shape[1]]
                enlarged = f"{look(area_average(blocks, PAD_COLUMNS))[2]:.0f}"
            print(f"| {os.path.basename(photo)} | {name} | {mean:.0f} | {dark:.2f} | "
                  f"{texture:.0f} | {aligned:.0f} | {enlarged} |", flush=True)


if __name__ == "__main__":
    main()
