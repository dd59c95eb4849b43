#!/usr/bin/env python3
"""The expected files of kestrin-convert's layouts and code styles
(tests/data/layouts), computed apart from the program: the packing of each
format and layout from its definition, the text of each style from its
layout, the grey value from the exact model of real_producers_check.py.

Usage: layout_model.py OUTPUT_FOLDER
Writes the inputs (inputs/...), every case's expected file and cases.txt,
the command lines (name, then the arguments, tab-separated) that
tests/cli/code_styles_test.cpp runs in the inputs' folder."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bitmaps import bitmap  # noqa: E402
from real_producers_check import grey  # noqa: E402

CREATED = "/* CREATED :  05/07/24 09:41:27 */"  # SOURCE_DATE_EPOCH=1715074887

# name: (width, height); the bitmaps' pattern of bitmaps.py.
INPUTS = {"odd.bmp": (11, 3), "tall.bmp": (5, 10), "9lives-x.bmp": (7, 2),
          "sub/odd.bmp": (3, 2), "two.bmp": (5, 2), "three.bmp": (7, 3), "delays.bmp": (3, 2),
          "ties.bmp": (5, 2)}
# Pictures of few colours, for palettes that hold every colour: pixel i of
# the file (bottom row first).
FEW_COLOURS = {
    "two.bmp": lambda i: (200, 10, 10) if i * i % 3 == 0 else (10, 20, 250),
    "three.bmp": lambda i: [(0, 0, 0), (255, 255, 255), (9, 180, 33)][i * 5 % 7 % 3],
    # Colours as near to two inks each: white and red (G + B = 255), green and
    # blue (G = B), red and orange (G = 64); the lower index wins.
    "ties.bmp": lambda i: [(255, 100, 155), (0, 200, 200), (255, 64, 0), (128, 128, 127),
                           (255, 0, 255)][i % 5],
}

# expected file: the options before the inputs, and the inputs.
CASES = {
    "c_mono1.h": (["-f", "mono1", "--style", "c"], ["odd.bmp", "tall.bmp"]),
    "c_rgb565_words.h": (["-f", "rgb565", "--words", "--style", "c"], ["tall.bmp", "odd.bmp"]),
    "each_grey4_lsb_invert.h": (["-f", "grey4", "--invert", "--bit-order", "lsb", "--style",
                                 "each", "-n", "art"],
                                ["odd.bmp", "9lives-x.bmp", "sub/odd.bmp"]),
    "each_rgb565_words.h": (["-f", "rgb565", "--words", "--style", "each"],
                            ["odd.bmp", "tall.bmp"]),
    "each_alpha1.h": (["-f", "alpha1", "--style", "each"], ["9lives-x.bmp"]),
    "arduino_mono1_pages.h": (["-f", "mono1", "--pages"], ["odd.bmp", "tall.bmp"]),
    "arduino_mono1_pages.dat": (["-b", "-f", "mono1", "--pages"], ["odd.bmp", "tall.bmp"]),
    "arduino_mono1_pages_msb_invert.dat": (["-b", "-f", "mono1", "--pages", "--bit-order",
                                            "msb", "--invert"], ["tall.bmp"]),
    "arduino_alpha1_pages.dat": (["-b", "-f", "alpha1", "--pages"], ["tall.bmp"]),
    "arduino_grey2.h": (["-f", "grey2"], ["tall.bmp", "odd.bmp"]),
    "arduino_grey2_lsb_invert.dat": (["-b", "-f", "grey2", "--bit-order", "lsb", "--invert"],
                                     ["odd.bmp"]),
    "arduino_grey4.dat": (["-b", "-f", "grey4"], ["odd.bmp", "tall.bmp"]),
    "arduino_mono1_lsb.h": (["-f", "mono1", "--bit-order", "lsb"], ["odd.bmp"]),
    "arduino_alpha8.h": (["-f", "alpha8"], ["9lives-x.bmp"]),
    "xbm_mono1.h": (["-f", "mono1", "--style", "xbm", "-n", "odd"], ["odd.bmp"]),
    "xbm_mono1_invert.xbm": (["-f", "mono1", "--invert", "--style", "xbm", "-o",
                              "xbm_mono1_invert.xbm"], ["tall.bmp"]),
    "arduino_file.h": (["-f", "file"], ["tall.bmp", "odd.bmp"]),
    "c_file.h": (["-f", "file", "--style", "c"], ["tall.bmp", "odd.bmp"]),
    "each_file.h": (["-f", "file", "--style", "each", "-n", "blobs"], ["odd.bmp", "tall.bmp"]),
    "arduino_index8.h": (["-f", "index8"], ["tall.bmp", "odd.bmp"]),
    "arduino_index2_lsb.dat": (["-b", "-f", "index2", "--bit-order", "lsb"],
                               ["three.bmp", "two.bmp"]),
    "arduino_index4_rgb888.dat": (["-b", "-f", "index4", "--palette", "rgb888"],
                                  ["two.bmp", "three.bmp"]),
    "c_index4.h": (["-f", "index4", "--style", "c"], ["three.bmp", "two.bmp"]),
    # Every frame asked for: the delays table, 0 for pictures that are no frames.
    "c_rgb565_frames.h": (["-f", "rgb565", "--style", "c", "--frames", "all"],
                          ["odd.bmp", "tall.bmp"]),
    "each_mono1_frames.h": (["-f", "mono1", "--style", "each", "--frames", "all"],
                            ["delays.bmp", "odd.bmp"]),
    "c_index8_rgb888.h": (["-f", "index8", "--palette", "rgb888", "--style", "c"],
                          ["tall.bmp", "odd.bmp"]),
    "each_index1_rgb888.h": (["-f", "index1", "--palette", "rgb888", "--style", "each"],
                             ["two.bmp"]),
    "each_index8.h": (["-f", "index8", "--style", "each", "-n", "art"],
                      ["odd.bmp", "sub/odd.bmp", "three.bmp"]),
    "arduino_panel_bw.h": (["--panel", "bw"], ["tall.bmp", "odd.bmp"]),
    "arduino_panel_bwr.dat": (["-b", "--panel", "bwr"], ["odd.bmp", "tall.bmp", "ties.bmp"]),
    "arduino_panel_bwy.h": (["--panel", "bwy"], ["tall.bmp"]),
    "arduino_panel_bwry.dat": (["-b", "--panel", "bwry"], ["odd.bmp"]),
    "arduino_panel_acep7.dat": (["-b", "--panel", "acep7"],
                                ["odd.bmp", "9lives-x.bmp", "ties.bmp"]),
    "arduino_panel_spectra6.h": (["--panel", "spectra6"], ["odd.bmp", "ties.bmp"]),
    "c_panel_bwr.h": (["--panel", "bwr", "--style", "c"], ["tall.bmp", "odd.bmp"]),
    "c_panel_bw.h": (["--panel", "bw", "--style", "c"], ["odd.bmp"]),
    "each_panel_bwy.h": (["--panel", "bwy", "--style", "each", "-n", "epd"],
                         ["odd.bmp", "sub/odd.bmp", "tall.bmp"]),
    "each_panel_spectra6.h": (["--panel", "spectra6", "--style", "each"], ["9lives-x.bmp"]),
}

# The e-paper panels: their inks in index order, and each ink's code (one
# plane) or None for the two planes of black and colour, 0 where the
# plane's ink is.
PANELS = {
    "bw": ([(0, 0, 0), (255, 255, 255)], [0, 1]),
    "bwr": ([(0, 0, 0), (255, 255, 255), (255, 0, 0)], None),
    "bwy": ([(0, 0, 0), (255, 255, 255), (255, 255, 0)], None),
    "bwry": ([(0, 0, 0), (255, 255, 255), (255, 255, 0), (255, 0, 0)], [0, 1, 2, 3]),
    "acep7": ([(0, 0, 0), (255, 255, 255), (0, 255, 0), (0, 0, 255), (255, 0, 0),
               (255, 255, 0), (255, 128, 0)], [0, 1, 2, 3, 4, 5, 6]),
    "spectra6": ([(0, 0, 0), (255, 255, 255), (255, 255, 0), (255, 0, 0), (0, 0, 255),
                  (0, 255, 0)], [0, 1, 2, 3, 5, 6]),
}
PANEL_BITS = {"bw": 1, "bwr": 1, "bwy": 1, "bwry": 2, "acep7": 4, "spectra6": 4}
PANEL_COMMENT = {
    "bw": "E-paper bw: black, white; 1 bit per pixel, 1 = white",
    "bwr": "E-paper bwr: black plane, then red plane; 1 bit per pixel, 0 = ink, 1 = white",
    "bwy": "E-paper bwy: black plane, then yellow plane; 1 bit per pixel, 0 = ink, 1 = white",
    "bwry": "E-paper bwry: 2 bits per pixel, black 0, white 1, yellow 2, red 3",
    "acep7": "E-paper acep7: 4 bits per pixel, black 0, white 1, green 2, blue 3, red 4, "
             "yellow 5, orange 6",
    "spectra6": "E-paper spectra6: 4 bits per pixel, black 0, white 1, yellow 2, red 3, blue 5, "
                "green 6",
}


def panel_ink(panel, pixel):
    """The nearest ink: least squared distance over R, G, B, the lowest index on a tie."""
    inks = PANELS[panel][0]
    return min(range(len(inks)),
               key=lambda i: (sum((a - b) ** 2 for a, b in zip(inks[i], pixel[:3])), i))


def panel_planes(panel, rows):
    """Each plane's codes, row by row: one plane of the ink's code, or the
    black plane and the colour plane, 0 where the plane's ink is, else 1."""
    inks = [[panel_ink(panel, p) for p in row] for row in rows]
    codes = PANELS[panel][1]
    if codes is not None:
        return [[[codes[i] for i in row] for row in inks]], codes[1]
    return [[[0 if i == ink else 1 for i in row] for row in inks] for ink in (0, 2)], 1


