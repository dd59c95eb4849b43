#!/usr/bin/env python3
"""The index formats' palettes and indices, modelled from their rules alone
and the slow, literal way (every colour compared with every entry, the boxes
sorted whole, the carried errors kept per position), so that the model shares
no shortcut with kestrin-convert:

- the picture laid over the background is taken as opaque;
- no more colours than 2^N: exactly those, in order of first appearance;
- else a median cut over the colour histogram (colours in ascending order of
  R + 256 G + 65536 B + 2^24 A): the box of greatest error is split (the
  first on a tie), along its channel of greatest error (palettes of 2 to 4
  entries: its axis of greatest error in the space of R + 2G + B, 4(R − G) +
  1020, 2(R + G − 2B) + 1020 and 4A, sorted along it), where the sums of
  floor(sum^2 / weight) over the four channels of both halves are greatest;
  an error is sum of squares - floor(sum^2 / weight); each box's rounded mean
  is an entry; then up to four k-means passes over the histogram; palettes
  of more than 4 entries first count each colour (400 + (40 + C) div 2) div
  (40 + C) times, C = max - min of R, G and B, and take up to eight passes,
  each colour going to the entry of least squared distance with green's
  counted twice (lowest index on a tie);
- the nearest entry: least squared distance over R, G, B, A, lowest index on
  a tie; dithering against the palette on R, G and B, as the channel formats
  carry errors but with rows in turn left to right and right to left (the
  weights mirrored) and each wanted value kept within 24 of the pixel's
  (palettes of 2 to 4 entries: within the larger of 24 and half the spread
  below); ordered dither with the spread s the median (over the entries) of the
  largest channel difference to the nearest other entry, at least 2: cell B
  of the n x n tile adds s·((2B + 1) / 2n² - 1/2) to R, G and B, clamped to
  0 to 255, exactly (no rounding), before the nearest entry.

A given palette (an e-paper panel's inks, --palette-colors) is never chosen:
its colours are the entries in their order, the only ones chosen, the rest
0; error diffusion against it is the plain one, rows from the top each left
to right, the wanted value (2t + D) div 2D clamped to 0 to 255 and no other
limit, the errors leaving the picture dropped.

Usage: palette_model.py --write-dither DIR   the expected files of every
dither in every index format, --palette rgb888, for the 37 x 23 picture,
and of every dither against the given palettes (GIVEN: every panel, and
--palette-colors in each index format)"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fitting_model import bayer, dither_picture  # noqa: E402

DITHERS = ["none", "floyd-steinberg", "atkinson", "bayer4", "bayer8"]
BITS = {"index1": 1, "index2": 2, "index4": 4, "index8": 8}


def distance(a, b, green=1):
    return sum((green if k == 1 else 1) * (p - q) ** 2 for k, (p, q) in enumerate(zip(a, b)))


def nearest(palette, colour, green=1):
    return min(range(len(palette)), key=lambda i: (distance(palette[i], colour, green), i))


def eye_weight(colour):
    """How many times a colour counts in a palette of more than 4 entries:
    about 400 / (40 + chroma), greys most."""
    chroma = max(colour[:3]) - min(colour[:3])
    return (400 + (40 + chroma) // 2) // (40 + chroma)


def error_of(weight, sums, squares, c):
    return squares[c] - sums[c] ** 2 // weight


def stats(colours):
    weight = sum(n for _, n in colours)
    sums = [sum(n * c[k] for c, n in colours) for k in range(4)]
    squares = [sum(n * c[k] ** 2 for c, n in colours) for k in range(4)]
    return weight, sums, squares


def box_error(colours):
    weight, sums, squares = stats(colours)
    return sum(error_of(weight, sums, squares, c) for c in range(4))


def mean(colours):
    weight, sums, _ = stats(colours)
    return tuple((s + weight // 2) // weight for s in sums)


def hue_space(colour):
    """Lightness R + 2G + B beside the opposed hues 4(R − G) and 2(R + G − 2B),
    and 4A, each made 0 or more."""
    r, g, b, a = colour
    return (r + 2 * g + b, 4 * (r - g) + 1020, 2 * (r + g - 2 * b) + 1020, 4 * a)


def split(colours, hues):
    """Along the channel of greatest error, or for palettes of 2 to 4 entries
    the hue space's axis of greatest error; where the halves' errors over
    R, G, B and A are least."""
    place = hue_space if hues else (lambda colour: colour)
    weight, sums, squares = stats([(place(c), n) for c, n in colours])
    errors = [error_of(weight, sums, squares, c) for c in range(4)]
    axis = errors.index(max(errors))
    colours = sorted(colours, key=lambda cn: place(cn[0])[axis])
    best, best_score = 1, -1
    for k in range(1, len(colours)):
        if place(colours[k - 1][0])[axis] == place(colours[k][0])[axis]:
            continue
        left, right = stats(colours[:k]), stats(colours[k:])
        score = sum(left[1][c] ** 2 // left[0] + right[1][c] ** 2 // right[0] for c in range(4))
        if score > best_score:
            best, best_score = k, score
    return colours[:best], colours[best:]


def choose_palette(pixels, size):
    seen = []
    for p in pixels:
        if p not in seen:
            seen.append(p)
            if len(seen) > size:
                break
    if len(seen) <= size:
        return seen, True
    counts = {}
    for p in pixels:
        counts[p] = counts.get(p, 0) + 1
    histogram = sorted(counts.items(), key=lambda cn: cn[0][0] | cn[0][1] << 8 |
                       cn[0][2] << 16 | cn[0][3] << 24)
    eye = size > 4
    if eye:
        histogram = [(c, n * eye_weight(c)) for c, n in histogram]
    boxes = [histogram]
    while len(boxes) < size:
        errors = [box_error(box) for box in boxes]
        if max(errors) <= 0:
            break
        chosen = errors.index(max(errors))
        boxes[chosen], right = split(boxes[chosen], size <= 4)
        boxes.append(right)
    palette = [mean(box) for box in boxes]
    for _ in range(8 if eye else 4):
        members = [[] for _ in palette]
        for colour, n in histogram:
            members[nearest(palette, colour, 2 if eye else 1)].append((colour, n))
        moved = [mean(m) if m else palette[i] for i, m in enumerate(members)]
        if moved == palette:
            break
        palette = moved
    return palette, False


def spread(palette):
    steps = []
    for i, a in enumerate(palette):
        others = [j for j in range(len(palette)) if j != i]
        j = min(others, key=lambda j: (distance(a, palette[j]), j))
        steps.append(max(abs(a[c] - palette[j][c]) for c in range(3)))
    steps.sort()
    return max(2, steps[len(steps) // 2])


def plain_diffusion(rows, palette, method):
    """Error diffusion against a given palette: rows left to right, nothing
    limits the wanted values but 0 to 255."""
    if method == "floyd-steinberg":
        d, weights = 16, [(1, 0, 7), (-1, 1, 3), (0, 1, 5), (1, 1, 1)]
    else:
        d, weights = 8, [(1, 0, 1), (2, 0, 1), (-1, 1, 1), (0, 1, 1), (1, 1, 1), (0, 2, 1)]
    height, width = len(rows), len(rows[0])
    out = [[0] * width for _ in range(height)]
    carried = {}
    for y in range(height):
        for x in range(width):
            pixel = rows[y][x]
            wanted = [min(255, max(0, (2 * (d * pixel[c] + carried.get((x, y, c), 0)) + d) //
                                   (2 * d))) for c in range(3)]
            i = nearest(palette, tuple(wanted) + (pixel[3],))
            out[y][x] = i
            for c in range(3):
                e = wanted[c] - palette[i][c]
                for dx, dy, w in weights:
                    if 0 <= x + dx < width and y + dy < height:
                        key = (x + dx, y + dy, c)
                        carried[key] = carried.get(key, 0) + w * e
    return out


def given_indices(rows, palette, method):
    if method in ("floyd-steinberg", "atkinson"):
        return plain_diffusion(rows, palette, method)
    return indices(rows, palette, False, method)


# The panels' inks in index order, and each ink's code (None: two planes, the
# black one then the colour one, 0 where the plane's ink is, else 1).
PANELS = {
    "bw": ([0x000000, 0xFFFFFF], [0, 1], 1),
    "bwr": ([0x000000, 0xFFFFFF, 0xFF0000], None, 1),
    "bwy": ([0x000000, 0xFFFFFF, 0xFFFF00], None, 1),
    "bwry": ([0x000000, 0xFFFFFF, 0xFFFF00, 0xFF0000], [0, 1, 2, 3], 2),
    "acep7": ([0x000000, 0xFFFFFF, 0x00FF00, 0x0000FF, 0xFF0000, 0xFFFF00, 0xFF8000],
              [0, 1, 2, 3, 4, 5, 6], 4),
    "spectra6": ([0x000000, 0xFFFFFF, 0xFFFF00, 0xFF0000, 0x0000FF, 0x00FF00],
                 [0, 1, 2, 3, 5, 6], 4),
}
# --palette-colors for each index format: fewer colours than it holds, so
# that unused entries stay 0, and index8 with every entry given.
GIVEN_COLOURS = {
    "index1": [0x102030, 0xF0E0D0],
    "index2": [0x000000, 0xFFFFFF, 0xFF0000],
    "index4": [0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x808080],
    "index8": [(i * 0x010101 * 37) & 0xFFFFFF ^ (i * 97 << 8 & 0xFF00) for i in range(256)],
}


def entries_of(colours):
    return [(c >> 16, c >> 8 & 255, c & 255, 255) for c in colours]


def packed(rows_of_codes, bits, white):
    data = bytearray()
    per = 8 // bits
    for row in rows_of_codes:
        row = row + [white] * (-len(row) % per)
        for start in range(0, len(row), per):
            byte = 0
            for k, code in enumerate(row[start:start + per]):
                byte |= code << (8 - bits - k * bits)
            data.append(byte)
    return bytes(data)


def panel_bytes(picture, panel, method):
    """A panel's binary file: its planes one after the other."""
    inks, codes, bits = PANELS[panel]
    rows = [[(r, g, b, 255) for r, g, b, _ in row] for row in picture]
    chosen = given_indices(rows, entries_of(inks), method)
    if codes is not None:
        return packed([[codes[i] for i in row] for row in chosen], bits, codes[1])
    return b"".join(packed([[0 if i == ink else 1 for i in row] for row in chosen], 1, 1)
                    for ink in (0, 2))


