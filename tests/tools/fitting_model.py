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
import math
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


# ------------------------------------------------------------ linear light

KERNEL_STEPS = 1024  # table entries per source pixel of distance
KERNEL_ONE = 16384   # a weight of 1


def linear_of_stored(v):
    """sRGB's curve: the light of stored value v, 0 to 65535, rounded half up."""
    s = v / 255
    light = s / 12.92 if s <= 0.04045 else ((s + 0.055) / 1.055) ** 2.4
    return math.floor(light * 65535 + 0.5)


LINEAR = [linear_of_stored(v) for v in range(256)]


def stored_of_linear(light):
    """The stored value whose light is nearest, the higher one at a tie."""
    return sum(1 for k in range(1, 256) if 2 * light >= LINEAR[k - 1] + LINEAR[k])


def lanczos3(j):
    """Lanczos' window of 3 lobes at distance j / KERNEL_STEPS, in KERNEL_ONE units."""
    if j == 0:
        return KERNEL_ONE
    t = j / KERNEL_STEPS
    value = 3 * math.sin(math.pi * t) * math.sin(math.pi * t / 3) / (math.pi * t) ** 2
    return math.floor(KERNEL_ONE * value + 0.5)


LANCZOS3 = [lanczos3(j) for j in range(3 * KERNEL_STEPS + 1)]