def pack_panel(panel, rows):
    """The planes one after the other, each row starting a byte, the leftmost
    pixel highest, the rest of the last byte white."""
    bits = PANEL_BITS[panel]
    per_byte = 8 // bits
    planes, white = panel_planes(panel, rows)
    out = []
    for plane in planes:
        for row in plane:
            padded = row + [white] * (-len(row) % per_byte)
            for start in range(0, len(padded), per_byte):
                byte = 0
                for k, code in enumerate(padded[start:start + per_byte]):
                    byte |= code << (8 - bits - k * bits)
                out.append(byte)
    return bytes(out)


def plane_suffixes(o):
    return ["_black", "_color"] if o["fmt"] in ("bwr", "bwy") else [""]


def planes_of(o, data):
    suffixes = plane_suffixes(o)
    size = len(data) // len(suffixes)
    return [data[k * size:(k + 1) * size] for k in range(len(suffixes))]

COMMENT = {
    "mono1": "Monochrome, 1 bit per pixel", "grey2": "Grey, 2 bits per pixel",
    "grey4": "Grey, 4 bits per pixel", "alpha8": "Alpha, 8 bits per pixel",
    "alpha1": "Alpha, 1 bit per pixel", "rgb565": "RGB565 Color, high byte first",
    "file": "File bytes",
    "index1": "Palette index, 1 bit per pixel", "index2": "Palette index, 2 bits per pixel",
    "index4": "Palette index, 4 bits per pixel", "index8": "Palette index, 8 bits per pixel",
}
BITS = {"mono1": 1, "alpha1": 1, "grey2": 2, "grey4": 4,
        "index1": 1, "index2": 2, "index4": 4, "index8": 8}


