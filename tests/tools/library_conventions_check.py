#!/usr/bin/env python3
"""The README's table of display libraries, line by line: runs each command
line on a small picture with transparent parts, compiles a host program that
reads the arrays the way the library's drawing call does (its documented
loop), and compares what it reads, pixel for pixel, with the quantised
picture. The xbm output is also read back by Pillow and ImageMagick.

Usage: library_conventions_check.py KESTRIN_CONVERT README.md"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from real_producers_check import grey  # noqa: E402

WIDTH, HEIGHT = 13, 11  # rows of two bytes with a part byte; two pages, the second part full

# The loops of the libraries' drawing calls, each printing the pixels it
# would draw: one line a row, '1'/'0' for bits, hex for words.
PRELUDE = """#include <stdio.h>
#include <stdint.h>
"""

# Adafruit_GFX::drawXBitmap's loop, and u8g2's drawXBM's: rows of whole
# bytes, the lowest bit leftmost.
XBM_DRAW = """
static void draw(const uint8_t *bitmap, int16_t w, int16_t h) {
    int16_t byteWidth = (w + 7) / 8, i, j;
    uint8_t b = 0;
    for (j = 0; j < h; j++, putchar('\\n'))
        for (i = 0; i < w; i++) {
            if (i & 7) b >>= 1; else b = bitmap[j * byteWidth + i / 8];
            putchar(b & 0x01 ? '1' : '0');
        }
}"""

READERS = {
    # Adafruit_GFX::drawBitmap, and GxEPD2's, which is Adafruit GFX's.
    "drawBitmap": """
static void draw(const uint8_t *bitmap, int16_t w, int16_t h) {
    int16_t byteWidth = (w + 7) / 8, i, j;
    uint8_t b = 0;
    for (j = 0; j < h; j++, putchar('\\n'))
        for (i = 0; i < w; i++) {
            if (i & 7) b <<= 1; else b = bitmap[j * byteWidth + i / 8];
            putchar(b & 0x80 ? '1' : '0');
        }
}
int main(void) { draw(bitmaps_logo, bitmaps_width[0], bitmaps_height[0]); return 0; }
""",
    # Adafruit_GFX::drawXBitmap, reading the arduino style's arrays, and
    # u8g2's drawXBM, reading the xbm style's.
    "drawXBitmap": XBM_DRAW + """
int main(void) { draw(bitmaps_logo, bitmaps_width[0], bitmaps_height[0]); return 0; }
""",
    "drawXBM": XBM_DRAW + """
int main(void) { draw(bitmaps_bits, bitmaps_width, bitmaps_height); return 0; }
""",
    # An SSD1306's buffer: byte x + (y / 8) * WIDTH, bit y & 7.
    "the buffer": """
int main(void) {
    int w = bitmaps_width[0], h = bitmaps_height[0], x, y;
    for (y = 0; y < h; y++, putchar('\\n'))
        for (x = 0; x < w; x++)
            putchar(bitmaps_logo[x + (y / 8) * w] & (1 << (y & 7)) ? '1' : '0');
    return 0;
}
""",
    # TFT_eSPI::pushImage: w * h words, row after row.
    "pushImage": """
int main(void) {
    int32_t w = bitmaps_width[0], h = bitmaps_height[0], x, y;
    for (y = 0; y < h; y++, putchar('\\n'))
        for (x = 0; x < w; x++)
            printf("%04X ", bitmaps_logo[y * w + x]);
    return 0;
}
""",
    # Adafruit_GFX::drawRGBBitmap with a mask; TFT_eSPI::pushMaskedImage
    # reads its mask the same way, rows of whole bytes, highest bit first.
    "drawRGBBitmap": """
static void draw(const uint16_t *bitmap, const uint8_t *mask, int16_t w, int16_t h) {
    int16_t bw = (w + 7) / 8, i, j;
    uint8_t b = 0;
    for (j = 0; j < h; j++, putchar('\\n'))
        for (i = 0; i < w; i++) {
            if (i & 7) b <<= 1; else b = mask[j * bw + i / 8];
            if (b & 0x80) printf("%04X ", bitmap[j * w + i]); else printf("---- ");
        }
}
int main(void) { draw(bitmaps_logo, mask_logo, bitmaps_width[0], bitmaps_height[0]); return 0; }
""",
    # TJpg_Decoder::drawJpg(x, y, array, size): the file's bytes as they are.
    "drawJpg": """
