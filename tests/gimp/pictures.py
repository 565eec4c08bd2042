"""PNG pictures for the GIMP test: made here, read back, and compared with nubaros paint's save.

  pictures.py make FOLDER                 writes the test's photos into FOLDER
  pictures.py same LAYER.png SAVE.png     the layer equals the full-size save cropped to it
"""
import struct
import sys
import zlib


def write_png(path, width, height, channels, pixel):
    """pixel(x, y) gives a tuple of `channels` bytes; 8-bit RGB or RGBA, no colour profile."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    colour = 6 if channels == 4 else 2
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(rows), 6)))
        f.write(chunk(b"IEND", b""))


def read_png(path):
    """(width, height, channels, rows) of an 8-bit, non-interlaced RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path + ": not a PNG"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, path + ": not 8-bit RGB(A)"
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def photo(x, y):
    """A photo-like picture: soft gradients, a dark disc, stripes and a little noise, so that the
    automatic mode finds contours and surfaces."""
    noise = (x * 7919 + y * 104729 + x * y * 31) % 23
    r = 60 + x * 150 // 640 + noise
    g = 90 + y * 120 // 480 + noise
    b = 170 - (x + y) * 80 // 1120 + noise
    if (x - 300) ** 2 + (y - 220) ** 2 < 110 ** 2:
        r, g, b = r // 3, g // 3 + 20, b // 2
    if 450 < x < 560 and (y // 12) % 2 == 0:
        r, g, b = 230, 220, 90
    return bytes((min(r, 255), min(g, 255), min(b, 255)))


def make(folder):
    write_png(folder + "/photo.png", 640, 480, 3, photo)
    # 1:3: painted rows end three rows before the bottom, which repeat the last painted one.
    write_png(folder + "/tall.png", 512, 1536, 3, lambda x, y: photo(x, y % 480))
    # Straight alpha, laid on white paper by both.
    write_png(folder + "/alpha.png", 512, 400, 4,
              lambda x, y: photo(x, y) + bytes((255 if x < 256 else (x + y) % 256,)))
    write_png(folder + "/narrow.png", 300, 200, 3, photo)


def same(layer_path, save_path):
    width, height, channels, layer = read_png(layer_path)
    save_width, save_height, _, save = read_png(save_path)
    if save_width != width + 4:
        return "the save is %d wide, the layer %d" % (save_width, width)
    last = int(height / width * (width - 1))  # the last painted row
    for y in range(height):
        want = save[min(y, last)][:width * 3]
        got = layer[y]
        if channels == 4:
            if any(got[i] != 255 for i in range(3, len(got), 4)):
                return "row %d of the layer is not opaque" % y
            got = bytes(v for i, v in enumerate(got) if i % 4 != 3)
        if got != want:
            x = next(i for i in range(len(want)) if got[i] != want[i]) // 3
            return "pixel (%d, %d) differs: layer %s, save %s (row %d)" % (
                x, y, tuple(got[x * 3:x * 3 + 3]), tuple(want[x * 3:x * 3 + 3]), min(y, last))
    return None


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        why = same(sys.argv[2], sys.argv[3])
        if why:
            print(why)
            sys.exit(1)
