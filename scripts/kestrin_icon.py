#!/usr/bin/env python3
"""The program's icon, drawn on a 24 x 24 grid: a mosaic of pixels, an arrow
and a pair of braces, for "bitmap in, C array out". Writes the 24 px PNG that
the window uses, the ICO for the Windows resource file, and the icon theme's
sizes (PNGs from 16 to 256 px and a scalable SVG) under icons/.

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


THEME_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
SAMPLES = 8  # per axis and output pixel, when the grid does not map 1:1


def scaled_rows(size):
    """The grid drawn at `size` px: each output pixel is the area average of
    the grid cells under it (colours weighted by their opacity)."""
    if size == SIZE:
        return rgba_rows()
    grid = rgba_rows()
    rows = []
    for oy in range(size):
        row = []
        for ox in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                gy = int((oy + (sy + 0.5) / SAMPLES) * SIZE / size)
                for sx in range(SAMPLES):
                    gx = int((ox + (sx + 0.5) / SAMPLES) * SIZE / size)
                    r, g, b, a = grid[gy][gx]
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            alpha = acc[3] / (SAMPLES * SAMPLES)
            if acc[3] == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(acc[i] / acc[3]) for i in range(3)) + (round(alpha),))
        rows.append(row)
    return rows


def svg_text():
    """The grid as runs of equal pixels, one rectangle per run."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d"'
           ' shape-rendering="crispEdges">' % (SIZE, SIZE, SIZE, SIZE)]
    for y, row in enumerate(rgba_rows()):
        x = 0
        while x < SIZE:
            colour = row[x]
            end = x
            while end < SIZE and row[end] == colour:
                end += 1
            if colour[3] > 0:
                out.append('<rect x="%d" y="%d" width="%d" height="1" fill="#%02x%02x%02x"/>'
                           % (x, y, end - x, colour[0], colour[1], colour[2]))
            x = end
    out.append('</svg>')
    return "\n".join(out) + "\n"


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
    for size in THEME_SIZES:
        folder = os.path.join(out, "icons", "%dx%d" % (size, size))
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "kestrin-media-converter.png"), "wb") as f:
            f.write(png_bytes(scaled_rows(size)))
    folder = os.path.join(out, "icons", "scalable")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "kestrin-media-converter.svg"), "w") as f:
        f.write(svg_text())


if __name__ == "__main__":
    main()