int main(void) {
    uint32_t i;
    for (i = 0; i < bitmaps_size[0]; i++)
        printf("%02x", bitmaps_logo[i]);
    putchar('\\n');
    return 0;
}
""",
}
READERS["pushMaskedImage"] = READERS["drawRGBBitmap"]

# GxEPD2: the inks an e-paper panel shows, one letter each (INKS, by index
# order and by code, comes from the command's --panel). GxEPD2_3C's
# drawImage(black, color, ..., invert=false) into the controller's two
# memories: the colour where its bit is 0, else black where that bit is 0.
READERS["drawImage(NAME_STEM_black"] = """
int main(void) {
    int w = bitmaps_width[0], h = bitmaps_height[0], bw = (w + 7) / 8, x, y;
    for (y = 0; y < h; y++, putchar('\\n'))
        for (x = 0; x < w; x++) {
            int bit = 0x80 >> (x & 7);
            putchar(!(bitmaps_logo_color[y * bw + x / 8] & bit) ? INKS[2]
                    : !(bitmaps_logo_black[y * bw + x / 8] & bit) ? INKS[0] : INKS[1]);
        }
    return 0;
}
"""
# GxEPD2_BW's drawImage(bitmap, ..., invert=false): the memory as it is, 1 white.
READERS["drawImage(NAME_STEM,"] = """
int main(void) {
    int w = bitmaps_width[0], h = bitmaps_height[0], bw = (w + 7) / 8, x, y;
    for (y = 0; y < h; y++, putchar('\\n'))
        for (x = 0; x < w; x++)
            putchar(INKS[bitmaps_logo[y * bw + x / 8] >> (7 - (x & 7)) & 1]);
    return 0;
}
"""
# GxEPD2_4C's and GxEPD2_7C's drawNative: codes of BITS bits, the leftmost
# pixel highest, rows of whole bytes; CODES the ink of each code.
READERS["drawNative"] = """
int main(void) {
    int w = bitmaps_width[0], h = bitmaps_height[0], per = 8 / BITS, x, y;
    int rb = (w + per - 1) / per;
    for (y = 0; y < h; y++, putchar('\\n'))
        for (x = 0; x < w; x++)
            putchar(CODES[bitmaps_logo[y * rb + x / per] >> (8 - BITS - (x % per) * BITS) &
                          ((1 << BITS) - 1)]);
    return 0;
}
"""
PANEL_KINDS = ("drawImage(NAME_STEM_black", "drawImage(NAME_STEM,", "drawNative")
# Each panel's inks in index order as letters, their colours, the bits of a
# code and the letter of each code.
PANEL_INKS = {
    "bw": ("KW", [(0, 0, 0), (255, 255, 255)], 1, "KW"),
    "bwr": ("KWR", [(0, 0, 0), (255, 255, 255), (255, 0, 0)], 1, ""),
    "bwy": ("KWY", [(0, 0, 0), (255, 255, 255), (255, 255, 0)], 1, ""),
    "bwry": ("KWYR", [(0, 0, 0), (255, 255, 255), (255, 255, 0), (255, 0, 0)], 2, "KWYR"),
    "acep7": ("KWGBRYO", [(0, 0, 0), (255, 255, 255), (0, 255, 0), (0, 0, 255), (255, 0, 0),
                          (255, 255, 0), (255, 128, 0)], 4, "KWGBRYO"),
    "spectra6": ("KWYRBG", [(0, 0, 0), (255, 255, 255), (255, 255, 0), (255, 0, 0),
                            (0, 0, 255), (0, 255, 0)], 4, "KWYR?BG"),
}


def panel_of(commands):
    for command in commands:
        arguments = shlex.split(command)
        if "--panel" in arguments:
            return arguments[arguments.index("--panel") + 1]
    return None

# LVGL's descriptors as its headers declare them (the LVGL example's lvgl.h
# stands in for them here; tests/lvgl builds the real ones), read as LVGL's
# software renderer reads them: an ARGB8888 or RGB565 pixel of LVGL 9 at y * stride,
# LVGL 8's TRUE_COLOR_ALPHA at LV_COLOR_DEPTH 16, three bytes a pixel. A pixel
# under half opaque prints as "----", as a mask hides it.
LVGL_STUB = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples",
                         "lvgl-image", "lvgl.h")
LVGL9_DRAW = """
static void pixel(unsigned r, unsigned g, unsigned b, unsigned a) {
    if (a >= 128) printf("%04X ", (r >> 3) << 11 | (g >> 2) << 5 | b >> 3); else printf("---- ");
}
static void draw9(unsigned cf, unsigned w, unsigned h, unsigned stride, const uint8_t *data) {
    unsigned x, y;
    for (y = 0; y < h; y++, putchar('\\n'))
        for (x = 0; x < w; x++) {
            const uint8_t *p = data + y * stride + x * (cf == LV_COLOR_FORMAT_RGB565 ? 2 : 4);
            if (cf == LV_COLOR_FORMAT_RGB565) {
                unsigned v = p[0] | p[1] << 8;
                printf("%04X ", v);
            } else {
                pixel(p[2], p[1], p[0], p[3]);
            }
        }
}
"""
READERS["\"S:/logo.bin\""] = LVGL9_DRAW + """
int main(void) {
    static uint8_t file[65536];
    FILE *f = fopen("out0.bin", "rb");
    size_t n = f ? fread(file, 1, sizeof file, f) : 0;
    if (n < 12 || file[0] != LV_IMAGE_HEADER_MAGIC) return 1;
    draw9(file[1], file[4] | file[5] << 8, file[6] | file[7] << 8, file[8] | file[9] << 8,
          file + 12);
    return 0;
}
"""
READERS["lv_image_set_src"] = LVGL9_DRAW + """
int main(void) {
    const lv_image_dsc_t *d = &logo;
    draw9(d->header.cf, d->header.w, d->header.h, d->header.stride, d->data);
    return d->data_size == sizeof logo_map ? 0 : 1;
}
"""
READERS["lv_img_set_src"] = """
int main(void) {
    const lv_img_dsc_t *d = &logo;
    unsigned x, y;
    for (y = 0; y < d->header.h; y++, putchar('\\n'))
        for (x = 0; x < d->header.w; x++) {
            const uint8_t *p = d->data + (y * d->header.w + x) * 3;
            if (p[2] >= 128) printf("%04X ", p[0] | p[1] << 8); else printf("---- ");
        }
    return d->header.cf == LV_IMG_CF_TRUE_COLOR_ALPHA ? 0 : 1;
}
"""
LVGL_KINDS = ("\"S:/logo.bin\"", "lv_image_set_src", "lv_img_set_src")


def table_rows(readme):
    """(library, call, [command lines]) of the README's table."""
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    rows = []
    for line in text.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) == 3 and "kestrin-convert" in cells[2]:
            commands = re.findall(r"`(kestrin-convert [^`]*)`", cells[2])
            rows.append((cells[0], cells[1], commands))
    return rows


