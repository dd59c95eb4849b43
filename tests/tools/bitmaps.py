"""Small bitmap files written byte by byte, for the checks that run
kestrin-convert as a process."""

import struct


def bitmap(width, height, pixels=None, bits=24, compression=0, cut_at=None):
    """A bitmap with the classic 54-byte headers. `pixels` lists (r, g, b) in
    file order (bottom row first); by default a pattern in which neighbours
    differ. `cut_at` cuts the file to that many bytes."""
    if pixels is None:
        pixels = [((i * 7) & 255, (i * 13 + 1) & 255, (i * 31 + 2) & 255)
                  for i in range(width * height)]
    rows = b""
    if bits == 24:
        for y in range(height):
            row = b"".join(bytes((b, g, r)) for r, g, b in pixels[y * width:(y + 1) * width])
            rows += row + b"\0" * (width % 4)
    header = b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54)
    header += struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(rows),
                          2835, 2835, 0, 0)
    data = header + rows
    return data if cut_at is None else data[:cut_at]


def not_a_bitmap():
    return b"BA" + bytes(60)
