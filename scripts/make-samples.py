#!/usr/bin/env python3
"""Writes the sample bitmaps of samples/: small uncompressed 24-bit bitmaps
that the program converts as they are.

Usage: make-samples.py [OUTPUT_DIR]          the samples (default: samples/)
       make-samples.py --large PATH W H      one W x H bitmap, for benchmarks
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kestrin_icon  # noqa: E402


def bitmap_bytes(width, height, pixel):
    """pixel(x, y) gives (red, green, blue) for column x, row y counted from
    the top of the picture; the file stores the bottom row first."""
    padding = (4 - (width * 3) % 4) % 4
    rows = []
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            red, green, blue = pixel(x, y)
            row += bytes((blue, green, red))
        rows.append(bytes(row) + b"\x00" * padding)
    data = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    return header + info + data


def gradient(x, y):
    """A hue sweep from left to right that fades to grey downwards."""
    hue = x / 64 * 6
    sector, fraction = int(hue) % 6, hue - int(hue)
    rise, fall = round(255 * fraction), round(255 * (1 - fraction))
    red, green, blue = [(255, rise, 0), (fall, 255, 0), (0, 255, rise),
                        (0, fall, 255), (rise, 0, 255), (255, 0, fall)][sector]
    fade = y / 47
    return tuple(round(c * (1 - fade) + 128 * fade) for c in (red, green, blue))


def checkerboard(x, y):
    """Cells of three pixels on a width of 13: every row needs padding."""
    return (32, 32, 32) if (x // 3 + y // 3) % 2 else (236, 236, 236)


def logo(x, y):
    """The program's icon at twice its size, on white."""
    red, green, blue, alpha = kestrin_icon.pixel(x // 2, y // 2)
    return tuple(round((c * alpha + 255 * (255 - alpha)) / 255) for c in (red, green, blue))


def rings(x, y):
    """Concentric rings, for large benchmark bitmaps."""
    level = int(127.5 + 127.5 * math.sin(math.hypot(x - 350, y - 295) / 9))
    return (level, (x * 255) // 700 % 256, 255 - level)


SAMPLES = {
    "gradient.bmp": (64, 48, gradient),
    "checkerboard-13x9.bmp": (13, 9, checkerboard),
    "kestrin-logo.bmp": (48, 48, logo),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    if len(sys.argv) == 5 and sys.argv[1] == "--large":
        with open(sys.argv[2], "wb") as f:
            f.write(bitmap_bytes(int(sys.argv[3]), int(sys.argv[4]), rings))
        return
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "samples")
    os.makedirs(out, exist_ok=True)
    for name, (width, height, pixel) in SAMPLES.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(bitmap_bytes(width, height, pixel))


if __name__ == "__main__":
    main()