def reader_for(call):
    for name in READERS:
        if name in call:
            return name
    return None


def picture():
    """An RGBA picture: a grey and colour pattern, the left columns transparent."""
    image = Image.new("RGBA", (WIDTH, HEIGHT))
    for y in range(HEIGHT):
        for x in range(WIDTH):
            alpha = 0 if x < 3 else (100 if x == 3 else 255)
            image.putpixel((x, y), ((x * 37 + y * 11) & 255, (y * 29 + x * 3) & 255,
                                    (x * y * 7) & 255, alpha))
    return image


def expected(where, convert, kind, panel=None):
    """What the reader must print, from the binary outputs of the picture's
    colour and alpha, quantised by the formats' definitions."""
    def binary(fmt):
        subprocess.run([convert, "-q", "-b", "-f", fmt, "-o", fmt + ".dat", "logo.png"],
                       cwd=where, check=True)
        with open(os.path.join(where, fmt + ".dat"), "rb") as f:
            return f.read()
    rgb, alpha = binary("rgb888"), binary("alpha8")
    rows = []
    for y in range(HEIGHT):
        line = ""
        for x in range(WIDTH):
            i = y * WIDTH + x
            r, g, b = rgb[3 * i:3 * i + 3]
            word = "%04X " % ((r >> 3) << 11 | (g >> 2) << 5 | b >> 3)
            if panel is not None:
                letters, colours = PANEL_INKS[panel][:2]
                line += letters[min(range(len(colours)), key=lambda k: (sum(
                    (p - q) ** 2 for p, q in zip((r, g, b), colours[k])), k))]
            elif kind in ("pushImage",):
                line += word
            elif kind in ("drawRGBBitmap", "pushMaskedImage") + LVGL_KINDS:
                line += word if alpha[i] >= 128 else "---- "
            else:
                line += "1" if grey(r, g, b) >= 128 else "0"
        rows.append(line)
    return "\n".join(rows) + "\n"


