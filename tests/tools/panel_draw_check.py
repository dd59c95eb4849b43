#!/usr/bin/env python3
"""The e-paper panels' bytes drawn the way their drivers draw them, beside
--preview: small models of GxEPD2's two-plane drawing (drawImage(black,
color, x, y, w, h, invert=false) into the controller's two memories, and
drawInvertedBitmap of each plane into the buffer of GxEPD2_3C), of the
one-plane black and white memory (1 = white), and of the native buffers of
2 bits (GxEPD2_4C) and 4 bits a pixel (GxEPD2_7C, the left pixel in the high
nibble; Spectra 6 with the panel's own codes). Every pixel the driver shows
must be the preview's, and every bit past a row's end must be white, as the
drivers send whole bytes. A 13 x 7 picture (rows ending inside a byte) with
and without dithering, and the 800 x 480 of the 7.3" panels.

Usage: panel_draw_check.py KESTRIN_CONVERT"""

import io
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

BLACK, WHITE = (0, 0, 0), (255, 255, 255)
RED, YELLOW = (255, 0, 0), (255, 255, 0)
GREEN, BLUE, ORANGE = (0, 255, 0), (0, 0, 255), (255, 128, 0)

# Each panel's colours by the code its driver takes.
NATIVE = {
    "bwry": {0: BLACK, 1: WHITE, 2: YELLOW, 3: RED},
    "acep7": {0: BLACK, 1: WHITE, 2: GREEN, 3: BLUE, 4: RED, 5: YELLOW, 6: ORANGE},
    "spectra6": {0: BLACK, 1: WHITE, 2: YELLOW, 3: RED, 5: BLUE, 6: GREEN},
}
TWO_PLANES = {"bwr": RED, "bwy": YELLOW}


def bit(data, row_bytes, x, y):
    return data[y * row_bytes + x // 8] >> (7 - x % 8) & 1


def draw_bw(data, w, h):
    """GxEPD2_BW's drawImage(bitmap, ..., invert=false): the controller's
    memory as it is, 1 white."""
    rb = (w + 7) // 8
    assert len(data) == rb * h, "one plane of whole bytes"
    for y in range(h):
        for x in range(w, rb * 8):
            assert bit(data, rb, x, y) == 1, "padding is white"
    return [[WHITE if bit(data, rb, x, y) else BLACK for x in range(w)] for y in range(h)]


def draw_two_planes(data, w, h, ink):
    """drawImage(black, color, ..., invert=false): the black memory and the
    colour memory, 0 where each shows its ink; and the same planes through
    drawInvertedBitmap into GxEPD2_3C's buffer (each pixel white, then its
    ink where the plane's bit is 0), which must show the same."""
    rb = (w + 7) // 8
    assert len(data) == 2 * rb * h, "two planes of whole bytes"
    black, color = data[:rb * h], data[rb * h:]
    for y in range(h):
        for x in range(w, rb * 8):
            assert bit(black, rb, x, y) == 1 and bit(color, rb, x, y) == 1, "padding is white"
    shown = []
    for y in range(h):
        row = []
        for x in range(w):
            b, c = bit(black, rb, x, y), bit(color, rb, x, y)
            assert b or c, "no pixel is both inks"
            row.append(ink if not c else BLACK if not b else WHITE)
        shown.append(row)
    buffer = [[WHITE] * w for _ in range(h)]
    for plane, colour in ((black, BLACK), (color, ink)):
        for y in range(h):
            for x in range(w):
                if not bit(plane, rb, x, y):
                    buffer[y][x] = colour
    assert buffer == shown, "drawInvertedBitmap shows what drawImage shows"
    return shown


def draw_native(data, w, h, panel):
    """writeNative into a buffer of 2 or 4 bits a pixel, leftmost highest."""
    bits = 2 if panel == "bwry" else 4
    per = 8 // bits
    rb = (w + per - 1) // per
    assert len(data) == rb * h, "one buffer of whole bytes"
    codes = NATIVE[panel]
    shown = []
    for y in range(h):
        row = []
        for x in range(rb * per):
            code = data[y * rb + x // per] >> (8 - bits - x % per * bits) & (2 ** bits - 1)
            if x >= w:
                assert code == 1, "padding is white"
            else:
                row.append(codes[code])
        shown.append(row)
    return shown


def drawn(panel, data, w, h):
    if panel == "bw":
        return draw_bw(data, w, h)
    if panel in TWO_PLANES:
        return draw_two_planes(data, w, h, TWO_PLANES[panel])
    return draw_native(data, w, h, panel)


def picture(w, h):
    """Every hue and grey, so that each ink is chosen somewhere."""
    image = Image.new("RGB", (w, h))
    image.putdata([((x * 255 // max(1, w - 1)), (y * 255 // max(1, h - 1)),
                    ((x * 7 + y * 13) * 37) % 256) for y in range(h) for x in range(w)])
    return image


def main():
    convert = os.path.abspath(sys.argv[1])
    where = tempfile.mkdtemp(prefix="kestrin-panels-")
    failures = 0
    try:
        for (w, h) in ((13, 7), (800, 480)):
            picture(w, h).save(os.path.join(where, f"p{w}.png"))
        runs = [(panel, 13, dither) for panel in ("bw", "bwr", "bwy", "bwry", "acep7",
                                                  "spectra6")
                for dither in ("none", "floyd-steinberg", "bayer4")]
        runs += [("acep7", 800, "floyd-steinberg"), ("spectra6", 800, "floyd-steinberg"),
                 ("bwr", 800, "atkinson")]
        for panel, w, dither in runs:
            name = f"{panel} {w} {dither}"
            result = subprocess.run([convert, "-q", "-b", "--panel", panel, "--dither", dither,
                                     "-o", "out.dat", "--preview", "preview.png", f"p{w}.png"],
                                    cwd=where, capture_output=True, text=True)
            if result.returncode != 0:
                print(f"FAIL {name}: exit {result.returncode}: {result.stderr}")
                failures += 1
                continue
            with open(os.path.join(where, "out.dat"), "rb") as f:
                data = f.read()
            with open(os.path.join(where, "preview.png"), "rb") as f:
                preview = Image.open(io.BytesIO(f.read())).convert("RGB")
            h = preview.size[1]
            try:
                shown = drawn(panel, data, w, h)
            except AssertionError as error:
                print(f"FAIL {name}: {error}")
                failures += 1
                continue
            expected = [preview.getpixel((x, y)) for y in range(h) for x in range(w)]
            if [p for row in shown for p in row] != expected:
                print(f"FAIL {name}: the driver shows other pixels than the preview")
                failures += 1
            inks = {p for row in shown for p in row}
            if w == 13 and dither == "none" and len(inks) < 2:
                print(f"FAIL {name}: only {inks} drawn")
                failures += 1
        print(f"{len(runs)} runs, {failures} failures")
    finally:
        shutil.rmtree(where, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
