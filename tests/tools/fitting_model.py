#!/usr/bin/env python3
"""Fitting a picture to a display, modelled straight from the rules in the
README and nothing else: turns and mirrors, the resize with its fits and
filters, the threshold and every dither, and the bytes of each format. The
model takes the slow and literal way (whole-picture turns, the box filter
summed over every source pixel, the carried errors kept per position) so that
it shares no shortcut with kestrin-convert.

Usage:
  fitting_model.py KESTRIN_CONVERT      run the tables of small cases through
                                        kestrin-convert and compare the bytes
  fitting_model.py --write-dither DIR   write the 37 x 23 picture and the
                                        expected files of every dither in
                                        every format into DIR"""

import concurrent.futures
import functools
import io
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bitmaps import bitmap  # noqa: E402
from real_producers_check import grey as exact_grey  # noqa: E402

grey = functools.lru_cache(maxsize=None)(exact_grey)

# ---------------------------------------------------------------- geometry


def turned(picture, degrees):
    """Clockwise, a quarter at a time: row y of the result is column y of the
    source read from the bottom up."""
    for _ in range(degrees // 90):
        height = len(picture)
        width = len(picture[0])
        picture = [[picture[height - 1 - x][y] for x in range(height)] for y in range(width)]
    return picture


def mirrored(picture, horizontal, vertical):
    if horizontal:
        picture = [list(reversed(row)) for row in picture]
    if vertical:
        picture = list(reversed(picture))
    return picture


def kept_aspect(side, other, to):
    """The other side when `side` becomes `to`: floor((2·other·to + side) / (2·side))."""
    return (2 * other * to + side) // (2 * side)


def layout(sw, sh, width, height, fit):
    """(w', h', where the picture goes on the display or where the display's
    window lies in it, display width, display height)."""
    if width and not height:
        h = max(1, kept_aspect(sw, sh, width))
        return width, h, "whole", width, h
    if height and not width:
        w = max(1, kept_aspect(sh, sw, height))
        return w, height, "whole", w, height
    if fit == "stretch":
        return width, height, "whole", width, height
    if fit == "contain":
        if sw * height <= sh * width:
            return max(1, kept_aspect(sh, sw, height)), height, "placed", width, height
        return width, max(1, kept_aspect(sw, sh, width)), "placed", width, height
    if sw * height >= sh * width:
        return max(width, kept_aspect(sh, sw, height)), height, "window", width, height
    return width, max(height, kept_aspect(sw, sh, width)), "window", width, height


def overlap(a0, a1, b0, b1):
    return max(0, min(a1, b1) - max(a0, b0))


def box_pixel(picture, w2, h2, x, y):
    """The exact area average of target pixel (x, y), every source pixel
    weighed by its overlap, each channel rounded half up."""
    sh = len(picture)
    sw = len(picture[0])
    sums = [0, 0, 0, 0]
    for j in range(sh):
        wy = overlap(j * h2, (j + 1) * h2, y * sh, (y + 1) * sh)
        if wy == 0:
            continue
        for i in range(sw):
            wx = overlap(i * w2, (i + 1) * w2, x * sw, (x + 1) * sw)
            for c in range(4):
                sums[c] += wx * wy * picture[j][i][c]
    return tuple((2 * s + sw * sh) // (2 * sw * sh) for s in sums)


def nearest_pixel(picture, w2, h2, x, y):
    sh = len(picture)
    sw = len(picture[0])
    return picture[(2 * y + 1) * sh // (2 * h2)][(2 * x + 1) * sw // (2 * w2)]


def fitted(picture, options):
    """The picture after --rotate, --flip and --resize; pixels are (r, g, b, a)."""
    picture = mirrored(turned(picture, options.get("rotate", 0)),
                       options.get("flip_h", False), options.get("flip_v", False))
    width, height = options.get("resize", (0, 0))
    if not width and not height:
        return picture
    sh = len(picture)
    sw = len(picture[0])
    w2, h2, how, dw, dh = layout(sw, sh, width, height, options.get("fit", "contain"))
    sample = box_pixel if options.get("filter", "box") == "box" else nearest_pixel
    if how == "whole":
        return [[sample(picture, w2, h2, x, y) for x in range(w2)] for y in range(h2)]
    if how == "window":
        left = (w2 - dw) // 2
        top = (h2 - dh) // 2
        return [[sample(picture, w2, h2, left + x, top + y) for x in range(dw)]
                for y in range(dh)]
    background = options.get("background", (0, 0, 0))
    canvas = [[tuple(background) + (0,) for _ in range(dw)] for _ in range(dh)]
    left = (dw - w2) // 2
    top = (dh - h2) // 2
    for y in range(h2):
        for x in range(w2):
            canvas[top + y][left + x] = sample(picture, w2, h2, x, y)
    return canvas


# --------------------------------------------------------------- quantising

# The 8-bit value each level stands for: its bits repeated.
STANDS_FOR = {
    1: lambda q: 255 * q,
    2: lambda q: 85 * q,
    3: lambda q: (q << 5) | (q << 2) | (q >> 1),
    4: lambda q: 17 * q,
    5: lambda q: (q << 3) | (q >> 2),
    6: lambda q: (q << 2) | (q >> 4),
}

# The channels each format keeps, with their bits: grey formats keep the grey
# value, colour formats red, green and blue.
CHANNEL_BITS = {
    "mono1": [1], "grey2": [2], "grey4": [4], "grey8": [8],
    "rgb565": [5, 6, 5], "rgb565le": [5, 6, 5], "rgb332": [3, 3, 2], "rgb888": [8, 8, 8],
}


def level(v, bits, threshold):
    """The quantiser: truncation, or for one bit the threshold."""
    if bits == 1:
        return 1 if v >= threshold else 0
    return v >> (8 - bits)


def bayer(n):
    if n == 1:
        return [[0]]
    half = bayer(n // 2)
    m = n // 2
    return [[4 * half[y % m][x % m] + [[0, 3], [2, 1]][y // m][x // m] for x in range(n)]
            for y in range(n)]


def diffused(plane, bits, threshold, method):
    width = len(plane[0])
    height = len(plane)
    if method == "floyd-steinberg":
        d, spread = 16, [(1, 0, 7), (-1, 1, 3), (0, 1, 5), (1, 1, 1)]
    else:
        d, spread = 8, [(1, 0, 1), (2, 0, 1), (-1, 1, 1), (0, 1, 1), (1, 1, 1), (0, 2, 1)]
    carried = {}
    levels = [[0] * width for _ in range(height)]
    for y in range(height):
        for x in range(width):
            t = d * plane[y][x] + carried.get((x, y), 0)
            v = min(255, max(0, (2 * t + d) // (2 * d)))
            q = level(v, bits, threshold)
            e = v - STANDS_FOR[bits](q)
            levels[y][x] = q
            for dx, dy, weight in spread:
                if 0 <= x + dx < width and y + dy < height:
                    carried[(x + dx, y + dy)] = carried.get((x + dx, y + dy), 0) + weight * e
    return levels


def ordered(plane, bits, threshold, n):
    """Each value (mono1's first moved by 128 - threshold) between the levels
    e_q <= v < e_q+1 shows e_q+1 in the cells B of the tile where
    2n²·(v - e_q) >= (2n² - 1 - 2B)·(e_q+1 - e_q)."""
    matrix = bayer(n)
    levels = [STANDS_FOR[bits](q) for q in range(2 ** bits)]
    bias = 128 - threshold if bits == 1 else 0
    cells = 2 * n * n

    def shown(v, b):
        v = min(255, max(0, v + bias))
        q = max(i for i, e in enumerate(levels) if e <= v)
        if q == len(levels) - 1:
            return q
        d, r = levels[q + 1] - levels[q], v - levels[q]
        return q + 1 if cells * r >= (cells - 1 - 2 * b) * d else q

    return [[shown(v, matrix[y % n][x % n]) for x, v in enumerate(row)]
            for y, row in enumerate(plane)]


def nearest_level(v, bits):
    """grey2 and grey4 without dither: the nearest of the 2^bits levels."""
    return (v * (2 ** bits - 1) + 127) // 255


def quantised(picture, fmt, threshold=128, dither="none"):
    """Per channel of the format, the rows of levels."""
    if fmt in ("alpha8", "alpha1"):
        return [[[p[3] for p in row] for row in picture]]
    bits = CHANNEL_BITS[fmt]
    if len(bits) == 1:
        planes = [[[grey(*p[:3]) for p in row] for row in picture]]
    else:
        planes = [[[p[c] for p in row] for row in picture] for c in range(3)]
    result = []
    for plane, k in zip(planes, bits):
        if k == 8:
            result.append([list(row) for row in plane])
        elif dither == "none" and fmt in ("grey2", "grey4"):
            result.append([[nearest_level(v, k) for v in row] for row in plane])
        elif dither == "none":
            result.append([[level(v, k, threshold) for v in row] for row in plane])
        elif dither in ("floyd-steinberg", "atkinson"):
            result.append(diffused(plane, k, threshold, dither))
        else:
            result.append(ordered(plane, k, threshold, int(dither[-1])))
    return result


def packed_rows(rows, bits):
    """Levels of `bits` bits, leftmost highest, every row starting a byte."""
    out = bytearray()
    for row in rows:
        value = count = 0
        for q in row:
            value = value << bits | q
            count += bits
            if count == 8:
                out.append(value)
                value = count = 0
        if count:
            out.append(value << (8 - count))
    return bytes(out)


def output_bytes(picture, fmt, threshold=128, dither="none", invert=False):
    """The binary output (-b) of one converted bitmap."""
    planes = quantised(picture, fmt, threshold, dither)
    if fmt in ("mono1", "grey2", "grey4"):
        bits = CHANNEL_BITS[fmt][0]
        rows = planes[0]
        if invert:
            rows = [[2 ** bits - 1 - q for q in row] for row in rows]
        return packed_rows(rows, bits)
    if fmt == "alpha1":
        return packed_rows([[1 if a >= 128 else 0 for a in row] for row in planes[0]], 1)
    out = bytearray()
    for y in range(len(planes[0])):
        for x in range(len(planes[0][0])):
            q = [plane[y][x] for plane in planes]
            if fmt in ("rgb888", "grey8", "alpha8"):
                out += bytes(q)
            elif fmt == "rgb332":
                out.append(q[0] << 5 | q[1] << 2 | q[2])
            else:
                word = q[0] << 11 | q[1] << 5 | q[2]
                out += bytes([word >> 8, word & 255] if fmt == "rgb565" else
                             [word & 255, word >> 8])
    return bytes(out)


def shown(picture, fmt, threshold=128, dither="none", invert=False):
    """What a display shows: (r, g, b) rows, each level as the 8-bit value it
    stands for, levels flipped by --invert shown flipped."""
    planes = quantised(picture, fmt, threshold, dither)
    if fmt in ("alpha8", "alpha1"):
        bits = [8] if fmt == "alpha8" else [1]
        planes = [[[a if fmt == "alpha8" else int(a >= 128) for a in row] for row in planes[0]]]
    else:
        bits = CHANNEL_BITS[fmt]
    if len(planes) == 1:
        planes, bits = planes * 3, bits * 3
    flip = invert and fmt in ("mono1", "grey2", "grey4")
    result = []
    for y in range(len(planes[0])):
        row = []
        for x in range(len(planes[0][0])):
            colour = []
            for plane, k in zip(planes, bits):
                q = plane[y][x]
                if flip:
                    q = 2 ** k - 1 - q
                colour.append(q if k == 8 else STANDS_FOR[k](q))
            row.append(tuple(colour))
        result.append(row)
    return result


# ----------------------------------------------------------------- pictures


def pattern(width, height, seed=1):
    """Neighbours differ; every channel reaches 0 and 255 somewhere."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            i = y * width + x + seed
            row.append(((i * 37 + x * 11) % 256, (i * 59 + y * 23) % 256, (i * 101) % 256, 255))
        rows.append(row)
    return rows


def dither_picture():
    """37 x 23: a grey ramp from black to white across the top rows, the
    extremes of each channel along the middle (so that errors pile up against
    0 and 255), and a colour pattern below."""
    width, height = 37, 23
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            if y < 6:
                v = (x * 255 + 18) // 36
                row.append((v, v, v, 255))
            elif y < 12:
                dark = (x + y) % 2 == 0
                edge = [0, 1, 2, 253, 254, 255][(x + 3 * y) % 6]
                row.append((edge, 255 - edge if dark else edge, edge // 2, 255))
            else:
                row.append(pattern(width, height, 5)[y][x])
        rows.append(row)
    return rows


def patch_colour(v, fmt):
    return (v, v, v, 255) if len(CHANNEL_BITS[fmt]) == 1 else (v, v ^ 0x55, 255 - v, 255)


def patches(fmt):
    """128 x 128: value v = 16·row + column of 8 x 8 patches, as grey for the
    grey formats and as R = v, G = v xor 0x55, B = 255 - v for the others."""
    return [[patch_colour((y // 8) * 16 + x // 8, fmt) for x in range(128)] for y in range(128)]


def tone_failures(convert, where):
    """Ordered dithers keep the tone: over each 8 x 8 patch of one value,
    what the display shows averages within max(1, d / 2N²) of the value, d
    being the distance between the two levels around it (a tile of N² cells
    can make no finer mean). Each channel of the colour formats apart."""
    failures = 0
    for fmt in DITHER_FORMATS:
        source = os.path.join(where, "patches.bmp")
        with open(source, "wb") as f:
            f.write(bmp_bytes(patches(fmt)))
        bits = CHANNEL_BITS[fmt]
        for method in ("bayer4", "bayer8"):
            n = int(method[-1])
            output = os.path.join(where, "patches.dat")
            subprocess.run([convert, "-q", "-b", "-f", fmt, "--dither", method, "-o", output,
                            source], check=True)
            shown_rows = decoded(open(output, "rb").read(), fmt, 128, 128)
            worst = 0.0
            for value in range(256):
                top, left = (value // 16) * 8, (value % 16) * 8
                wanted = list(patch_colour(value, fmt)[:3])
                if len(bits) == 1:
                    wanted = [grey(*wanted)]
                for c, k in enumerate(bits):
                    levels = [STANDS_FOR[k](q) for q in range(2 ** k)]
                    mean = sum(shown_rows[top + y][left + x][c] for y in range(8)
                               for x in range(8)) / 64
                    v = wanted[c]
                    below = max(e for e in levels if e <= v)
                    above = min([e for e in levels if e > v] or [below])
                    bound = max(1.0, (above - below) / (2 * n * n))
                    worst = max(worst, abs(mean - v) / bound)
                    if abs(mean - v) > bound:
                        failures += 1
                        print(f"FAIL tone {fmt} {method} value {v} channel {c}: "
                              f"mean {mean:.2f}, bound {bound:.2f}")
            print(f"tone {fmt} {method}: worst |mean - value| {worst:.2f} of its bound")
    return failures


def decoded(data, fmt, width, height):
    """The shown 8-bit values of each pixel of a binary output, per channel."""
    bits = CHANNEL_BITS[fmt]
    rows = []
    if len(bits) == 1:
        k = bits[0]
        row_bytes = (width * k + 7) // 8
        for y in range(height):
            row = data[y * row_bytes:(y + 1) * row_bytes]
            rows.append([[STANDS_FOR[k]((row[x * k // 8] >> (8 - k - x * k % 8)) & (2 ** k - 1))]
                         for x in range(width)])
        return rows
    size = 1 if fmt == "rgb332" else 2
    for y in range(height):
        row = []
        for x in range(width):
            chunk = data[(y * width + x) * size:(y * width + x + 1) * size]
            if fmt == "rgb332":
                q = [chunk[0] >> 5, (chunk[0] >> 2) & 7, chunk[0] & 3]
            else:
                word = chunk[0] << 8 | chunk[1] if fmt == "rgb565" else chunk[1] << 8 | chunk[0]
                q = [word >> 11, (word >> 5) & 63, word & 31]
            row.append([STANDS_FOR[k](v) for k, v in zip(bits, q)])
        rows.append(row)
    return rows


def bmp_bytes(picture):
    """A plain 24-bit bitmap (bottom row first in the file)."""
    height = len(picture)
    width = len(picture[0])
    pixels = [picture[height - 1 - y][x][:3] for y in range(height) for x in range(width)]
    return bitmap(width, height, pixels)


def png_bytes(picture):
    from PIL import Image
    image = Image.new("RGBA", (len(picture[0]), len(picture)))
    image.putdata([p for row in picture for p in row])
    out = io.BytesIO()
    image.save(out, "PNG")
    return out.getvalue()


def over_background(picture, background):
    return [[tuple((c * p[3] + b * (255 - p[3]) + 127) // 255 for c, b in zip(p[:3], background))
             + (p[3],) for p in row] for row in picture]


# -------------------------------------------------------------------- cases

DITHER_FORMATS = ["mono1", "grey2", "grey4", "rgb565", "rgb565le", "rgb332"]
DITHERS = ["none", "floyd-steinberg", "atkinson", "bayer4", "bayer8"]


def arguments(options):
    args = []
    if options.get("rotate"):
        args += ["--rotate", str(options["rotate"])]
    if options.get("flip_h"):
        args += ["--flip", "h"]
    if options.get("flip_v"):
        args += ["--flip", "v"]
    width, height = options.get("resize", (0, 0))
    if width or height:
        args += ["--resize", f"{width or ''}x{height or ''}"]
    if "fit" in options:
        args += ["--fit", options["fit"]]
    if "filter" in options:
        args += ["--filter", options["filter"]]
    if "threshold" in options:
        args += ["--threshold", str(options["threshold"])]
    if options.get("dither", "none") != "none":
        args += ["--dither", options["dither"]]
    if "background" in options:
        args += ["--background", "%02X%02X%02X" % tuple(options["background"])]
    if options.get("invert"):
        args += ["--invert"]
    return args


def geometry_cases():
    """(name, picture, is RGBA, format, options)."""
    cases = []
    small = pattern(5, 3)
    for degrees in (0, 90, 180, 270):
        for flips in ((False, False), (True, False), (False, True), (True, True)):
            if degrees == 0 and flips == (False, False):
                continue
            cases.append((f"5x3 rotate {degrees} flip {flips}", small, False, "rgb888",
                          {"rotate": degrees, "flip_h": flips[0], "flip_v": flips[1]}))
    shapes = [(1, 1), (1, 7), (7, 1), (5, 3), (6, 4), (37, 23), (64, 1), (1, 40), (13, 9)]
    targets = [(3, 0), (0, 3), (4, 4), (7, 5), (2, 9), (1, 1), (11, 2), (16, 16), (1, 6)]
    fits = ["stretch", "contain", "cover"]
    n = 0
    for sw, sh in shapes:
        source = pattern(sw, sh, sw * 7 + sh)
        for width, height in targets:
            filters = ["box", "nearest"]
            for flt in filters:
                if width and height:
                    fit = fits[n % 3]
                    n += 1
                    options = {"resize": (width, height), "fit": fit, "filter": flt}
                else:
                    options = {"resize": (width, height), "filter": flt}
                cases.append((f"{sw}x{sh} -> {width}x{height} {options.get('fit', '')} {flt}",
                              source, False, "rgb888", options))
    # Every fit with each filter on the same shapes, turned first: nearest's
    # ties fall on the other side once the picture is mirrored.
    for fit in fits:
        for flt in ("box", "nearest"):
            for degrees, flip_h in ((90, False), (0, True), (270, True)):
                cases.append((f"6x4 rotate {degrees} flip {flip_h} -> 5x5 {fit} {flt}",
                              pattern(6, 4, 3), False, "rgb888",
                              {"rotate": degrees, "flip_h": flip_h, "resize": (5, 5),
                               "fit": fit, "filter": flt}))
    # Alpha: a picture with transparency, laid over the background first; the
    # display around a contained picture is transparent and of the background.
    rgba = [[(p[0], p[1], p[2], (x * 60 + y * 90) % 256) for x, p in enumerate(row)]
            for y, row in enumerate(pattern(5, 4, 9))]
    for fit in fits:
        for fmt in ("rgb888", "alpha8", "alpha1"):
            cases.append((f"RGBA 5x4 -> 9x3 {fit} {fmt}", rgba, True, fmt,
                          {"resize": (9, 3), "fit": fit, "background": (10, 200, 30)}))
    cases.append(("RGBA 5x4 rotate 90 -> x7 box alpha8", rgba, True, "alpha8",
                  {"rotate": 90, "resize": (0, 7)}))
    return cases


def quantising_cases():
    cases = []
    ramp = [[(v, v, v, 255) for v in range(0, 256, 5)]]
    for threshold in (0, 1, 127, 200, 255):
        cases.append((f"ramp threshold {threshold}", ramp, False, "mono1",
                      {"threshold": threshold}))
        cases.append((f"ramp threshold {threshold} floyd-steinberg", ramp, False, "mono1",
                      {"threshold": threshold, "dither": "floyd-steinberg"}))
    extremes = [[(255 if (x * 3 + y) % 4 else 0, 254 if x % 3 else 1, 128, 255)
                 for x in range(9)] for y in range(5)]
    for fmt in DITHER_FORMATS:
        for method in DITHERS[1:]:
            for name, picture in (("extremes 9x5", extremes), ("1x1", [[(200, 100, 30, 255)]]),
                                  ("1x6", [[(v, 255 - v, v, 255)] for v in (0, 3, 252, 255, 7, 250)]),
                                  ("7x1", [[(v, v, 255 - v, 255) for v in (1, 254, 0, 255, 130, 126, 2)]])):
                cases.append((f"{name} {fmt} {method}", picture, False, fmt, {"dither": method}))
        cases.append((f"extremes 9x5 {fmt} invert" if fmt in ("mono1", "grey2", "grey4") else
                      f"extremes 9x5 {fmt}", extremes, False, fmt,
                      {"invert": fmt in ("mono1", "grey2", "grey4")}))
    # Every value as an 8 x 8 patch (the colour formats' channels each reach
    # every value too), ordered into every format: each value falls at some
    # distance from the levels around it, which is where the thresholds round.
    for fmt in DITHER_FORMATS:
        for method in ("bayer4", "bayer8"):
            cases.append((f"patches {fmt} {method}", patches(fmt), False, fmt,
                          {"dither": method}))
    for threshold in (0, 1, 100, 255):
        cases.append((f"patches mono1 bayer4 threshold {threshold}", patches("mono1"), False, "mono1",
                      {"dither": "bayer4", "threshold": threshold}))
    # grey2 and grey4 without dither: every value, so each boundary of the
    # nearest level is met on both sides.
    every = [[(v, v, v, 255) for v in range(256)]]
    for fmt in ("grey2", "grey4"):
        cases.append((f"every value {fmt}", every, False, fmt, {}))
        cases.append((f"every value {fmt} invert", every, False, fmt, {"invert": True}))
    # A resize before a dither, into every format.
    for fmt in DITHER_FORMATS + ["rgb888", "grey8"]:
        cases.append((f"13x9 -> 10x7 cover {fmt} atkinson", pattern(13, 9), False, fmt,
                      {"resize": (10, 7), "fit": "cover",
                       "dither": "atkinson" if fmt in DITHER_FORMATS else "none"}))
    return cases


def expected_for(picture, is_rgba, fmt, options):
    if is_rgba:
        picture = over_background(picture, options.get("background", (0, 0, 0)))
    return output_bytes(fitted(picture, options), fmt, options.get("threshold", 128),
                        options.get("dither", "none"), options.get("invert", False))


def run_case(convert, number, case, where):
    """The failure's description, or None."""
    name, picture, is_rgba, fmt, options = case
    source = os.path.join(where, f"case{number}." + ("png" if is_rgba else "bmp"))
    with open(source, "wb") as f:
        f.write(png_bytes(picture) if is_rgba else bmp_bytes(picture))
    output = os.path.join(where, f"case{number}.dat")
    command = [convert, "-q", "-b", "-f", fmt, "-o", output] + arguments(options) + [source]
    result = subprocess.run(command, capture_output=True, text=True)
    got = open(output, "rb").read() if os.path.exists(output) else b""
    wanted = expected_for(picture, is_rgba, fmt, options)
    if result.returncode == 0 and got == wanted:
        return None
    return (f"FAIL {name}: {' '.join(command[1:])}\n  exit {result.returncode} "
            f"{result.stderr.strip()}\n  got      {got.hex()}\n  expected {wanted.hex()}")


def run_cases(convert, cases, where):
    # The model computes while kestrin-convert runs the next cases.
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        outcomes = list(pool.map(lambda numbered: run_case(convert, *numbered, where),
                                 enumerate(cases)))
    failures = [outcome for outcome in outcomes if outcome]
    for failure in failures:
        print(failure)
    return len(failures)


def large_uniform_failures(convert, where):
    """Sums past 32 bits: a 4096 x 4096 picture of one colour stays that
    colour whatever the box filter makes of it (the model would take too long
    here, and is not needed: every average is exact)."""
    from PIL import Image
    colour = (255, 128, 1)
    source = os.path.join(where, "uniform.png")
    Image.new("RGB", (4096, 4096), colour).save(source)
    failures = 0
    for size, fit in (("1x1", "stretch"), ("3x2", "cover"), ("x5", None)):
        output = os.path.join(where, "uniform.dat")
        command = [convert, "-q", "-b", "-o", output, "--resize", size] + \
            (["--fit", fit] if fit else []) + [source]
        result = subprocess.run(command, capture_output=True, text=True)
        got = open(output, "rb").read() if result.returncode == 0 else b""
        pixels = {"1x1": 1, "3x2": 6, "x5": 25}[size]
        if got != bytes(colour) * pixels:
            failures += 1
            print(f"FAIL 4096x4096 -> {size}: exit {result.returncode} "
                  f"{result.stderr.strip()} got {got.hex()}")
    return failures


def write_dither_files(folder):
    picture = dither_picture()
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "picture37x23.bmp"), "wb") as f:
        f.write(bmp_bytes(picture))
    for fmt in DITHER_FORMATS:
        for method in DITHERS:
            with open(os.path.join(folder, f"{method}_{fmt}.dat.expected"), "wb") as f:
                f.write(output_bytes(picture, fmt, 128, method))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--write-dither":
        write_dither_files(sys.argv[2])
        return 0
    convert = os.path.abspath(sys.argv[1])
    cases = geometry_cases() + quantising_cases()
    where = tempfile.mkdtemp(prefix="kestrin-fitting-")
    try:
        failures = run_cases(convert, cases, where) + large_uniform_failures(convert, where) + \
            tone_failures(convert, where)
    finally:
        shutil.rmtree(where, ignore_errors=True)
    print(f"{len(cases)} cases checked, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
