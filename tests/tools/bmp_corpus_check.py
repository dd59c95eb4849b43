#!/usr/bin/env python3
"""BMPs of every kind, written by Pillow and ImageMagick or packed by hand
where no producer writes them, then cut short at every boundary: each one
converted by kestrin-convert and compared byte for byte with a model of the
decoding rules written here, apart from the engine. The model is checked in
turn against Pillow's decoding of every file Pillow reads; where Pillow
departs from the rules, the case says how, and that is checked instead.

Usage: bmp_corpus_check.py KESTRIN_CONVERT"""

import io
import os
import random
import resource
import struct
import subprocess
import sys

from PIL import Image

from check_run import Tally, imagemagick_missing, scratch_folder

KNOWN_HEADERS = (12, 40, 52, 56, 64, 108, 124)


# --------------------------------------------------------------- the model

def scale(value, bits):
    """A channel of n bits as 8: round(v * 255 / (2^n - 1)), halves up."""
    if bits == 0:
        return 0
    most = (1 << bits) - 1
    return (2 * value * 255 + most) // (2 * most)


def mask_channel(mask):
    if mask == 0:
        return (0, 0)
    shift = (mask & -mask).bit_length() - 1
    return (shift, bin(mask).count("1"))


def model(data):
    """(description, width, height, [(r, g, b, a)] top row first), or the
    refusal text."""
    u16 = lambda at: struct.unpack_from("<H", data, at)[0]
    u32 = lambda at: struct.unpack_from("<I", data, at)[0]
    i32 = lambda at: struct.unpack_from("<i", data, at)[0]
    if len(data) < 18:
        return "truncated BMP header"
    size = u32(14)
    if size not in KNOWN_HEADERS:
        return f"unsupported BMP header size {size}"
    if len(data) < 14 + size:
        return "truncated BMP header"
    if size == 12:
        width, height, bits, compression, used = u16(18), u16(20), u16(24), 0, 0
    else:
        width, height, bits, compression, used = i32(18), i32(22), u16(28), u32(30), u32(46)
    os2 = size == 64
    if compression == 4:
        return ("BMP compression RLE24 is not supported" if os2 or bits == 24
                else "BMP with embedded JPEG data is not supported")
    if compression == 5:
        return "BMP with embedded PNG data is not supported"
    if compression == 3 and os2:
        return "BMP compression Huffman 1D is not supported"
    if compression > 6 or (os2 and compression > 4):
        return f"unknown BMP compression {compression}"
    if compression == 0 and bits not in (1, 4, 8, 16, 24, 32):
        return f"BMP of {bits} bit/pixel is not supported"
    if compression == 1 and bits != 8:
        return f"BMP compression RLE8 with {bits} bit/pixel"
    if compression == 2 and bits != 4:
        return f"BMP compression RLE4 with {bits} bit/pixel"
    if compression in (3, 6) and bits not in (16, 24, 32):
        return f"BMP bit fields with {bits} bit/pixel"
    top_down = height < 0
    height = abs(height)
    if width <= 0 or height <= 0:
        return f"picture has no pixels ({width} x {height})"
    if width > 65535 or height > 65535 or width * height > 1000000000:
        return (f"picture too large: {width} x {height} pixels "
                "(at most 65535 on a side and 1000000000 in all)")
    rle = compression in (1, 2)
    if rle and top_down:
        return "top-down BMP with RLE compression"
    at = 14 + size
    masks = palette = None
    if bits > 8:
        masks = [0x7C00, 0x3E0, 0x1F, 0] if bits == 16 else [0xFF0000, 0xFF00, 0xFF, 0]
        if compression in (3, 6):
            if size == 40:
                count = 4 if compression == 6 else 3
                if len(data) < at + 4 * count:
                    return "truncated BMP header"
                masks[:count] = struct.unpack_from(f"<{count}I", data, at)
            else:
                masks[:3] = struct.unpack_from("<3I", data, 54)
        # Decided: the header's alpha mask holds for uncompressed 32 bits.
        if size >= 56 and (compression != 0 or bits == 32):
            masks[3] = u32(66)
        seen = 0
        for mask in masks:
            if mask == 0:
                continue
            if bits < 32 and mask >> bits:
                return f"BMP channel mask 0x{mask:08X} lies outside its {bits}-bit pixel"
            shift, n = mask_channel(mask)
            if mask >> shift != (1 << n) - 1:
                return f"BMP channel mask 0x{mask:08X} is not contiguous"
            if seen & mask:
                return "BMP channel masks overlap"
            seen |= mask
    else:
        count = used or 1 << bits
        if count > 1 << bits:
            return "BMP palette larger than its depth allows"
        entry = 3 if size == 12 else 4
        if len(data) < at + entry * count:
            return "truncated BMP palette"
        palette = [(data[at + entry * i + 2], data[at + entry * i + 1], data[at + entry * i])
                   for i in range(count)]
    offset = u32(10)
    if offset >= len(data):
        return "BMP pixel data starts past the end of the file"
    rows = [[(0, 0, 0, 0)] * width for _ in range(height)]  # file order
    if rle:
        refusal = rle_rows(data[offset:], bits == 4, width, height, palette, rows)
        if refusal:
            return refusal
        rows.reverse()
        return "BMP, RLE4" if bits == 4 else "BMP, RLE8", width, height, sum(rows, [])
    stride = (width * bits + 31) // 32 * 4
    if len(data) - offset < stride * height:
        return "truncated BMP pixel data"
    for y in range(height):
        line = data[offset + y * stride:offset + (y + 1) * stride]
        number = int.from_bytes(line, "big")  # leftmost pixel in the highest bits
        for x in range(width):
            if palette is not None:
                index = number >> (stride * 8 - (x + 1) * bits) & ((1 << bits) - 1)
                if index >= len(palette):
                    return "BMP pixel index past the palette"
                rows[y][x] = palette[index] + (255,)
            else:
                value = int.from_bytes(line[x * bits // 8:(x + 1) * bits // 8], "little")
                rows[y][x] = tuple(scale((value & m) >> mask_channel(m)[0], mask_channel(m)[1])
                                   for m in masks)
                if masks[3] == 0:
                    rows[y][x] = rows[y][x][:3] + (255,)
    if not top_down:
        rows.reverse()
    pixels = sum(rows, [])
    alpha = masks is not None and masks[3] != 0
    if alpha and all(p[3] == 0 for p in pixels):
        pixels = [p[:3] + (255,) for p in pixels]
        alpha = False
    if palette is not None:
        return f"BMP, {bits} bit/pixel with palette", width, height, pixels
    return f"BMP, {bits} bit/pixel" + (" with alpha" if alpha else ""), width, height, pixels


def rle_rows(stream, rle4, width, height, palette, rows):
    """Fills `rows` (bottom row first); the refusal text or None."""
    x = y = at = 0

    def put(index):
        nonlocal x
        if index >= len(palette):
            return False
        if x < width:  # runs past the row's end are dropped
            rows[y][x] = palette[index] + (255,)
            x += 1
        return True

    while not (y >= height or (y == height - 1 and x == width)):
        if len(stream) - at < 2:
            return "damaged BMP RLE data"
        count, value = stream[at], stream[at + 1]
        at += 2
        if count:
            nibbles = (value >> 4, value & 15)
            for k in range(count):
                if x < width and not put(nibbles[k % 2] if rle4 else value):
                    return "BMP pixel index past the palette"
        elif value == 0:
            x, y = 0, y + 1
        elif value == 1:
            break
        elif value == 2:
            if len(stream) - at < 2:
                return "damaged BMP RLE data"
            x, y = x + stream[at], y + stream[at + 1]
            at += 2
            if x > width or y > height or (y == height and x > 0):
                return "damaged BMP RLE data"
        else:
            size = (value + 1) // 2 if rle4 else value
            if len(stream) - at < size:
                return "damaged BMP RLE data"
            body = stream[at:at + size]
            pixels = [n for b in body for n in (b >> 4, b & 15)][:value] if rle4 else body
            for index in pixels:
                if x < width and not put(index):
                    return "BMP pixel index past the palette"
            at += size + size % 2
    return None


# ---------------------------------------------------------- hand-made files

def bmp(width, height, bits, pixels, *, header=40, compression=0, palette=None, masks=None,
        used=0, offset=None):
    """A BMP file; `pixels` are the bytes of the pixel data as stored."""
    if header == 12:
        info = struct.pack("<IHHHH", 12, width, height, 1, bits)
        table = b"".join(bytes((b, g, r)) for r, g, b in palette or [])
    else:
        info = struct.pack("<IiiHHIIiiII", header, width, height, 1, bits, compression,
                           len(pixels), 2835, 2835, used, 0)
        if header >= 52:
            info += struct.pack("<4I", *((masks or []) + [0, 0, 0, 0])[:4])[:header - 40]
        info = info[:header] + bytes(max(0, header - len(info)))
        table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette or [])
        if header == 40 and masks:
            table = struct.pack(f"<{len(masks)}I", *masks) + table
    start = 14 + len(info) + len(table) if offset is None else offset
    body = info + table
    return b"BM" + struct.pack("<IHHI", 14 + len(body) + len(pixels), 0, 0, start) + body + pixels


def packed_rows(values, width, bits):
    """Rows of numbers of `bits` bits, leftmost first, each padded to 4 bytes."""
    out = b""
    for row in values:
        if bits >= 8:
            line = b"".join(v.to_bytes(bits // 8, "little") for v in row)
        else:
            number = 0
            for v in row:
                number = number << bits | v
            total = (width * bits + 7) // 8 * 8
            line = (number << (total - width * bits)).to_bytes(total // 8, "big")
        out += line + bytes(-len(line) % 4)
    return out


def grid(rng, width, height, most):
    return [[rng.randrange(most + 1) for _ in range(width)] for _ in range(height)]


def colours(rng, count):
    return [tuple(rng.randrange(256) for _ in range(3)) for _ in range(count)]


def hand_made(rng):
    """(name, bytes, how Pillow relates): the kinds no producer writes, each
    escape of the RLE streams, and each refusal."""
    p16, p2, p256 = colours(rng, 16), colours(rng, 2), colours(rng, 256)
    cases = []
    add = lambda name, data, pillow="none": cases.append((name, data, pillow))
    # Palettes: OS/2's three-byte entries, a palette shorter than the depth,
    # rows stored top row first.
    for bits, pal in ((1, p2), (4, p16), (8, p256)):
        add(f"os2-{bits}", bmp(33, 5, bits, packed_rows(grid(rng, 33, 5, len(pal) - 1), 33,
                                                        bits), header=12, palette=pal), "same")
    add("os2-24", bmp(5, 3, 24, packed_rows(grid(rng, 5, 3, 0xFFFFFF), 5, 24), header=12), "same")
    add("short-palette", bmp(7, 3, 8, packed_rows(grid(rng, 7, 3, 4), 7, 8), palette=p256[:5],
                             used=5), "same")
    add("top-down-8", bmp(6, -4, 8, packed_rows(grid(rng, 6, 4, 255), 6, 8), palette=p256),
        "same")
    add("top-down-24", bmp(5, -3, 24, packed_rows(grid(rng, 5, 3, 0xFFFFFF), 5, 24)), "same")
    # 16 bits without compression are 5-5-5, the top bit unused. Pillow
    # scales 5 bits by truncating v * 255 / 31; the rules round.
    add("rgb555", bmp(7, 3, 16, packed_rows(grid(rng, 7, 3, 0xFFFF), 7, 16)), "truncates")
    # Masks in the 52- and 56-byte headers, which Pillow 9.4 does not read;
    # masks wider than 8 bits; the masks of every channel depth 1 to 8 and 10.
    add("v2-565", bmp(7, 3, 16, packed_rows(grid(rng, 7, 3, 0xFFFF), 7, 16), header=52,
                      compression=3, masks=[0xF800, 0x7E0, 0x1F]))
    add("v3-alpha", bmp(5, 3, 32, packed_rows(grid(rng, 5, 3, 0xFFFFFFFF), 5, 32), header=56,
                        compression=3, masks=[0xFF0000, 0xFF00, 0xFF, 0xFF000000]))
    add("ten-bits", bmp(5, 3, 32, packed_rows(grid(rng, 5, 3, 0xFFFFFFFF), 5, 32), header=124,
                        compression=3, masks=[0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000]))
    for n in range(1, 9):
        values = [[v * (1 << n) // 8 for v in range(8)] + [(1 << n) - 1]] * 2
        add(f"channel-{n}", bmp(9, 2, 16, packed_rows([[v << 8 | v for v in row]
                                                       for row in values], 9, 16),
                                compression=3, masks=[(1 << n) - 1, ((1 << n) - 1) << 8, 0]))
    add("alphabitfields", bmp(5, 3, 32, packed_rows(grid(rng, 5, 3, 0xFFFFFFFF), 5, 32),
                              compression=6, masks=[0xFF00, 0xFF0000, 0xFF000000, 0xFF]))
    # Pillow reads the 40-byte header's three masks like the rules.
    add("v3-masks-after", bmp(5, 3, 32, packed_rows(grid(rng, 5, 3, 0xFFFFFFFF), 5, 32),
                              compression=3, masks=[0xFF0000, 0xFF00, 0xFF]), "same")
    # V4 with alpha, read by Pillow as the rules read it.
    add("v4-alpha", bmp(5, 3, 32, packed_rows(grid(rng, 5, 3, 0xFFFFFFFF), 5, 32), header=108,
                        compression=3, masks=[0xFF0000, 0xFF00, 0xFF, 0xFF000000]), "same")
    # Uncompressed 32 bits under a V5 header's alpha mask: the rules use the
    # alpha, Pillow ignores it. All alpha 0 counts as opaque; Pillow keeps it.
    add("v5-rgb-alpha", bmp(5, 3, 32, packed_rows(grid(rng, 5, 3, 0xFFFFFFFF), 5, 32),
                            header=124, masks=[0xFF0000, 0xFF00, 0xFF, 0xFF000000]),
        "ignores alpha")
    add("v5-alpha-zero", bmp(5, 3, 32, packed_rows(grid(rng, 5, 3, 0xFFFFFF), 5, 32),
                             header=124, compression=3, masks=[0xFF0000, 0xFF00, 0xFF,
                                                               0xFF000000]), "alpha zero")
    # RLE4 as a producer would write it: runs, even absolute runs, a line
    # end for each row and the end of the bitmap.
    rows = [bytes((2, 0x12, 0, 4, 0x34, 0x56, 0, 0)), bytes((3, 0xF0, 3, 0x0A, 0, 0)),
            bytes((2, 0xCD, 4, 0xEF, 0, 1))]
    add("rle4", bmp(6, 3, 4, b"".join(rows), compression=2, palette=p16), "same")
    # Every escape: odd absolute runs and their padding, a move that leaves
    # pixels unset (transparent), runs past the row's end, no end of bitmap.
    # Pillow reads four bytes for a move and an odd RLE4 absolute run one
    # pixel short, and paints unset pixels with entry 0.
    stream = bytes((0, 5, 0x12, 0x34, 0x50, 0, 0, 2, 1, 0, 0, 3, 0x6A, 0xB0, 0, 0,
                    0, 2, 2, 1, 9, 0x77))
    add("rle4-escapes", bmp(7, 3, 4, stream, compression=2, palette=p16))
    stream = bytes((0, 3, 9, 8, 7, 0, 3, 1, 0, 0, 0, 2, 2, 1, 4, 200, 0, 0, 0, 4, 1, 2, 3, 4,
                    6, 5))
    add("rle8-escapes", bmp(6, 3, 8, stream, compression=1, palette=p256))
    add("rle8-end-at-once", bmp(4, 2, 8, bytes((0, 1)), compression=1, palette=p256))
    return cases


def refusals(rng):
    """(name, bytes): files the rules refuse, each for its own reason."""
    p256 = colours(rng, 256)
    pixels8 = packed_rows([[1, 2, 3]] * 2, 3, 8)
    pixels16 = packed_rows([[1, 2, 3]] * 2, 3, 16)
    pixels32 = packed_rows([[1, 2, 3]] * 2, 3, 32)
    return [
        ("index", bmp(3, 2, 8, packed_rows([[1, 5, 3]] * 2, 3, 8), palette=p256[:5], used=5)),
        ("rle-index", bmp(3, 2, 8, bytes((3, 7, 0, 1)), compression=1, palette=p256[:5],
                          used=5)),
        ("palette-too-big", bmp(3, 2, 8, pixels8, palette=p256, used=257)),
        ("width-0", bmp(0, 2, 8, pixels8, palette=p256)),
        ("height-0", bmp(3, 0, 8, pixels8, palette=p256)),
        ("width-negative", bmp(-3, 2, 8, pixels8, palette=p256)),
        ("side-too-long", bmp(65536, 1, 32, pixels32)),
        ("too-many-pixels", bmp(40000, 30000, 32, pixels32)),
        ("jpeg", bmp(3, 2, 0, pixels8, compression=4)),
        ("rle24", bmp(3, 2, 24, pixels8, compression=4)),
        ("png", bmp(3, 2, 0, pixels8, compression=5)),
        ("compression-9", bmp(3, 2, 24, pixels8, compression=9)),
        ("os2-huffman", bmp(3, 2, 1, pixels8, header=64, compression=3)),
        ("header-20", bmp(3, 2, 8, pixels8, header=20)),
        ("two-bits", bmp(3, 2, 2, pixels8, palette=p256[:4])),
        ("rle8-4-bits", bmp(3, 2, 4, pixels8, compression=1, palette=p256[:16])),
        ("bitfields-8-bits", bmp(3, 2, 8, pixels8, compression=3, masks=[0xE0, 0x1C, 3])),
        ("not-contiguous", bmp(3, 2, 16, pixels16, compression=3, masks=[0xF0F0, 0xF00, 0xF])),
        ("overlap", bmp(3, 2, 16, pixels16, compression=3, masks=[0xF800, 0xFE0, 0x1F])),
        ("outside", bmp(3, 2, 16, pixels16, compression=3, masks=[0x1F000, 0x7E0, 0x1F])),
        ("rgb-alpha-overlap", bmp(3, 2, 32, pixels32, header=124, masks=[0, 0, 0, 0xFF])),
        ("top-down-rle", bmp(3, -2, 8, bytes((3, 1, 0, 1)), compression=1, palette=p256)),
        ("offset-past-end", bmp(3, 2, 8, pixels8, palette=p256, offset=4000)),
        ("rle-move-out", bmp(3, 2, 8, bytes((0, 2, 4, 0, 0, 1)), compression=1, palette=p256)),
        ("rle-move-above", bmp(3, 2, 8, bytes((0, 2, 1, 2, 0, 1)), compression=1,
                               palette=p256)),
        ("rle-cut-short", bmp(3, 2, 8, bytes((3, 1, 0, 0, 2, 1)), compression=1,
                              palette=p256)),
    ]


# ------------------------------------------------------ the real producers

def produced(where, rng):
    """(name, bytes, how Pillow relates) for what Pillow and ImageMagick write."""
    width, height = 13, 7
    rgba = Image.new("RGBA", (width, height))
    rgba.putdata([tuple(rng.randrange(256) for _ in range(3)) + (rng.choice((0, 40, 255)),)
                  for _ in range(width * height)])
    rgb = rgba.convert("RGB")
    cases = []

    def pillow(name, image):
        out = io.BytesIO()
        image.save(out, "BMP")
        cases.append((name, out.getvalue(), "same"))

    pillow("pillow-1", rgb.convert("1"))
    pillow("pillow-L", rgb.convert("L"))
    pillow("pillow-P", rgb.convert("P", palette=Image.ADAPTIVE, colors=50))
    pillow("pillow-RGB", rgb)
    # Pillow writes RGBA as uncompressed 32 bits under a 40-byte header: no
    # alpha mask, so the fourth byte is unused by both.
    pillow("pillow-RGBA", rgba)
    png = os.path.join(where, "source.png")
    rgba.save(png)
    ppm = os.path.join(where, "source.ppm")
    rgb.save(ppm)
    for name, source, arguments, relation in (
            ("im-bilevel", ppm, ["-type", "bilevel", "BMP3:"], "same"),
            ("im-16-colours", ppm, ["-colors", "16", "-type", "palette", "BMP3:"], "same"),
            ("im-palette", png, ["-type", "palette", "-compress", "None", "BMP3:"], "same"),
            ("im-rle8", png, ["-type", "palette", "BMP3:"], "same"),
            ("im-rle8-v5", png, ["-type", "palette", "-compress", "RLE", "BMP:"], "same"),
            ("im-os2", png, ["-type", "palette", "BMP2:"], "same"),
            ("im-24", ppm, ["BMP3:"], "same"),
            ("im-v5-alpha", png, ["-type", "TrueColorAlpha", "BMP:"], "same"),
            # Pillow truncates where the rules round, and reads 1555 as 555.
            ("im-rgb565", ppm, ["-define", "bmp:subtype=RGB565", "BMP:"], "truncates"),
            ("im-argb1555", png, ["-define", "bmp:subtype=ARGB1555", "BMP:"],
             "truncates, ignores alpha"),
            ("im-argb4444", png, ["-define", "bmp:subtype=ARGB4444", "BMP:"], "none")):
        path = os.path.join(where, name + ".bmp")
        prefix = arguments.pop()
        subprocess.run(["convert", source] + arguments + [prefix + path], check=True)
        with open(path, "rb") as f:
            cases.append((name, f.read(), relation))
    return cases


# ------------------------------------------------------------ the checks

def pillow_agrees(data, decoded, relation):
    """Empty when Pillow's decoding of `data` relates to the model's as the
    case says, else what differs."""
    if relation == "none":
        return ""
    _, width, height, pixels = decoded
    image = Image.open(io.BytesIO(data))
    theirs = list(image.convert("RGBA").getdata())
    if image.size != (width, height):
        return f"Pillow's size {image.size}"
    for at, (ours, its) in enumerate(zip(pixels, theirs)):
        if "ignores alpha" in relation:
            ours = ours[:3] + (255,)
        if relation == "alpha zero":
            ours = ours[:3] + (0,)
        if "truncates" in relation:
            near = all(0 <= o - i <= 1 for o, i in zip(ours[:3], its[:3])) and ours[3] == its[3]
        else:
            near = ours == its
        if not near:
            return f"pixel {at}: model {ours}, Pillow {its}"
    return ""


def composite(pixels, background):
    return bytes((c * a + background * (255 - a) + 127) // 255
                 for r, g, b, a in pixels for c in (r, g, b))


def run(convert, where, arguments, paths):
    out = os.path.join(where, "out.dat")
    if os.path.exists(out):
        os.remove(out)
    result = subprocess.run([convert, "-b", "-o", out] + arguments + paths,
                            capture_output=True, text=True, cwd=where)
    data = None
    if os.path.exists(out):
        with open(out, "rb") as f:
            data = f.read()
    return result, data


def check(convert, where, name, data, expected, alpha8, good):
    """Kestrin's outputs of one file against the model's; the problems."""
    path = os.path.join(where, name + ".bmp")
    with open(path, "wb") as f:
        f.write(data)
    problems = []
    if isinstance(expected, str):
        # Refused: its own line, the next input still read, no output kept.
        # A file under 54 bytes goes the plain bitmap's way unless alpha is
        # asked for; that way ends as it always has.
        short = len(data) < 54
        if short and not alpha8:
            return []
        result, out = run(convert, where, ["-f", "alpha8"] if short else
                          ["--background", "000000"], [path, good])
        line = f"kestrin-convert: {path}: {expected}\n"
        if result.returncode != 1 or not result.stderr.startswith(line) \
                or result.stderr.count("\n") != 1 or out is not None \
                or not result.stdout.endswith("OK - Conversion finished\nFiles closed\n"):
            problems.append(f"exit {result.returncode}, stderr {result.stderr!r}, "
                            f"output {'kept' if out is not None else 'none'}; "
                            f"expected {expected!r}")
        return problems
    description, width, height, pixels = expected
    runs = [(["--background", "000000"], composite(pixels, 0)),
            (["--background", "FFFFFF"], composite(pixels, 255))]
    if alpha8:
        runs.append((["-f", "alpha8"], bytes(p[3] for p in pixels)))
    for arguments, wanted in runs:
        result, out = run(convert, where, arguments, [path])
        if result.returncode != 0 or out != wanted:
            problems.append(f"{' '.join(arguments)}: exit {result.returncode} "
                            f"{result.stderr.strip()}\n  got      {(out or b'').hex()}\n"
                            f"  expected {wanted.hex()}")
        elif arguments == ["-f", "alpha8"] and \
                f"picture format: {description}\n" not in result.stdout:
            problems.append(f"log without \"picture format: {description}\"")
    return problems


def cut_points(data):
    """Where a file is cut (still "BM", so that it is a BMP): at and beside each boundary of its headers,
    palette and rows, and inside each; each byte of an RLE stream's start and end."""
    size = struct.unpack_from("<I", data, 14)[0]
    offset = struct.unpack_from("<I", data, 10)[0]
    points = {2, 13, 14, 17, 18, 14 + size - 1, 14 + size, (14 + size + offset) // 2,
              offset - 1, offset, offset + 1, len(data) - 1}
    compression = struct.unpack_from("<I", data, 30)[0] if size > 12 else 0
    if compression in (1, 2):
        # Every escape is met in a stream's first rows and at its end.
        points.update(range(offset, min(len(data), offset + 48)))
        points.update(range(len(data) - 8, len(data)))
    else:
        width, height = struct.unpack_from("<ii" if size > 12 else "<HH", data, 18)
        bits = struct.unpack_from("<H", data, 28 if size > 12 else 24)[0]
        stride = (width * bits + 31) // 32 * 4
        for row in range(abs(height)):
            points.update((offset + row * stride, offset + row * stride + stride // 2))
    return sorted(p for p in points if 0 < p < len(data))


def peak_memory_within_bounds(convert, where):
    """A 4096 x 4096 RLE8 picture, refused for the size that --resize would
    make of it after it is decoded: its peak memory within 4 bytes a pixel and
    16 MB (plus what the program holds before it reads a picture)."""
    with open(convert, "rb") as f:
        if b"__asan_init" in f.read():
            return []  # the sanitizers' own memory is no measure
    path = os.path.join(where, "large-rle.bmp")
    with open(path, "wb") as f:
        f.write(bmp(4096, 4096, 8, bytes((0, 1)), compression=1, palette=[(1, 2, 3)], used=1))
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    result, _ = run(convert, where, ["--resize", "16384x16384"], [path])
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss * 1024
    bound = 4 * 4096 * 4096 + 16 * 2 ** 20 + 8 * 2 ** 20
    if result.returncode != 1 or "bitmap too large" not in result.stderr:
        return [f"large RLE8: exit {result.returncode}, {result.stderr.strip()}"]
    if before * 1024 >= bound or peak > bound:
        return [f"large RLE8: peak memory {peak} bytes, more than {bound}"]
    return []


def main():
    convert = os.path.abspath(sys.argv[1])
    if imagemagick_missing():
        return 1
    rng = random.Random(11)
    tally = Tally()
    report = tally.report
    with scratch_folder("kestrin-bmp-") as where:
        report("peak memory", peak_memory_within_bounds(convert, where))
        good = os.path.join(where, "good.bmp")
        with open(good, "wb") as f:
            f.write(bmp(2, 1, 24, bytes(8)))
        probe, _ = run(convert, where, ["-f", "alpha8"], [good])
        alpha8 = probe.returncode == 0
        if not alpha8:
            print("-f alpha8 not available: alpha checked through two backgrounds")
        kinds = produced(where, rng) + hand_made(rng)
        for name, data, relation in kinds:
            expected = model(data)
            if isinstance(expected, str):
                report(name, [f"the model refuses it: {expected}"])
                continue
            report(name + " (Pillow)", [p for p in [pillow_agrees(data, expected, relation)] if p])
            report(name, check(convert, where, name, data, expected, alpha8, good))
        for name, data in refusals(rng):
            expected = model(data)
            if not isinstance(expected, str):
                report(name, ["the model decodes it"])
                continue
            report(name, check(convert, where, name, data, expected, alpha8, good))
        for name, data, _ in kinds:
            if name in ("pillow-P", "im-rle8", "im-v5-alpha", "im-argb1555", "os2-4",
                        "top-down-8", "rle4", "rle4-escapes", "v3-masks-after"):
                for point in cut_points(data):
                    cut = data[:point]
                    report(f"{name} cut at {point}",
                           check(convert, where, f"{name}-cut-{point}", cut, model(cut),
                                 alpha8, good))
    return tally.exit_status("files")


if __name__ == "__main__":
    sys.exit(main())
