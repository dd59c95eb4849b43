#!/usr/bin/env python3
"""The program's 24 x 24 icon: a mosaic of pixels, an arrow and a pair of
braces, for "bitmap in, C array out". Writes the PNG that the window and the
desktop entry use and the ICO for the Windows resource file.

Usage: kestrin_icon.py [OUTPUT_DIR]   (default: window/resources)
"""
import os
import struct
import sys
import zlib

SIZE = 24
BORDER = (22, 50, 79, 255)
TILE_TOP = (44, 96, 146, 255)
TILE_BOTTOM = (28, 66, 104, 255)
WHITE = (250, 250, 250, 255)
ORANGE = (240, 142, 48, 255)
MOSAIC = [
    [(226, 62, 54), (240, 142, 48), (246, 208, 64), (126, 200, 80)],
    [(240, 142, 48), (246, 208, 64), (126, 200, 80), (64, 186, 170)],
    [(246, 208, 64), (126, 200, 80), (64, 186, 170), (72, 140, 230)],
    [(126, 200, 80), (64, 186, 170), (72, 140, 230), (150, 100, 220)],
]
ARROW = {(11, 9), (11, 10), (12, 10), (11, 11), (12, 11), (13, 11),
         (11, 12), (12, 12), (13, 12), (11, 13), (12, 13), (11, 14)}
OPEN_BRACE = {(17, 7), (16, 8), (16, 9), (16, 10), (15, 11), (15, 12),
              (16, 13), (16, 14), (16, 15), (17, 16)}
CLOSE_BRACE = {(37 - x, y) for (x, y) in OPEN_BRACE}  # mirrored about x = 18.5


def inside_tile(x, y):
    """A square with its corners rounded off by two pixels."""
    if not (0 <= x < SIZE and 0 <= y < SIZE):
        return False
    cut = {0: 2, 1: 1, SIZE - 2: 1, SIZE - 1: 2}.get(y, 0)
    return cut <= x < SIZE - cut


def on_border(x, y):
    return inside_tile(x, y) and not all(
        inside_tile(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))


def blend(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(4))


def pixel(x, y):
    if not inside_tile(x, y):
        return (0, 0, 0, 0)
    if on_border(x, y):
        return BORDER
    if (x, y) in ARROW:
        return ORANGE
    if (x, y) in OPEN_BRACE or (x, y) in CLOSE_BRACE:
        return WHITE
    if 2 <= x <= 9 and 8 <= y <= 15:
        return MOSAIC[(y - 8) // 2][(x - 2) // 2] + (255,)
    return blend(TILE_TOP, TILE_BOTTOM, y / (SIZE - 1))


def rgba_rows():
    return [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]


def png_bytes(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in rows)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def ico_bytes(png):
    # One image, stored as PNG, which every Windows since Vista reads.
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(png), 6 + 16)
    return directory + entry + png


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "window", "resources")
    os.makedirs(out, exist_ok=True)
    png = png_bytes(rgba_rows())
    with open(os.path.join(out, "kestrin-media-converter.png"), "wb") as f:
        f.write(png)
    with open(os.path.join(out, "kestrin-media-converter.ico"), "wb") as f:
        f.write(ico_bytes(png))


if __name__ == "__main__":
    main()