def check_row(convert, library, call, commands):
    kind = reader_for(call)
    if kind is None:
        return [f"{library} {call}: no reader for this call"]
    where = tempfile.mkdtemp(prefix="kestrin-library-")
    try:
        picture().save(os.path.join(where, "logo.png"))
        picture().convert("RGB").save(os.path.join(where, "logo.jpg"), quality=90)
        headers = []
        for number, command in enumerate(commands):
            arguments = shlex.split(command)[1:]
            binary = "-b" in arguments
            if "-o" not in arguments:
                arguments = ["-o", f"out{number}" + (".bin" if binary else ".h")] + arguments
            if not binary:
                headers.append(arguments[arguments.index("-o") + 1])
            result = subprocess.run([convert, "-q", *arguments], cwd=where, capture_output=True,
                                    text=True)
            if result.returncode != 0:
                return [f"{library} {call}: {command} exited {result.returncode}: {result.stderr}"]
        if kind in LVGL_KINDS:
            os.mkdir(os.path.join(where, "lvgl"))
            shutil.copy(LVGL_STUB, os.path.join(where, "lvgl", "lvgl.h"))
        prelude = PRELUDE + ('#include "lvgl/lvgl.h"\n' if kind in LVGL_KINDS else "")
        panel = panel_of(commands) if kind in PANEL_KINDS else None
        if panel is not None:
            letters, _, bits, codes = PANEL_INKS[panel]
            # Not static: each reader uses one of the two.
            prelude += f'#define BITS {bits}\nconst char INKS[] = "{letters}";\n'
            prelude += f'const char CODES[] = "{codes}";\n'
        source = prelude + "".join(f'#include "{h}"\n' for h in headers) + READERS[kind]
        with open(os.path.join(where, "read.c"), "w") as f:
            f.write(source)
        result = subprocess.run(["gcc", "-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror",
                                 "-I.", "read.c", "-o", "read"], cwd=where, capture_output=True,
                                text=True)
        if result.returncode != 0:
            return [f"{library} {call}: the reader does not compile:\n{result.stderr}"]
        read = subprocess.run([os.path.join(where, "read")], cwd=where, capture_output=True,
                              text=True).stdout
        if kind == "drawJpg":
            with open(os.path.join(where, "logo.jpg"), "rb") as f:
                want = f.read().hex() + "\n"
        else:
            want = expected(where, convert, kind, panel)
        problems = []
        if read != want:
            problems.append(f"{library} {call}: read\n{read}expected\n{want}")
        if kind == "drawXBM":
            problems += check_xbm(where, headers[0], want)
        return problems
    finally:
        shutil.rmtree(where, ignore_errors=True)


def check_xbm(where, header, want):
    """Pillow and ImageMagick read the X11 bitmap back as the picture."""
    xbm = os.path.join(where, "logo.xbm")
    shutil.copy(os.path.join(where, header), xbm)
    problems = []
    # ImageMagick gives set bits as X11 does, black (0); Pillow as its mode
    # "1" value 1, white (255).
    bits = want.replace("\n", "")
    wanted = [0 if c == "1" else 255 for c in bits]
    pillow = list(Image.open(xbm).convert("L").getdata())
    if pillow != [255 if c == "1" else 0 for c in bits]:
        problems.append(f"Pillow reads the xbm as {pillow}")
    if shutil.which("convert"):
        result = subprocess.run(["convert", xbm, "-depth", "8", "gray:-"], capture_output=True)
        if list(result.stdout) != wanted:
            problems.append(f"ImageMagick reads the xbm as {list(result.stdout)} "
                            f"({result.stderr.decode()})")
    else:
        print("ImageMagick's convert is not installed: xbm read by Pillow only")
    return problems


def main():
    convert = os.path.abspath(sys.argv[1])
    rows = table_rows(sys.argv[2])
    failures = 0
    for library, call, commands in rows:
        for problem in check_row(convert, library, call, commands):
            failures += 1
            print("FAIL", problem)
    print(f"{len(rows)} lines of the table, {failures} failures")
    return 1 if failures or len(rows) < 8 else 0


if __name__ == "__main__":
    sys.exit(main())