def file_pixels(name):
    """(r, g, b) of each pixel in file order, bottom row first."""
    width, height = INPUTS[name]
    colour = FEW_COLOURS.get(name, lambda i: ((i * 7) & 255, (i * 13 + 1) & 255,
                                              (i * 31 + 2) & 255))
    return [colour(i) for i in range(width * height)]


def input_bytes(name):
    return bitmap(*INPUTS[name], pixels=file_pixels(name))


def rows_of(name):
    """The picture's rows, top first, of (r, g, b, a)."""
    width, height = INPUTS[name]
    pixels = [(*rgb, 255) for rgb in file_pixels(name)]
    return [pixels[y * width:(y + 1) * width] for y in reversed(range(height))]


def palette_of(rows, entries):
    """A palette that holds every colour: the colours in the order they first
    appear, rows from the top, each left to right, the rest of the entries 0."""
    colours = []
    for row in rows:
        for pixel in row:
            if pixel not in colours:
                colours.append(pixel)
    assert len(colours) <= entries, "the model covers palettes that hold every colour"
    return colours + [(0, 0, 0, 0)] * (entries - len(colours))


def palette_bytes(o, palette):
    if o["palette"] == "rgb888":
        return bytes(c for r, g, b, _ in palette for c in (r, g, b))
    return pack("rgb565", [palette])


