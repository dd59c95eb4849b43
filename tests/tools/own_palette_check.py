#!/usr/bin/env python3
"""PNGs with a palette (colour type 3, from Pillow, with transparency,
duplicate and unused entries, at 1, 2, 4 and 8 bits) converted without
resizing to -f indexN and LVGL 9's --cf IN, beside a model of the rule: the
file's palette goes through whole, in its order, each pixel its own index;
-f indexN stores the entries' colours (RGB565 or R, G, B), LVGL its B, G, R
and the transparency as alpha (255 past the tRNS entries), the rest of the
entries 0; with --premultiply each entry's colour c·a >> 8. A palette larger
than the format holds, and --rotate, --flip or
--resize, quantise the picture as any other: the output is that of the same
picture saved without a palette. Interlaced files too.

Usage: own_palette_check.py KESTRIN_CONVERT"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile

from PIL import Image


def palette_png(path, size, entries, indices, alpha, bits, interlace=False):
    """A palette PNG of `entries` (r, g, b), `alpha` for the first entries
    (tRNS), stored at `bits` bits a pixel."""
    image = Image.new("P", size)
    image.putpalette([c for entry in entries for c in entry])
    image.putdata(indices)
    options = {"bits": bits, "optimize": False}
    if alpha:
        options["transparency"] = bytes(alpha)
    image.save(path, **options)
    if interlace:
        # Pillow writes no Adam7; ImageMagick keeps the palette and its order.
        subprocess.run(["convert", path, "-interlace", "PNG", "PNG8:" + path + ".i.png"],
                       check=True)
        shutil.move(path + ".i.png", path)
    return Image.open(path)


def file_palette(path):
    """The palette as the file holds it: entries (r, g, b, a) and indices."""
    image = Image.open(path)
    assert image.mode == "P", f"{path} keeps no palette"
    flat = image.getpalette()
    entries = [tuple(flat[i:i + 3]) for i in range(0, len(flat), 3)]
    trns = image.info.get("transparency", b"")
    if isinstance(trns, int):
        trns = bytes(255 if i != trns else 0 for i in range(trns + 1))
    alpha = list(trns) + [255] * (len(entries) - len(trns))
    return [e + (a,) for e, a in zip(entries, alpha)], list(image.getdata())


def packed(indices, width, bits):
    out = bytearray()
    per = 8 // bits
    for y in range(len(indices) // width):
        row = indices[y * width:(y + 1) * width]
        for start in range(0, width, per):
            byte = 0
            for k, index in enumerate(row[start:start + per]):
                byte |= index << (8 - bits - k * bits)
            out.append(byte)
    return bytes(out)


def index_file(entries, indices, width, bits, rgb888):
    """-b -f indexN: every entry, then the indices."""
    out = bytearray()
    for i in range(1 << bits):
        r, g, b, _ = entries[i] if i < len(entries) else (0, 0, 0, 0)
        if rgb888:
            out += bytes((r, g, b))
        else:
            out += struct.pack(">H", (r >> 3) << 11 | (g >> 2) << 5 | b >> 3)
    return bytes(out) + packed(indices, width, bits)


def lvgl9_file(entries, indices, width, height, bits, premultiply=False):
    """LVGL 9's .bin of --cf IN: the header, B, G, R, A of every entry (with
    --premultiply each colour c·a >> 8 and the flag 0x01), the indices."""
    cf = {1: 0x07, 2: 0x08, 4: 0x09, 8: 0x0A}[bits]
    stride = (width * bits + 7) // 8
    header = struct.pack("<BBHHHHH", 0x19, cf, 1 if premultiply else 0, width, height, stride, 0)
    colours = bytearray()
    for i in range(1 << bits):
        r, g, b, a = entries[i] if i < len(entries) else (0, 0, 0, 0)
        if premultiply:
            r, g, b = (r * a) >> 8, (g * a) >> 8, (b * a) >> 8
        colours += bytes((b, g, r, a))
    return header + bytes(colours) + packed(indices, width, bits)


def run(convert, where, arguments):
    done = subprocess.run([convert, "-q", "-b", *arguments], cwd=where, capture_output=True)
    if done.returncode != 0:
        raise RuntimeError(f"{arguments}: exit {done.returncode}: {done.stderr.decode()}")
    with open(os.path.join(where, "out.bin"), "rb") as f:
        return f.read()


def main():
    convert = os.path.abspath(sys.argv[1])
    where = tempfile.mkdtemp(prefix="kestrin-own-palette-")
    failures, checked = 0, 0
    try:
        width, height = 11, 5
        # name: (entries, tRNS, file bits, the formats' bits it fits): duplicate
        # entries, entries no pixel takes, alpha on some of them.
        files = {
            "two": ([(9, 9, 9), (250, 240, 230)], [0], 1, (1, 2, 4, 8)),
            "dups": ([(10, 20, 30), (200, 0, 0), (10, 20, 30), (0, 255, 0)], [0, 128], 2,
                     (2, 4, 8)),
            "sixteen": ([(i * 16, 255 - i * 16, i * 7) for i in range(13)] + [(1, 2, 3)] * 3,
                        [255, 0, 17, 255, 99], 4, (4, 8)),
            "full": ([(i, (i * 37) & 255, 255 - i) for i in range(256)], [i for i in range(40)],
                     8, (8,)),
        }
        for name, (entries, alpha, bits, fits) in files.items():
            used = len(entries) - (1 if name in ("dups", "sixteen") else 0)
            indices = [(x * 3 + y * 5) % used for y in range(height) for x in range(width)]
            path = os.path.join(where, name + ".png")
            palette_png(path, (width, height), entries, indices, alpha, bits)
            interlaced = os.path.join(where, name + "-adam7.png")
            if shutil.which("convert") and name == "dups":
                shutil.copy(path, interlaced)
                palette_png(interlaced, (width, height), entries, indices, alpha, bits, True)
            # The same picture without a palette: what quantising gives.
            Image.open(path).convert("RGBA").save(os.path.join(where, name + "-rgba.png"))
            kept, pixels = file_palette(path)
            for fmt_bits in (1, 2, 4, 8):
                fmt = f"index{fmt_bits}"
                cf = f"I{fmt_bits}"
                cases = [([f"-f", fmt, "--palette", "rgb888"], True, False),
                         ([f"-f", fmt], False, False),
                         (["--lvgl", "9", "--cf", cf], None, False),
                         (["--lvgl", "9", "--cf", cf, "--premultiply"], None, True)]
                for options, rgb888, premultiply in cases:
                    label = f"{name} {' '.join(options)}"
                    got = run(convert, where, [*options, "-o", "out.bin", name + ".png"])
                    if fmt_bits in fits:
                        want = lvgl9_file(kept, pixels, width, height, fmt_bits, premultiply) \
                            if rgb888 is None else \
                            index_file(kept, pixels, width, fmt_bits, rgb888)
                    else:
                        want = run(convert, where, [*options, "-o", "out.bin",
                                                    name + "-rgba.png"])
                    checked += 1
                    if got != want:
                        failures += 1
                        print(f"FAIL {label}: {got.hex()}\n  expected {want.hex()}")
                    if os.path.exists(interlaced) and fmt_bits in fits:
                        # ImageMagick orders the palette its own way: the
                        # file's order is the model's.
                        again = run(convert, where, [*options, "-o", "out.bin",
                                                     name + "-adam7.png"])
                        order, where_is = file_palette(interlaced)
                        want = lvgl9_file(order, where_is, width, height, fmt_bits,
                                          premultiply) \
                            if rgb888 is None else \
                            index_file(order, where_is, width, fmt_bits, rgb888)
                        checked += 1
                        if Image.open(interlaced).info.get("interlace") != 1 or again != want:
                            failures += 1
                            print(f"FAIL {label}, interlaced: {again.hex()}")
                # Pixels that change places are quantised as any picture's.
                for moved in (["--rotate", "90"], ["--flip", "h"], ["--resize", "7x"]):
                    options = ["--lvgl", "9", "--cf", cf] if fmt_bits % 2 else ["-f", fmt]
                    got = run(convert, where, [*options, *moved, "-o", "out.bin", name + ".png"])
                    want = run(convert, where, [*options, *moved, "-o", "out.bin",
                                                name + "-rgba.png"])
                    checked += 1
                    if got != want:
                        failures += 1
                        print(f"FAIL {name} {' '.join(options + moved)}: not quantised as the "
                              f"picture without its palette")
        print(f"{checked} conversions checked, {failures} failures")
    finally:
        shutil.rmtree(where, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