def given_bytes(picture, fmt, method):
    """-f indexN --palette rgb888 --palette-colors: the given entries, then 0."""
    bits = BITS[fmt]
    rows = [[(r, g, b, 255) for r, g, b, _ in row] for row in picture]
    palette = entries_of(GIVEN_COLOURS[fmt])
    data = bytearray()
    for i in range(1 << bits):
        data += bytes(palette[i][:3]) if i < len(palette) else bytes(3)
    data += packed(given_indices(rows, palette, method), bits, 0) if bits < 8 else \
        bytes(i for row in given_indices(rows, palette, method) for i in row)
    return bytes(data)


def indices(rows, palette, exact, method):
    height, width = len(rows), len(rows[0])
    if exact or len(palette) < 2:
        method = "none"
    out = [[0] * width for _ in range(height)]
    if method == "none":
        for y in range(height):
            for x in range(width):
                out[y][x] = nearest(palette, rows[y][x])
    elif method.startswith("bayer"):
        # In units of 1/2n² of a level: the offset s·(2B + 1 - n²) of cell B,
        # added to R, G and B and clamped, then the nearest entry.
        n = int(method[5:])
        matrix, s, k = bayer(n), spread(palette), 2 * n * n
        scaled = [tuple(k * c for c in entry) for entry in palette]
        for y in range(height):
            for x in range(width):
                o = s * (2 * matrix[y % n][x % n] + 1 - n * n)
                r, g, b, a = rows[y][x]
                out[y][x] = nearest(scaled, tuple(min(255 * k, max(0, k * v + o))
                                                  for v in (r, g, b)) + (k * a,))
    else:
        if method == "floyd-steinberg":
            d, weights = 16, [(1, 0, 7), (-1, 1, 3), (0, 1, 5), (1, 1, 1)]
        else:
            d, weights = 8, [(1, 0, 1), (2, 0, 1), (-1, 1, 1), (0, 1, 1), (1, 1, 1), (0, 2, 1)]
        # Rows in turn left to right and right to left, the weights
        # mirrored; each wanted value within the limit of the pixel's, and 0
        # to 255.
        limit = max(24, spread(palette) // 2) if len(palette) <= 4 else 24
        carried = {}
        for y in range(height):
            step = 1 if y % 2 == 0 else -1
            for x in (range(width) if step == 1 else reversed(range(width))):
                pixel = rows[y][x]
                wanted = []
                for c in range(3):
                    t = d * pixel[c] + carried.get((x, y, c), 0)
                    v = (2 * t + d) // (2 * d)
                    wanted.append(min(255, pixel[c] + limit, max(0, pixel[c] - limit, v)))
                i = nearest(palette, tuple(wanted) + (pixel[3],))
                out[y][x] = i
                for c in range(3):
                    e = wanted[c] - palette[i][c]
                    for dx, dy, w in weights:
                        dx *= step
                        if 0 <= x + dx < width and y + dy < height:
                            key = (x + dx, y + dy, c)
                            carried[key] = carried.get(key, 0) + w * e
    return out


def output_bytes(picture, fmt, method):
    """A binary file with --palette rgb888: every entry's R, G, B (unused 0),
    then the indices packed leftmost highest, each row starting a byte."""
    bits = BITS[fmt]
    rows = [[(r, g, b, 255) for r, g, b, _ in row] for row in picture]
    palette, exact = choose_palette([p for row in rows for p in row], 1 << bits)
    data = bytearray()
    for i in range(1 << bits):
        data += bytes(palette[i][:3]) if i < len(palette) else bytes(3)
    for row in indices(rows, palette, exact, method):
        for start in range(0, len(row), 8 // bits):
            byte = 0
            for k, index in enumerate(row[start:start + 8 // bits]):
                byte |= index << (8 - bits - k * bits)
            data.append(byte)
    return bytes(data)


def main():
    if len(sys.argv) != 3 or sys.argv[1] != "--write-dither":
        print(__doc__)
        return 64
    picture = dither_picture()
    for fmt in BITS:
        for method in DITHERS:
            with open(os.path.join(sys.argv[2], f"{method}_{fmt}.dat.expected"), "wb") as f:
                f.write(output_bytes(picture, fmt, method))
    for method in DITHERS:
        for panel in PANELS:
            with open(os.path.join(sys.argv[2], f"{method}_panel_{panel}.dat.expected"),
                      "wb") as f:
                f.write(panel_bytes(picture, panel, method))
        for fmt in BITS:
            with open(os.path.join(sys.argv[2], f"{method}_{fmt}_given.dat.expected"),
                      "wb") as f:
                f.write(given_bytes(picture, fmt, method))
    # The colours given, for the command lines: FORMAT, tab, RRGGBB,RRGGBB,...
    with open(os.path.join(sys.argv[2], "given_colours.txt"), "w", newline="\n") as f:
        for fmt, colours in GIVEN_COLOURS.items():
            f.write(fmt + "\t" + ",".join("%06X" % c for c in colours) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