def level(fmt, pixel, invert, palette=None):
    if fmt.startswith("index"):
        return palette.index(pixel)
    r, g, b, a = pixel
    value = {"mono1": lambda: int(grey(r, g, b) >= 128), "alpha1": lambda: int(a >= 128),
             "grey2": lambda: (grey(r, g, b) * 3 + 127) // 255,
             "grey4": lambda: (grey(r, g, b) * 15 + 127) // 255}[fmt]()
    return (1 << BITS[fmt]) - 1 - value if invert else value


def pack(fmt, rows, order="msb", pages=False, invert=False):
    if fmt == "rgb565":
        out = b""
        for row in rows:
            for r, g, b, _ in row:
                word = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3
                out += bytes((word >> 8, word & 255))
        return out
    if fmt == "alpha8":
        return bytes(p[3] for row in rows for p in row)
    width, height = len(rows[0]), len(rows)
    palette = palette_of(rows, 1 << BITS[fmt]) if fmt.startswith("index") else None
    if pages:
        out = []
        for page in range((height + 7) // 8):
            for x in range(width):
                byte = 0
                for bit in range(8):
                    y = page * 8 + bit
                    if y < height and level(fmt, rows[y][x], invert):
                        byte |= 1 << (bit if order == "lsb" else 7 - bit)
                out.append(byte)
        return bytes(out)
    bits = BITS[fmt]
    per_byte = 8 // bits
    out = []
    for row in rows:
        for start in range(0, width, per_byte):
            byte = 0
            for k, pixel in enumerate(row[start:start + per_byte]):
                shift = k * bits if order == "lsb" else 8 - bits - k * bits
                byte |= level(fmt, pixel, invert, palette) << shift
            out.append(byte)
    return bytes(out)


def data_lines(data, per_line, words=False):
    values = ["0x%04X" % (data[i] << 8 | data[i + 1]) for i in range(0, len(data), 2)] \
        if words else ["0x%02X" % v for v in data]
    return [",".join(values[i:i + per_line]) + ("," if i + per_line < len(values) else "")
            for i in range(0, len(values), per_line)]


def options_of(options):
    o = {"fmt": "rgb888", "order": "msb", "pages": False, "invert": False, "style": "arduino",
         "words": False, "name": "bitmaps", "binary": False, "palette": "rgb565",
         "frames": "first"}
    i = 0
    while i < len(options):
        flag = options[i]
        if flag in ("-f", "--bit-order", "--style", "-n", "-o", "--palette", "--frames",
                    "--panel"):
            key = {"-f": "fmt", "--bit-order": "order", "--style": "style", "-n": "name",
                   "-o": "output", "--palette": "palette", "--frames": "frames",
                   "--panel": "fmt"}[flag]
            o[key] = options[i + 1]
            i += 2
            continue
        o[{"--pages": "pages", "--invert": "invert", "--words": "words", "-b": "binary"}[flag]] = True
        i += 1
    if o["pages"] and "--bit-order" not in options:
        o["order"] = "lsb"
    return o


def pictures(o, inputs):
    """(comment name, stem, width, height, bytes, palette bytes) of each input."""
    result = []
    for name in inputs:
        stem = os.path.splitext(os.path.basename(name))[0]
        if o["fmt"] == "file":
            data = input_bytes(name)
            result.append((stem, stem, len(data), 1, data, b""))
        else:
            rows = rows_of(name)
            data = pack_panel(o["fmt"], rows) if o["fmt"] in PANELS else \
                pack(o["fmt"], rows, o["order"], o["pages"], o["invert"])
            palette = b""
            if o["fmt"].startswith("index"):
                palette = palette_bytes(o, palette_of(rows, 1 << BITS[o["fmt"]]))
            result.append((stem, stem, len(rows[0]), len(rows), data, palette))
    return result


def layout_words(o):
    """A packed format names any layout but rows with the leftmost pixel highest;
    pages always name their order."""
    if o["fmt"] not in BITS or (not o["pages"] and o["order"] == "msb"):
        return ""
    return (", vertical pages" if o["pages"] else "") + f", {o['order']} first"


def palette_lines(o, palette):
    words = o["palette"] != "rgb888"
    return data_lines(palette, 10 if words else 30, words)


def palette_element(o):
    return "uint8_t" if o["palette"] == "rgb888" else "uint16_t"


def palette_count(o, palette):
    return len(palette) if o["palette"] == "rgb888" else len(palette) // 2


def comment(o, name, width, height):
    size = f"/* SIZE : {width} BYTES */" if o["fmt"] == "file" else \
        f"/* SIZE : X={width} Y={height} PIXEL */"
    return [f'/* BITMAP "{name}" */', size,
            f"/* FORMAT = {COMMENT.get(o['fmt']) or PANEL_COMMENT[o['fmt']]}{layout_words(o)} */"]


def guarded(o, lines):
    """The c and each styles' include guard, after the array's name."""
    guard = o["name"].upper() + "_H"
    return [f"#ifndef {guard}", f"#define {guard}"] + lines + ["#endif"]


def per_line(o):
    return 10 if o["words"] else {"rgb565": 20}.get(o["fmt"], 10)


INCLUDES = ["#include <stdint.h>", "#if defined(__AVR__)", "#include <avr/pgmspace.h>",
            "#elif !defined(PROGMEM)", "#define PROGMEM", "#endif"]


def tables(o, pics):
    n = o["name"]
    if o["fmt"] == "file":
        return [f"static const uint32_t {n}_size[{n}_COUNT] = "
                "{" + ", ".join(str(len(p[4])) for p in pics) + "};"]
    delays = [f"static const uint16_t {n}_delays[{n}_COUNT] = "
              "{" + ", ".join("0" for _ in pics) + "};"] if o["frames"] == "all" else []
    return [f"static const uint16_t {n}_width[{n}_COUNT] = "
            "{" + ", ".join(str(p[2]) for p in pics) + "};",
            f"static const uint16_t {n}_height[{n}_COUNT] = "
            "{" + ", ".join(str(p[3]) for p in pics) + "};"] + delays


def crlf(lines):
    return "".join(line + "\r\n" for line in lines).encode("latin-1")


def prologue(count):
    return [f"/* HEADERFILE CONTAINING {count} BITMAPS */", CREATED, " "]


def arduino(o, pics):
    # An index format's row: the palette, then the indices.
    row = len(pics[0][5]) + len(pics[0][4])
    lines = prologue(len(pics)) + [f"const PROGMEM byte {o['name']}[][{row}] = {{"]
    for i, (name, _, w, h, data, palette) in enumerate(pics):
        lines += comment(o, name, w, h) + ["{"] + data_lines(palette + data, per_line(o))
        lines.append("} };" if i == len(pics) - 1 else "},")
    return crlf(lines)


def c_table(o, pics):
    n = o["name"]
    unit = 2 if o["words"] else 1
    row = f"{n}_ROW_WORDS" if o["words"] else f"{n}_ROW_BYTES"
    suffixes = plane_suffixes(o)
    lines = prologue(len(pics)) + INCLUDES + [
        f"#define {n}_COUNT {len(pics)}",
        f"#define {row} {max(len(p[4]) for p in pics) // unit // len(suffixes)}"] + \
        tables(o, pics)
    if pics[0][5]:
        lines.append(f"static const {palette_element(o)} {n}_palette[{n}_COUNT]"
                     f"[{palette_count(o, pics[0][5])}] PROGMEM = {{")
        for i, pic in enumerate(pics):
            lines += ["{"] + palette_lines(o, pic[5]) + ["} };" if i == len(pics) - 1 else "},"]
    element = "uint16_t" if o["words"] else "uint8_t"
    for k, suffix in enumerate(suffixes):
        lines.append(f"static const {element} {n}{suffix}[{n}_COUNT][{row}] PROGMEM = {{")
        for i, (name, _, w, h, data, _) in enumerate(pics):
            lines += comment(o, name, w, h) + ["{"] + \
                data_lines(planes_of(o, data)[k], per_line(o), o["words"])
            lines.append("} };" if i == len(pics) - 1 else "},")
    return crlf(guarded(o, lines))


def identifier(stem):
    ident = "".join(c if c.isascii() and (c.isalnum() or c == "_") else "_" for c in stem)
    return "_" + ident if ident[:1].isdigit() else ident


def each(o, pics):
    n = o["name"]
    element = "uint16_t" if o["words"] else "uint8_t"
    suffixes = plane_suffixes(o)
    taken = {f"{n}_COUNT", f"{n}_width", f"{n}_height", f"{n}_size", f"{n}_palette"} | \
        {n + suffix for suffix in suffixes}
    if o["frames"] == "all":
        taken.add(f"{n}_delays")
    names = []
    lines = prologue(len(pics)) + INCLUDES
    for name, stem, w, h, data, palette in pics:
        first = f"{n}_{identifier(stem)}"
        extra = suffixes + (["_palette"] if palette else [])
        candidate, k = first, 2
        while any(candidate + e in taken for e in [""] + extra):
            candidate, k = f"{first}_{k}", k + 1
        taken |= {candidate + e for e in [""] + extra}
        names.append(candidate)
        lines += comment(o, name, w, h)
        for suffix, plane in zip(suffixes, planes_of(o, data)):
            count = len(plane) // (2 if o["words"] else 1)
            lines.append(f"static const {element} {candidate}{suffix}[{count}] PROGMEM = {{")
            lines += data_lines(plane, per_line(o), o["words"]) + ["};"]
        if palette:
            lines.append(f"static const {palette_element(o)} {candidate}_palette"
                         f"[{palette_count(o, palette)}] PROGMEM = {{")
            lines += palette_lines(o, palette) + ["};"]
    lines.append(f"#define {n}_COUNT {len(pics)}")
    lines += tables(o, pics)
    for suffix in suffixes:
        listed = ", ".join(name + suffix for name in names)
        lines.append(f"static const {element} *const {n}{suffix}[{n}_COUNT] = {{{listed}}};")
    if pics[0][5]:
        palettes = ", ".join(name + "_palette" for name in names)
        lines.append(f"static const {palette_element(o)} *const {n}_palette[{n}_COUNT] = "
                     f"{{{palettes}}};")
    return crlf(guarded(o, lines))


def xbm(o, pics):
    _, _, w, h, _, _ = pics[0]
    data = pack("mono1", rows_of_current, "lsb", False, o["invert"])
    text = f"#define {o['name']}_width {w}\n#define {o['name']}_height {h}\n"
    text += f"static unsigned char {o['name']}_bits[] = {{"
    for i, v in enumerate(data):
        text += ("\n   " if i % 12 == 0 else " ") + "0x%02x" % v + ("," if i + 1 < len(data) else "")
    return (text + "};\n").encode()


def expected(options, inputs):
    global rows_of_current
    o = options_of(options)
    pics = pictures(o, inputs)
    rows_of_current = rows_of(inputs[0])
    if o["binary"]:
        return b"".join(p[5] + p[4] for p in pics)
    return {"arduino": arduino, "c": c_table, "each": each, "xbm": xbm}[o["style"]](o, pics)


def main():
    folder = sys.argv[1]
    for name in INPUTS:
        path = os.path.join(folder, "inputs", name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(input_bytes(name))
    with open(os.path.join(folder, "cases.txt"), "w", newline="\n") as listing:
        for name, (options, inputs) in CASES.items():
            with open(os.path.join(folder, name + ".expected"), "wb") as f:
                f.write(expected(options, inputs))
            listing.write("\t".join([name, *options, *inputs]) + "\n")
    print(f"{len(CASES)} expected files in {folder}")


if __name__ == "__main__":
    main()