KERNELS = {
    "triangle": (1, lambda j: (KERNEL_ONE // KERNEL_STEPS) * (KERNEL_STEPS - j)),
    "lanczos3": (3, lambda j: LANCZOS3[j]),
}


def tables_header():
    """engine/fit/resize_tables.h, as it is checked in."""
    def rows(values, per_line):
        return "\n".join("    " + " ".join(f"{v}," for v in values[i:i + per_line])
                         for i in range(0, len(values), per_line))
    return (
        "#pragma once\n\n"
        "// Written by tests/tools/fitting_model.py --write-tables from sRGB's curve\n"
        "// and Lanczos' window, so that no machine computes them at run time.\n\n"
        "#include <cstdint>\n\n"
        "namespace kestrin {\n\n"
        "// clang-format off\n"
        "// The light of each stored value, 0 to 65535: floor(65535·l + 1/2) of sRGB's\n"
        "// l = s / 12.92 (s = v / 255 <= 0.04045) or ((s + 0.055) / 1.055)^2.4.\n"
        "inline constexpr std::uint16_t kLinearOfStored[256] = {\n"
        f"{rows(LINEAR, 12)}\n"
        "};\n\n"
        f"inline constexpr int kKernelSteps = {KERNEL_STEPS};  // entries per pixel of distance\n"
        f"inline constexpr std::int32_t kKernelOne = {KERNEL_ONE};\n\n"
        "// Lanczos' 3 lobes at distance t = j / kKernelSteps: floor(kKernelOne·K(t) + 1/2),\n"
        "// K(t) = 3·sin(πt)·sin(πt/3) / (πt)², K(0) = 1.\n"
        f"inline constexpr std::int32_t kLanczos3[3 * kKernelSteps + 1] = {{\n"
        f"{rows(LANCZOS3, 12)}\n"
        "};\n"
        "// clang-format on\n\n"
        "}  // namespace kestrin\n")


def nearest_pixel(picture, w2, h2, x, y):
    sh = len(picture)
    sw = len(picture[0])
    return picture[(2 * y + 1) * sh // (2 * h2)][(2 * x + 1) * sw // (2 * w2)]


def taps(flt, n, m, x):
    """[(source pixel, weight)] of kept pixel x of a side of n scaled to m:
    box the overlaps, a kernel its table's weight at the step nearest to the
    distance t = |(2i + 1)·m − (2x + 1)·n| / 2·max(n, m)."""
    if flt == "box":
        return [(i, overlap(i * m, (i + 1) * m, x * n, (x + 1) * n)) for i in range(n)
                if overlap(i * m, (i + 1) * m, x * n, (x + 1) * n)]
    reach, weight = KERNELS[flt]
    wide = max(n, m)
    chosen = []
    for i in range(n):
        step = (abs((2 * i + 1) * m - (2 * x + 1) * n) * KERNEL_STEPS + wide) // (2 * wide)
        if step < reach * KERNEL_STEPS:
            chosen.append((i, weight(step)))
    return chosen


def rounded(s, w):
    """s / w rounded half up (floor((2s + w) / 2w))."""
    return (2 * s + w) // (2 * w)


def carried(p, linear, by_alpha):
    """The values a resize sums: each colour's light (times alpha when the
    colours count by it) or 257 times the stored value, and 257 times alpha."""
    if not linear:
        return [257 * c for c in p]
    weight = p[3] if by_alpha else 1
    return [weight * LINEAR[c] for c in p[:3]] + [257 * p[3]]


def stored(u, linear, by_alpha):
    alpha = min(255, max(0, rounded(u[3], 257)))
    colours = []
    for c in range(3):
        value = u[c]
        if by_alpha:
            value = rounded(257 * u[c], u[3]) if u[3] > 0 else 0
        value = min(65535, max(0, value))
        colours.append(stored_of_linear(value) if linear else rounded(value, 257))
    return tuple(colours) + (alpha,)


def filtered_pixel(picture, w2, h2, x, y, rule):
    """Summed across each source row and rounded, then down and rounded."""
    flt, linear, by_alpha = rule
    sh = len(picture)
    sw = len(picture[0])
    across = taps(flt, sw, w2, x)
    down = taps(flt, sh, h2, y)
    wx = sum(w for _, w in across)
    wy = sum(w for _, w in down)
    rows = []
    for j, _ in down:
        values = [carried(picture[j][i], linear, by_alpha) for i, _ in across]
        rows.append([rounded(sum(w * v[c] for (_, w), v in zip(across, values)), wx)
                     for c in range(4)])
    u = [rounded(sum(w * row[c] for (_, w), row in zip(down, rows)), wy) for c in range(4)]
    return stored(u, linear, by_alpha)


def resize_rule(options, sw, sh, w2, h2):
    """(filter, linear, by alpha): the default box is triangle where the
    picture is scaled wider or taller than it is."""
    flt = options.get("filter")
    if flt is None:
        flt = "triangle" if w2 > sw or h2 > sh else "box"
    linear = not options.get("gamma", False)
    return flt, linear, linear and options.get("own_colours", False)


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
    rule = resize_rule(options, sw, sh, w2, h2)
    if rule[0] == "nearest":
        sample = nearest_pixel
    elif rule[0] == "box" and not rule[1]:
        sample = box_pixel
    else:
        def sample(picture, w2, h2, x, y):
            return filtered_pixel(picture, w2, h2, x, y, rule)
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
    if options.get("gamma"):
        args += ["--gamma-resize"]
    if "threshold" in options:
        args += ["--threshold", str(options["threshold"])]
    if options.get("dither", "none") != "none":
        args += ["--dither", options["dither"]]
    if "background" in options:
        args += ["--background", "%02X%02X%02X" % tuple(options["background"])]
    if options.get("invert"):
        args += ["--invert"]
    return args


# Every way of resizing: each filter in linear light, the default, and the
# stored values' box (as before linear light) and Lanczos.
RULES = [{"filter": "box"}, {"filter": "nearest"}, {"filter": "triangle"},
         {"filter": "lanczos3"}, {}, {"filter": "box", "gamma": True},
         {"filter": "lanczos3", "gamma": True}]


def rule_name(rule):
    return rule.get("filter", "default") + (" gamma" if rule.get("gamma") else "")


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
            for rule in RULES:
                if width and height:
                    fit = fits[n % 3]
                    n += 1
                    options = {"resize": (width, height), "fit": fit, **rule}
                else:
                    options = {"resize": (width, height), **rule}
                cases.append((f"{sw}x{sh} -> {width}x{height} {options.get('fit', '')} "
                              f"{rule_name(rule)}", source, False, "rgb888", options))
    # Every fit with each filter on the same shapes, turned first: nearest's
    # ties fall on the other side once the picture is mirrored.
    for fit in fits:
        for rule in RULES:
            for degrees, flip_h in ((90, False), (0, True), (270, True)):
                cases.append((f"6x4 rotate {degrees} flip {flip_h} -> 5x5 {fit} "
                              f"{rule_name(rule)}", pattern(6, 4, 3), False, "rgb888",
                              {"rotate": degrees, "flip_h": flip_h, "resize": (5, 5),
                               "fit": fit, **rule}))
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
    # The rounding corners of linear light: values at the ends and where the
    # table's steps are smallest and largest, alpha 0, 1, 127, 128, 254 and
    # 255, with each rule shrunk, enlarged and both, on odd sides. The LVGL
    # image keeps alpha and its colours count by it; the others are laid
    # over the background first.
    corners = corner_picture(13, 11)
    for width, height, fit in ((5, 4, "stretch"), (1, 1, "stretch"), (6, 0, None),
                               (27, 23, "stretch"), (40, 3, "cover"), (7, 30, "contain")):
        for rule in RULES:
            size = dict(resize=(width, height), **({"fit": fit} if fit else {}))
            for fmt in ("lvgl-argb8888", "rgb888", "alpha8"):
                cases.append((f"corners 13x11 -> {width}x{height} {fit} {rule_name(rule)} {fmt}",
                              corners, True, fmt, {**size, **rule, "background": (0, 128, 255)}))
            opaque = [[p[:3] + (255,) for p in row] for row in corners]
            cases.append((f"opaque corners 13x11 -> {width}x{height} {fit} {rule_name(rule)}",
                          opaque, False, "rgb888", {**size, **rule}))
    # Two neighbouring values averaged: the light halfway between them, where
    # the nearest stored value is a tie, for every pair.
    pairs = [[(v, 255 - v, v ^ 1, 255), (v + 1, 254 - v, (v + 1) ^ 1, 255)] for v in range(255)]
    cases.append(("every pair of neighbours halved", pairs, False, "rgb888",
                  {"resize": (1, 255), "fit": "stretch"}))
    return cases


def corner_picture(width, height):
    values = [0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 54, 55, 127, 128, 187, 188, 253, 254, 255]
    alphas = [0, 1, 127, 128, 254, 255, 255]
    return [[(values[(x + 3 * y) % len(values)], values[(2 * x + y + 5) % len(values)],
              values[(x * y + 7) % len(values)], alphas[(x + 2 * y) % len(alphas)])
             for x in range(width)] for y in range(height)]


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


def lvgl_argb8888(picture):
    """An LVGL 9 .bin image of ARGB8888: its 12-byte header, then B, G, R, A."""
    width, height = len(picture[0]), len(picture)
    header = bytes([0x19, 0x10, 0, 0]) + b"".join(
        v.to_bytes(2, "little") for v in (width, height, 4 * width, 0))
    return header + bytes(c for row in picture for p in row for c in (p[2], p[1], p[0], p[3]))


def expected_for(picture, is_rgba, fmt, options):
    if fmt == "lvgl-argb8888":
        return lvgl_argb8888(fitted(picture, {**options, "own_colours": True}))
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
    kind = ["--lvgl", "9", "--cf", "ARGB8888"] if fmt == "lvgl-argb8888" else ["-f", fmt]
    command = [convert, "-q", "-b", "-o", output] + kind + arguments(options) + [source]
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
    for size, fit, flt in (("1x1", "stretch", None), ("3x2", "cover", None), ("x5", None, None),
                           ("1x1", "stretch", "lanczos3"), ("7x3", "cover", "triangle"),
                           ("x5", None, "box")):
        output = os.path.join(where, "uniform.dat")
        command = [convert, "-q", "-b", "-o", output, "--resize", size] + \
            (["--fit", fit] if fit else []) + (["--filter", flt] if flt else []) + [source]
        result = subprocess.run(command, capture_output=True, text=True)
        got = open(output, "rb").read() if result.returncode == 0 else b""
        pixels = {"1x1": 1, "3x2": 6, "x5": 25, "7x3": 21}[size]
        if got != bytes(colour) * pixels:
            failures += 1
            print(f"FAIL 4096x4096 -> {size} {flt}: exit {result.returncode} "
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
    if len(sys.argv) == 3 and sys.argv[1] == "--write-tables":
        with open(sys.argv[2], "w") as f:
            f.write(tables_header())
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "--write-dither":
        write_dither_files(sys.argv[2])
        return 0
    convert = os.path.abspath(sys.argv[1])
    tables = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "engine", "fit",
                          "resize_tables.h")
    if open(tables).read() != tables_header():
        print(f"FAIL {tables} is not what --write-tables writes")
        return 1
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
