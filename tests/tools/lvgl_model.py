#!/usr/bin/env python3
"""LVGL 9 and LVGL 8 images (kestrin-convert --lvgl) modelled from their
tables alone: the header, the stride and its padding, every colour format's
bytes, the palettes, the compressed blocks. The channel values come from the
project's own models (fitting_model.py: RGB565 and RGB332 levels, the laying
over the background; real_producers_check.py: the grey value).

RLE output is the encoder's choice: it is decoded here and must give the
uncompressed bytes; LZ4 must be liblz4's LZ4_compress_HC at level 12 (the
same library python3-lz4 calls). Pictures with more colours than a palette
holds are checked by decoding their indices through their palette against
--preview, not by predicting the quantiser.

Usage: lvgl_model.py KESTRIN_CONVERT          the table of cases through
                                              kestrin-convert, .bin and C files
       lvgl_model.py --large KESTRIN_CONVERT  every colour format at displays'
                                              sizes, .bin and C files"""

import io
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fitting_model  # noqa: E402
from fitting_model import over_background  # noqa: E402

grey = fitting_model.grey

# ------------------------------------------------------------------ tables

CF9 = {"RAW": 0x01, "RAW_ALPHA": 0x02, "L8": 0x06, "I1": 0x07, "I2": 0x08, "I4": 0x09,
       "I8": 0x0A, "A1": 0x0B, "A2": 0x0C, "A4": 0x0D, "A8": 0x0E, "RGB888": 0x0F,
       "ARGB8888": 0x10, "XRGB8888": 0x11, "RGB565": 0x12, "ARGB8565": 0x13, "RGB565A8": 0x14,
       "AL88": 0x15,
       "ARGB8888_PREMULTIPLIED": 0x1A, "RGB565_SWAPPED": 0x1B}
BPP9 = {"L8": 8, "I1": 1, "I2": 2, "I4": 4, "I8": 8, "A1": 1, "A2": 2, "A4": 4, "A8": 8,
        "RGB888": 24, "ARGB8888": 32, "XRGB8888": 32, "RGB565": 16, "ARGB8565": 24, "RGB565A8": 16,
        "AL88": 16, "ARGB8888_PREMULTIPLIED": 32, "RGB565_SWAPPED": 16}
CF8 = {"RAW": 1, "RAW_ALPHA": 2, "TRUE_COLOR": 4, "TRUE_COLOR_ALPHA": 5,
       "TRUE_COLOR_CHROMA_KEYED": 6, "INDEXED_1BIT": 7, "INDEXED_2BIT": 8, "INDEXED_4BIT": 9,
       "INDEXED_8BIT": 10, "ALPHA_1BIT": 11, "ALPHA_2BIT": 12, "ALPHA_4BIT": 13,
       "ALPHA_8BIT": 14}
DEPTHS = ("8", "16", "16swap", "32")
# The formats that --premultiply takes (LVGL 9).
PREMULTIPLIED_CFS = ("RGB565A8", "ARGB8565", "ARGB8888", "ARGB8888_PREMULTIPLIED", "I1", "I2",
                     "I4", "I8")
FLAG_PREMULTIPLIED = 0x01
FLAG_COMPRESSED = 0x08
MAGIC = 0x19


def index_bits(cf):
    """Bits of a palette index (I1..I8, INDEXED_nBIT), else 0."""
    if re.fullmatch(r"I[1248]", cf):
        return int(cf[1])
    m = re.fullmatch(r"INDEXED_(\d)BIT", cf)
    return int(m.group(1)) if m else 0


def alpha_bits(cf):
    if re.fullmatch(r"A[1248]", cf):
        return int(cf[1])
    m = re.fullmatch(r"ALPHA_(\d)BIT", cf)
    return int(m.group(1)) if m else 0


# ------------------------------------------------------------------ values


def rgb565_rows(picture, dither="none"):
    """Rows of 16-bit values, through the rgb565 format's levels."""
    planes = fitting_model.quantised(picture, "rgb565", dither=dither)
    return [[planes[0][y][x] << 11 | planes[1][y][x] << 5 | planes[2][y][x]
             for x in range(len(picture[0]))] for y in range(len(picture))]


def rgb332_rows(picture, dither="none"):
    planes = fitting_model.quantised(picture, "rgb332", dither=dither)
    return [[planes[0][y][x] << 5 | planes[1][y][x] << 2 | planes[2][y][x]
             for x in range(len(picture[0]))] for y in range(len(picture))]


def opaque(picture, background):
    """Laid over the background, alpha 255."""
    return [[p[:3] + (255,) for p in row] for row in over_background(picture, background)]


def packed(rows, bits, stride):
    """Values of `bits` bits, the leftmost pixel highest, each row `stride`
    bytes (zero padding)."""
    out = bytearray()
    for row in rows:
        line = bytearray(fitting_model.packed_rows([row], bits)) if bits < 8 else \
            bytearray(row)
        out += line + bytes(stride - len(line))
    return bytes(out)


def palette_of(picture, bits):
    """The distinct (r, g, b, a) in order of first appearance, or None when
    there are more than the palette holds."""
    seen = {}
    for row in picture:
        for p in row:
            if p not in seen:
                seen[p] = len(seen)
                if len(seen) > 1 << bits:
                    return None
    return seen


def palette_bytes(colours, bits):
    out = bytearray()
    for r, g, b, a in colours:
        out += bytes((b, g, r, a))
    return bytes(out) + bytes(4 * ((1 << bits) - len(colours)))


# ------------------------------------------------------------------ LVGL 9


def align_up(value, step):
    return (value + step - 1) // step * step


def stride9(cf, width, align):
    minimum = (width * BPP9[cf] + 7) // 8
    if cf == "RGB565A8":
        # Even as well, so that the alpha plane's stride S/2 is whole.
        return align_up(minimum, align * 2 // math.gcd(align, 2))
    return align_up(minimum, align)


def given_palette9(picture, bits, stride, background, dither, given):
    """--palette-colors: the given colours opaque (B, G, R, 255), the other
    entries 0, 0, 0, 0; the picture laid over the background, each pixel the
    nearest given colour (plain error diffusion with floyd-steinberg)."""
    from palette_model import given_indices
    entries = [(r, g, b, 255) for r, g, b in given]
    indices = given_indices(opaque(picture, background), entries, dither)
    return palette_bytes(entries, bits) + packed(indices, bits, stride)


def pixels9(picture, cf, stride, background=(0, 0, 0), dither="none", given=None):
    """The bytes after the header of an uncompressed image (palette, rows,
    alpha plane), or None for an indexed picture of too many colours."""
    width = len(picture[0])
    if given:
        return given_palette9(picture, index_bits(cf), stride, background, dither, given)
    if cf == "ARGB8565":
        # The straight colour's word, low byte first, then alpha.
        words = rgb565_rows(picture, dither)
        return b"".join(b"".join(struct.pack("<HB", v, p[3]) for v, p in zip(row, prow)) +
                        bytes(stride - 3 * width) for row, prow in zip(words, picture))
    if cf in ("RGB565", "RGB565_SWAPPED", "RGB565A8"):
        source = picture if cf == "RGB565A8" else opaque(picture, background)
        order = ">H" if cf == "RGB565_SWAPPED" else "<H"
        words = rgb565_rows(source, dither)
        colour = b"".join(b"".join(struct.pack(order, v) for v in row) +
                          bytes(stride - 2 * width) for row in words)
        if cf != "RGB565A8":
            return colour
        return colour + packed([[p[3] for p in row] for row in picture], 8, stride // 2)
    if cf == "RGB888":
        return _rows(opaque(picture, background), stride, lambda p: (p[2], p[1], p[0]))
    if cf == "XRGB8888":
        return _rows(opaque(picture, background), stride, lambda p: (p[2], p[1], p[0], 255))
    if cf == "ARGB8888":
        return _rows(picture, stride, lambda p: (p[2], p[1], p[0], p[3]))
    if cf == "ARGB8888_PREMULTIPLIED":
        return _rows(picture, stride, lambda p: tuple((c * p[3] + 127) // 255
                                                      for c in (p[2], p[1], p[0])) + (p[3],))
    if cf == "L8":
        return _rows(opaque(picture, background), stride, lambda p: (grey(*p[:3]),))
    if cf == "AL88":
        return _rows(picture, stride, lambda p: (grey(*p[:3]), p[3]))
    bits = alpha_bits(cf)
    if bits:
        return packed([[p[3] >> (8 - bits) for p in row] for row in picture], bits, stride)
    bits = index_bits(cf)
    colours = palette_of(picture, bits)
    if colours is None:
        return None
    return palette_bytes(colours, bits) + \
        packed([[colours[p] for p in row] for row in picture], bits, stride)


def _rows(picture, stride, channels):
    out = bytearray()
    for row in picture:
        line = bytes(b for p in row for b in channels(p))
        out += line + bytes(stride - len(line))
    return bytes(out)


def header9(cf, flags, width, height, stride):
    return struct.pack("<BBHHHHH", MAGIC, CF9[cf], flags, width, height, stride, 0)


def premultiplied_word(v, a):
    """Each 5- and 6-bit field of an RGB565 word times alpha, div 255."""
    return ((v >> 11) * a // 255) << 11 | ((v >> 5 & 63) * a // 255) << 5 | (v & 31) * a // 255


def premultiplied_palette_entry(r, g, b, a):
    """A palette entry's colour as LVGL's own script premultiplies it: c·a >> 8."""
    return ((r * a) >> 8, (g * a) >> 8, (b * a) >> 8, a)


def premultiplied9(picture, cf, stride, data):
    """An uncompressed image's data with --premultiply: the fields of
    RGB565A8 and ARGB8565, or the palette of I1..I8."""
    width, height = len(picture[0]), len(picture)
    out = bytearray(data)
    if cf == "ARGB8565":
        for y in range(height):
            for x in range(width):
                at = y * stride + 3 * x
                v = out[at] | out[at + 1] << 8
                out[at:at + 2] = struct.pack("<H", premultiplied_word(v, out[at + 2]))
    elif cf == "RGB565A8":
        alphas = stride * height
        for y in range(height):
            for x in range(width):
                at = y * stride + 2 * x
                v = out[at] | out[at + 1] << 8
                a = out[alphas + y * (stride // 2) + x]
                out[at:at + 2] = struct.pack("<H", premultiplied_word(v, a))
    elif index_bits(cf):
        for i in range(1 << index_bits(cf)):
            b, g, r, a = out[4 * i:4 * i + 4]
            r, g, b, a = premultiplied_palette_entry(r, g, b, a)
            out[4 * i:4 * i + 4] = bytes((b, g, r, a))
    return bytes(out)


def premultiplied_cf(cf):
    """The format --premultiply writes for `cf`."""
    return "ARGB8888_PREMULTIPLIED" if cf == "ARGB8888" else cf


def image9(picture, cf, align=1, background=(0, 0, 0), dither="none", raw=None,
           premultiply=False, given=None):
    """(header fields, uncompressed data) of an LVGL 9 image; data None when
    the model leaves it to the palette check."""
    if cf in ("RAW", "RAW_ALPHA"):
        return (CF9[cf], 0, 0, 0, 0), raw
    if premultiply:
        cf = premultiplied_cf(cf)
    width, height = len(picture[0]), len(picture)
    stride = stride9(cf, width, align)
    flags = FLAG_PREMULTIPLIED if cf == "ARGB8888_PREMULTIPLIED" or premultiply else 0
    data = pixels9(picture, cf, stride, background, dither, given)
    if premultiply and data is not None and cf != "ARGB8888_PREMULTIPLIED":
        data = premultiplied9(picture, cf, stride, data)
    return (CF9[cf], flags, width, height, stride), data


def lz4_block(data):
    import lz4.block
    return lz4.block.compress(data, mode="high_compression", compression=12, store_size=False)


def rle_decoded(data, block):
    """LVGL's RLE read strictly: every control byte followed by its blocks."""
    out = bytearray()
    i = 0
    while i < len(data):
        control = data[i]
        i += 1
        if control & 0x80:
            count = (control & 0x7F) * block
            if i + count > len(data):
                raise ValueError(f"literal run past the end at byte {i - 1}")
            out += data[i:i + count]
            i += count
        else:
            if i + block > len(data):
                raise ValueError(f"repeat past the end at byte {i - 1}")
            out += data[i:i + block] * control
            i += block
    return bytes(out)


def rle_block(cf):
    if cf == "RGB565A8":
        return 2
    return max(1, BPP9[cf] // 8)


def split_compressed(data):
    """(method, compressed bytes, decompressed size) of a compressed block."""
    method, size, decompressed = struct.unpack_from("<III", data)
    return method & 0xF, data[12:], size, decompressed


def check_compressed(cf, data, wanted, method):
    """Problems of a compressed image's data (after the header) against its
    uncompressed bytes."""
    problems = []
    got_method, body, size, decompressed = split_compressed(data)
    if got_method != {"rle": 1, "lz4": 2}[method]:
        problems.append(f"method {got_method}")
    if size != len(body):
        problems.append(f"compressed size field {size}, {len(body)} bytes follow")
    if wanted is not None and decompressed != len(wanted):
        problems.append(f"decompressed size field {decompressed}, expected {len(wanted)}")
    if method == "lz4":
        import lz4.block
        try:
            plain = lz4.block.decompress(body, uncompressed_size=decompressed)
        except Exception as error:  # noqa: BLE001 - any failure is the finding
            return problems + [f"LZ4 block does not decode: {error}"]
        if wanted is not None and body != lz4_block(wanted):
            problems.append(f"LZ4 block of {len(body)} bytes is not LZ4_compress_HC level 12's "
                            f"{len(lz4_block(wanted))}")
    else:
        block = rle_block(cf)
        try:
            plain = rle_decoded(body, block)
        except ValueError as error:
            return problems + [f"RLE: {error}"]
        # The last block may run past the data by less than a block, as
        # LVGL's decoder allows; what runs past must be zero.
        extra = plain[decompressed:]
        if len(extra) >= block or any(extra):
            problems.append(f"RLE decodes to {len(plain)} bytes for {decompressed}")
        plain = plain[:decompressed]
    if wanted is not None and plain != wanted:
        at = first_difference(plain, wanted)
        problems.append(f"decompressed byte {at}: got {plain[at:at + 8].hex()} "
                        f"expected {wanted[at:at + 8].hex()}")
    return problems


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def decompressed9(cf, data):
    """The bytes after the header, decompressed (for the palette check)."""
    method, body, _, size = split_compressed(data)
    if method == 2:
        return lz4_block_decoded(body, size)
    return rle_decoded(body, rle_block(cf))[:size]


# ------------------------------------------------------------------ LVGL 8


def true_colour8(rows_rgba, depth, dither="none"):
    """Per pixel bytes of LV_COLOR_DEPTH `depth` (no alpha)."""
    if depth == "8":
        return [[bytes((v,)) for v in row] for row in rgb332_rows(rows_rgba, dither)]
    if depth in ("16", "16swap"):
        order = ">H" if depth == "16swap" else "<H"
        return [[struct.pack(order, v) for v in row] for row in rgb565_rows(rows_rgba, dither)]
    return [[bytes((p[2], p[1], p[0], 255)) for p in row] for row in rows_rgba]


def image8(picture, cf, depth, background=(0, 0, 0), dither="none", raw=None):
    """(header word, data) of an LVGL 8 image at one colour depth; data None
    when left to the palette check."""
    if cf in ("RAW", "RAW_ALPHA"):
        return None, raw
    width, height = len(picture[0]), len(picture)
    header = CF8[cf] | width << 10 | height << 21
    if cf == "TRUE_COLOR":
        pixels = true_colour8(opaque(picture, background), depth, dither)
        return header, b"".join(b"".join(row) for row in pixels)
    if cf == "TRUE_COLOR_ALPHA":
        # The alpha byte follows the colour; at depth 32 it is the colour's
        # fourth byte (LV_IMG_PX_SIZE_ALPHA_BYTE is 4 there).
        pixels = true_colour8(picture, depth, dither)
        return header, b"".join(c[:3] + bytes((p[3],)) for prow, row in zip(picture, pixels)
                                for p, c in zip(prow, row))
    if cf == "TRUE_COLOR_CHROMA_KEYED":
        keyed = [[(0, 255, 0, 255) if p[3] < 128 else p for p in row] for row in picture]
        laid = [[(0, 255, 0, 255) if src[3] < 128 else p
                 for src, p in zip(srow, row)]
                for srow, row in zip(picture, opaque(keyed, background))]
        pixels = true_colour8(laid, depth, dither)
        return header, b"".join(b"".join(row) for row in pixels)
    bits = alpha_bits(cf)
    if bits:
        return header, packed([[p[3] >> (8 - bits) for p in row] for row in picture], bits,
                              (width * bits + 7) // 8)
    bits = index_bits(cf)
    colours = palette_of(picture, bits)
    if colours is None:
        return header, None
    return header, palette_bytes(colours, bits) + \
        packed([[colours[p] for p in row] for row in picture], bits, (width * bits + 7) // 8)


# ------------------------------------------------------- what LVGL shows


def shown9(picture, cf, background=(0, 0, 0)):
    """The picture an image of `cf` stands for: straight (r, g, b, a) of the
    stored levels, each level widened by repeating its bits (what --preview
    is expected to hold)."""
    if cf in ("RGB565", "RGB565_SWAPPED", "RGB565A8", "ARGB8565"):
        keeps_alpha = cf in ("RGB565A8", "ARGB8565")
        source = picture if keeps_alpha else opaque(picture, background)
        words = rgb565_rows(source)
        return [[(widen(v >> 11, 5), widen(v >> 5 & 63, 6), widen(v & 31, 5),
                  p[3] if keeps_alpha else 255) for v, p in zip(wrow, prow)]
                for wrow, prow in zip(words, picture)]
    if cf in ("RGB888", "XRGB8888"):
        return opaque(picture, background)
    if cf in ("ARGB8888", "ARGB8888_PREMULTIPLIED") or index_bits(cf):
        return picture
    if cf == "L8":
        return [[(g, g, g, 255) for g in (grey(*p[:3]) for p in row)]
                for row in opaque(picture, background)]
    if cf == "AL88":
        return [[(g, g, g, p[3]) for g, p in ((grey(*p[:3]), p) for p in row)]
                for row in picture]
    bits = alpha_bits(cf)
    return [[(0, 0, 0, widen(p[3] >> (8 - bits), bits)) for p in row] for row in picture]


def widen(level, bits):
    value, shift = 0, 8 - bits
    while shift > -bits:
        value |= level << shift if shift >= 0 else level >> -shift
        shift -= bits
    return value


def level(value, bits):
    return value >> (8 - bits)


def drawn9(shown, cf, premultiplied=None):
    """What LVGL 9.5 leaves on a cleared ARGB8888 display for a picture shown
    as `shown`: RGB565 levels widened as (r5·2106)>>8, (g6·1037)>>8; AL88
    blended into the black screen and made opaque; the premultiplied colour
    divided back by LVGL's reciprocal; alpha-only images in black."""
    out = []
    for y, row in enumerate(shown):
        line = []
        for x, (r, g, b, a) in enumerate(row):
            if cf.startswith("RGB565"):
                line.append(((level(r, 5) * 2106) >> 8, (level(g, 6) * 1037) >> 8,
                             (level(b, 5) * 2106) >> 8, a))
            elif cf == "AL88":
                line.append((0, 0, 0, 0) if a == 0 else
                            (r, g, b, 255) if a >= 253 else ((r * a) >> 8,) * 3 + (255,))
            elif cf == "ARGB8888_PREMULTIPLIED":
                stored = premultiplied[y][x]
                if a == 0:
                    line.append((0, 0, 0, 0))
                else:
                    line.append(tuple((c * ((255 * 256) // a)) >> 8 for c in stored) + (a,))
            else:
                line.append((r, g, b, a))
        out.append(line)
    return out


def drawn8(shown, cf, depth):
    """What LVGL 8.3 leaves on its display at one colour depth, as
    (r, g, b, a): transparent at depth 32, where it draws no pixel of alpha 0
    and only the alpha of alpha 1 and 2 (measured); white at 8 and 16, with
    the depth's own blending."""
    out = []
    for row in shown:
        line = []
        for r, g, b, a in row:
            if depth == "32":
                line.append((0, 0, 0, 0) if a == 0 else (0, 0, 0, a) if a <= 2 else
                            (r, g, b, a))
            elif depth == "8":
                line.append(blend332((level(r, 3), level(g, 3), level(b, 2)), a))
            else:
                line.append(blend565((level(r, 5), level(g, 6), level(b, 5)), a))
        out.append(line)
    return out


def blend565(fg, a):
    """lv_color_mix at depth 16 over white: the mix in 32 steps."""
    if a >= 253:
        c = fg
    elif a <= 2:
        c = (31, 63, 31)
    else:
        mix = (a + 4) >> 3
        c = tuple((((f - w) * mix) >> 5) + w for f, w in zip(fg, (31, 63, 31)))
    return (widen(c[0], 5), widen(c[1], 6), widen(c[2], 5), 255)


def blend332(fg, a):
    """Depth 8: a pixel's mask becomes all (over 128) or nothing."""
    c = fg if a > 128 else (7, 7, 3)
    return (widen(c[0], 3), widen(c[1], 3), widen(c[2], 2), 255)


# ------------------------------------------------------- C file reading


def c_arrays(text, defines):
    """The C file as the preprocessor sees it with `defines` (a dict of
    LV_COLOR_DEPTH and LV_COLOR_16_SWAP): its lines outside false #if
    blocks. Enough for the conditions these files use."""
    kept = []
    stack = []  # (this branch taken, some branch taken, parent active)
    for line in text.splitlines():
        stripped = line.strip()
        directive = re.match(r"#\s*(if|ifdef|ifndef|elif|else|endif)\b(.*)", stripped)
        active = all(s[0] for s in stack)
        if directive:
            kind, rest = directive.group(1), directive.group(2).strip()
            if kind in ("if", "ifdef", "ifndef"):
                value = condition(kind, rest, defines) if active else False
                stack.append([value, value])
            elif kind == "elif":
                value = not stack[-1][1] and condition("if", rest, defines)
                stack[-1] = [value, stack[-1][1] or value]
            elif kind == "else":
                stack[-1] = [not stack[-1][1], True]
            else:
                stack.pop()
            continue
        if active:
            kept.append(line)
    return "\n".join(kept)


def condition(kind, text, defines):
    if kind in ("ifdef", "ifndef"):
        known = text in defines
        return known if kind == "ifdef" else not known
    text = re.sub(r"defined\s*\(?\s*(\w+)\s*\)?", lambda m: str(int(m.group(1) in defines)),
                  text)
    text = re.sub(r"[A-Za-z_]\w*", lambda m: str(defines.get(m.group(0), 0)), text)
    text = text.replace("||", " or ").replace("&&", " and ").replace("!=", "<>")
    text = text.replace("!", " not ").replace("<>", "!=")
    return bool(eval(text))  # noqa: S307 - our own test files


def map_bytes(text, name):
    m = re.search(r"uint8_t\s+" + re.escape(name) + r"_map\s*\[\s*\]\s*=\s*\{(.*?)\}\s*;",
                  text, re.S)
    if not m:
        return None
    body = re.sub(r"/\*.*?\*/", "", m.group(1), flags=re.S)
    return bytes(int(v, 16) for v in re.findall(r"0x([0-9A-Fa-f]{1,2})\b", body))


def descriptor_fields(text, name):
    m = re.search(r"lv_(?:image|img)_dsc_t\s+" + re.escape(name) + r"\s*=\s*\{(.*?)\}\s*;",
                  text, re.S)
    if not m:
        return None
    fields = {}
    for key, value in re.findall(r"\.(?:header\.)?(\w+)\s*=\s*([^,{}]+)", m.group(1)):
        fields[key] = value.strip()
    return fields


def evaluated(expression, macros):
    text = re.sub(r"[A-Za-z_]\w*", lambda m: str(macros[m.group(0)]) if m.group(0) in macros
                  else m.group(0), expression)
    if re.search(r"[A-Za-z_]", text):
        raise ValueError(f"unknown name in {expression!r}")
    return eval(text.replace("/", "//"))  # noqa: S307 - our own test files


V9_MACROS = {"LV_IMAGE_HEADER_MAGIC": MAGIC, "LV_IMAGE_FLAGS_PREMULTIPLIED": 1,
             "LV_IMAGE_FLAGS_COMPRESSED": 8, "NULL": 0,
             **{"LV_COLOR_FORMAT_" + k: v for k, v in CF9.items()}}


def v8_macros(depth):
    bits = {"8": 8, "16": 16, "16swap": 16, "32": 32}[depth]
    return {"LV_COLOR_DEPTH": bits, "LV_COLOR_16_SWAP": int(depth == "16swap"),
            "LV_COLOR_SIZE": bits, "LV_IMG_PX_SIZE_ALPHA_BYTE": {8: 2, 16: 3, 32: 4}[bits],
            "NULL": 0,
            **{"LV_IMG_CF_" + k: v for k, v in CF8.items()}}


# ------------------------------------------------------- writing (harness)


def c_file9(images):
    """A C file of LVGL 9 descriptors [(name, header fields, data)], written
    by the model so that the render harness can be tried without
    kestrin-convert."""
    lines = ["#include \"lvgl.h\"", "#include <stdint.h>"]
    for name, (cf, flags, w, h, stride), data in images:
        lines.append(f"static const uint8_t {name}_map[] = {{" +
                     ",".join(str(b) for b in data) + "};")
        lines.append(f"const lv_image_dsc_t {name} = {{.header = {{.magic = LV_IMAGE_HEADER_MAGIC, "
                     f".cf = {cf}, .flags = {flags}, .w = {w}, .h = {h}, .stride = {stride}, "
                     f".reserved_2 = 0}}, .data_size = sizeof({name}_map), .data = {name}_map, "
                     f".reserved = NULL}};")
    return "\n".join(lines) + "\n"


def c_file8(images):
    """The same for LVGL 8: [(name, {depth: (header word, data)})]."""
    lines = ["#include \"lvgl.h\"", "#include <stdint.h>"]
    conditions = {"8": "LV_COLOR_DEPTH == 8", "16": "LV_COLOR_DEPTH == 16 && LV_COLOR_16_SWAP == 0",
                  "16swap": "LV_COLOR_DEPTH == 16 && LV_COLOR_16_SWAP != 0",
                  "32": "LV_COLOR_DEPTH == 32"}
    for name, per_depth in images:
        for depth, (word, data) in per_depth.items():
            lines.append(f"#if {conditions[depth]}")
            lines.append(f"static const uint8_t {name}_map[] = {{" +
                         ",".join(str(b) for b in data) + "};")
            lines.append(f"const lv_img_dsc_t {name} = {{.header.cf = {word & 31}, "
                         f".header.always_zero = 0, .header.reserved = 0, "
                         f".header.w = {word >> 10 & 2047}, .header.h = {word >> 21}, "
                         f".data_size = sizeof({name}_map), .data = {name}_map}};")
            lines.append("#endif")
    return "\n".join(lines) + "\n"


# ------------------------------------------------------------------ pictures


def picture_alpha(width, height):
    """Every alpha that matters (0, 1, 2, 127, 128, 253, 254, 255) with
    colours that differ, and transparent pixels of several colours."""
    alphas = [0, 255, 1, 128, 127, 254, 2, 253, 64, 200, 255, 0, 37]
    return [[((x * 53 + y * 17) % 256, (x * 29 + y * 71 + 5) % 256, (x * 11 + y * 97 + 9) % 256,
              alphas[(x + 3 * y) % len(alphas)]) for x in range(width)] for y in range(height)]


def picture_opaque(width, height):
    return [[p[:3] + (255,) for p in row] for row in picture_alpha(width, height)]


def picture_few(width, height, colours):
    """At most `colours` colours, some transparent, in runs long enough for
    RLE repeats (16 and more) and longer than 127."""
    palette = [(255, 0, 0, 255), (0, 0, 0, 0), (10, 200, 30, 128), (255, 255, 255, 255),
               (1, 2, 3, 4), (90, 90, 90, 255), (0, 0, 255, 255), (200, 100, 0, 0),
               (7, 7, 7, 255), (250, 250, 0, 99), (0, 128, 128, 255), (128, 0, 128, 255),
               (33, 66, 99, 255), (99, 66, 33, 254), (17, 17, 17, 17), (240, 15, 60, 255)]
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            i = y * width + x
            run = 0 if i < 140 else (1 + i // 19) % colours if y % 2 else (x * 5 + y) % colours
            row.append(palette[run % colours])
        rows.append(row)
    return rows


def picture_photo(width, height):
    """Smooth gradients: more colours than 256 (the quantiser's case)."""
    return [[(x * 255 // (width - 1), y * 255 // (height - 1), (x + y) * 255 // (width + height),
              255) for x in range(width)] for y in range(height)]


def tiled(tile, width, height):
    """`tile` repeated over width x height: a display's size with few enough
    colours that the exact grey model stays quick."""
    return [[tile[y % len(tile)][x % len(tile[0])] for x in range(width)] for y in range(height)]


class Pictures(dict):
    """The pictures by name; "NAME@WxH" is picture NAME at a display's size,
    made when first asked for."""

    MAKERS = {"alpha": lambda w, h: tiled(picture_alpha(127, 67), w, h),
              "two": lambda w, h: picture_few(w, h, 2),
              "four": lambda w, h: picture_few(w, h, 4),
              "sixteen": lambda w, h: picture_few(w, h, 16)}

    def __missing__(self, name):
        kind, size = name.split("@")
        width, height = (int(side) for side in size.split("x"))
        self[name] = self.MAKERS[kind](width, height)
        return self[name]


PICTURES = Pictures({
    "alpha": picture_alpha(11, 7),
    "opaque": picture_opaque(9, 5),
    "two": picture_few(37, 5, 2),
    "four": picture_few(21, 3, 4),
    "sixteen": picture_few(150, 2, 16),
    "row": picture_alpha(13, 1),
    "photo": picture_photo(24, 16),
})

# Displays' sizes, and sizes just past what the pixel store once held
# (413,000 pixels) and past the first stretch of memory beyond it (524,288).
LARGE_SIZES = ("643x643", "725x725", "1024x600", "800x800")


def png_bytes(picture):
    return fitting_model.png_bytes(picture)


# ------------------------------------------------------------------ animations


def gif_blocks(data):
    """The offsets of a GIF's blocks after its screen: (kind, start, end),
    kind 0xF9 for a graphic control extension, 0x2C for an image."""
    flags = data[10]
    at = 13 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)
    blocks = []
    while data[at] != 0x3B:
        start = at
        kind = data[at]
        if kind == 0x21:
            kind = data[at + 1]
            at += 2
        else:
            image_flags = data[at + 9]
            at += 10 + (3 << ((image_flags & 7) + 1) if image_flags & 0x80 else 0) + 1
        while data[at]:
            at += 1 + data[at]
        at += 1
        blocks.append((kind, start, at))
    return blocks


def animation_gif(delays, width=5, height=4):
    """An animated GIF of len(delays) different frames, frame k shown for
    delays[k] hundredths of a second, or with no graphic control extension
    where delays[k] is None. Pillow writes the frames; their extensions are
    then set by hand."""
    from PIL import Image
    frames = []
    for k in range(len(delays)):
        frame = Image.new("RGB", (width, height))
        frame.putdata([p[:3] for row in animation_frame(k, width, height) for p in row])
        frames.append(frame.quantize(16, method=Image.Quantize.MAXCOVERAGE))
    out = io.BytesIO()
    frames[0].save(out, "GIF", save_all=True, append_images=frames[1:], duration=100, loop=0,
                   disposal=1, optimize=False)
    data = out.getvalue()
    pieces, at, image = [], 0, 0
    control = None
    for kind, start, end in gif_blocks(data):
        if kind == 0xF9:
            control = (start, end)
            continue
        if kind != 0x2C:
            continue
        pieces.append(data[at:control[0] if control else start])
        delay = delays[image]
        if delay is not None:
            block = bytearray(data[control[0]:control[1]] if control else
                              b"\x21\xF9\x04\x04\x00\x00\x00\x00")
            block[4:6] = struct.pack("<H", delay)
            pieces.append(bytes(block))
        at = start
        control = None
        image += 1
    assert image == len(delays), "Pillow dropped a frame"
    return b"".join(pieces) + data[at:]


def animation_frame(k, width=5, height=4):
    """Frame k of animation_gif: opaque, 16 colours, a pattern that moves."""
    colours = [((k * 37 + j * 33) % 256, (k * 59 + j * 47 + 9) % 256, (j * 16 + k * 3) % 256)
               for j in range(16)]
    return [[colours[(x + y + k) % 16] + (255,) for x in range(width)] for y in range(height)]


# Frame delays in 1/100 s: plain, none said, said 0, the longest a 16-bit
# table holds in milliseconds, and longer.
ANIMATION_DELAYS = (7, None, 0, 6553, 65535)


def delays_ms(delays):
    return [min(65535, 10 * d) if d is not None else 0 for d in delays]


def descriptor_names(inputs, frames, named=None):
    """LVGL descriptors' names for inputs [(stem, frame count or 0 for a
    still picture)] and the frames arrays [(name, [frame names])]: a name
    taken before gets _2, _3, ...; the array is named after the frames'
    stem and taken after them."""
    taken = set()

    def unused(name):
        candidate, n = name, 2
        while candidate in taken:
            candidate, n = f"{name}_{n}", n + 1
        taken.add(candidate)
        return candidate

    descriptors, arrays = [], []
    for stem, count in inputs:
        stem = f"{named}_{stem}" if named else stem
        if not count:
            descriptors.append(unused(stem))
            continue
        names = [unused(f"{stem}_{k}") for k in range(1, count + 1)]
        descriptors += names
        arrays.append((unused(stem + "_frames"), names))
    return descriptors, arrays


def frames_array_line(name, names):
    return f"const void * {name}[{len(names)}] = {{" + ", ".join("&" + n for n in names) + "};"


# ------------------------------------------------------------------ cases

V9_CFS = list(k for k in CF9 if k not in ("RAW", "RAW_ALPHA"))
V8_CFS = list(k for k in CF8 if k not in ("RAW", "RAW_ALPHA"))


def cases9():
    """(label, picture, cf, options): every cf once plainly, then strides,
    compression and backgrounds across them."""
    cases = []
    for i, cf in enumerate(V9_CFS):
        bits = index_bits(cf)
        picture = {1: "two", 2: "four", 4: "sixteen", 8: "alpha"}.get(bits, "alpha")
        cases.append((picture, cf, {}))
        cases.append((picture, cf, {"align": [4, 3, 64, 8, 2][i % 5],
                                    "compress": ["rle", "lz4"][i % 2]}))
        cases.append(("sixteen" if i % 3 else "row", cf, {"compress": ["lz4", "rle"][i % 2],
                                                          "background": (30, 60, 90)}))
    for cf in ("I1", "I2", "I4", "I8"):
        cases.append(("photo", cf, {}))
    for i, cf in enumerate(PREMULTIPLIED_CFS):
        picture = {1: "two", 2: "four", 4: "sixteen", 8: "alpha"}.get(index_bits(cf), "alpha")
        cases.append((picture, cf, {"premultiply": True}))
        cases.append(("sixteen" if i % 2 else "row", cf,
                      {"premultiply": True, "align": [4, 3, 8, 1][i % 4],
                       "compress": ["rle", "lz4"][i % 2]}))
    cases.append(("photo", "I4", {"premultiply": True}))
    cases.append(("alpha", "ARGB8565", {"dither": "floyd-steinberg", "premultiply": True}))
    cases.append(("opaque", "RGB565", {"dither": "floyd-steinberg"}))
    cases.append(("alpha", "RGB565A8", {"dither": "bayer4"}))
    cases.append(("alpha", "I2", {"dither": "floyd-steinberg"}))
    cases.append(("photo", "RGB565", {"dither": "bayer8"}))
    # The user's colours: only they are chosen, the rest of the palette 0.
    cases.append(("alpha", "I2", {"palette_colors": [(0, 0, 0), (255, 255, 255), (255, 0, 0)],
                                  "background": (40, 90, 200)}))
    cases.append(("photo", "I4", {"palette_colors": [(0, 0, 0), (255, 255, 255), (255, 0, 0),
                                                     (0, 255, 0), (0, 0, 255)],
                                  "dither": "floyd-steinberg", "align": 4}))
    cases.append(("photo", "I1", {"palette_colors": [(20, 30, 40), (220, 210, 200)],
                                  "compress": "rle"}))
    return cases


def cases8():
    cases = []
    for i, cf in enumerate(V8_CFS):
        bits = index_bits(cf)
        picture = {1: "two", 2: "four", 4: "sixteen", 8: "alpha"}.get(bits, "alpha")
        cases.append((picture, cf, {}))
        cases.append(("opaque" if i % 2 else "sixteen", cf, {"background": (200, 10, 90)}))
    cases.append(("photo", "INDEXED_4BIT", {}))
    cases.append(("photo", "TRUE_COLOR", {"dither": "bayer8"}))
    return cases


def large_cases(cfs, premultiplied=()):
    """Every colour format at every large size, in the picture its plain
    case takes; the premultiplied forms of `premultiplied` at one size each,
    in turn."""
    def kind(cf):
        return {1: "two", 2: "four", 4: "sixteen", 8: "alpha"}.get(index_bits(cf), "alpha")
    cases = []
    for size in LARGE_SIZES:
        for cf in cfs:
            cases.append((f"{kind(cf)}@{size}", cf, {}))
    for i, cf in enumerate(premultiplied):
        cases.append((f"{kind(cf)}@{LARGE_SIZES[i % len(LARGE_SIZES)]}", cf,
                      {"premultiply": True}))
    return cases


def lz4_block_decoded(body, size):
    import lz4.block
    return lz4.block.decompress(body, uncompressed_size=size)


# ------------------------------------------------------------------ the run


def arguments(opts):
    """kestrin-convert's options for a case's options."""
    args = []
    if "align" in opts:
        args += ["--stride-align", str(opts["align"])]
    if "compress" in opts:
        args += ["--compress", opts["compress"]]
    if "background" in opts:
        args += ["--background", "%02X%02X%02X" % opts["background"]]
    if "dither" in opts:
        args += ["--dither", opts["dither"]]
    if opts.get("premultiply"):
        args += ["--premultiply"]
    if "palette_colors" in opts:
        args += ["--palette-colors", ",".join("%02X%02X%02X" % c for c in opts["palette_colors"])]
    return args


class Run:
    def __init__(self, convert, where):
        self.convert = convert
        self.where = where
        self.problems = []
        self.checked = 0

    def source(self, picture):
        path = os.path.join(self.where, picture + ".png")
        if not os.path.exists(path):
            with open(path, "wb") as f:
                f.write(png_bytes(PICTURES[picture]))
        return path

    def convert_to(self, args, output, label):
        if os.path.exists(output):
            os.remove(output)
        done = subprocess.run([self.convert, "-q"] + args + ["-o", output],
                              capture_output=True, text=True)
        if done.returncode != 0:
            self.problems.append(f"{label}: exit {done.returncode} {done.stderr.strip()}")
            return None
        with open(output, "rb") as f:
            return f.read()

    def problem(self, label, text):
        self.problems.append(f"{label}: {text}")

    def compare(self, label, what, got, wanted):
        if got != wanted:
            at = first_difference(got, wanted)
            self.problem(label, f"{what} byte {at} of {len(got)}: got {got[at:at + 8].hex()} "
                                f"expected {wanted[at:at + 8].hex()} (expected {len(wanted)})")

    def check_image9(self, label, got, header, data, cf, opts, preview):
        """One image's bytes (header first) against the model."""
        cfv, flags, w, h, stride = header
        compress = opts.get("compress", "none")
        if compress != "none":
            flags |= FLAG_COMPRESSED
        self.compare(label, "header", got[:12],
                     struct.pack("<BBHHHHH", MAGIC, cfv, flags, w, h, stride, 0))
        body = got[12:]
        if compress != "none":
            for text in check_compressed(cf, body, data, compress):
                self.problem(label, text)
            if data is None:
                body = decompressed9(cf, body)
        elif data is not None:
            self.compare(label, "data", body, data)
        if data is None and body is not None:
            self.check_palette(label, body, index_bits(cf), w, h, stride, preview,
                               opts.get("premultiply", False))
        self.checked += 1

    def check_palette(self, label, body, bits, w, h, stride, preview, premultiplied=False):
        """A quantised picture: its indices looked up in its palette give
        the preview's pixels (which show the straight colour), premultiplied
        where asked."""
        entries = [tuple(body[4 * i:4 * i + 4]) for i in range(1 << bits)]
        rows = body[4 << bits:]
        if len(rows) != stride * h:
            self.problem(label, f"{len(rows)} bytes of indices for {h} rows of {stride}")
            return
        if preview is None:
            return
        for y in range(h):
            for x in range(w):
                at = x * bits
                index = rows[y * stride + at // 8] >> (8 - bits - at % 8) & ((1 << bits) - 1)
                b, g, r, a = entries[index]
                shown = preview[y][x]
                if premultiplied:
                    shown = premultiplied_palette_entry(*shown)
                if (r, g, b, a) != shown:
                    self.problem(label, f"pixel ({x},{y}) index {index} = {(r, g, b, a)}, "
                                        f"preview {preview[y][x]}")
                    return

    def check_text(self, label, text, name):
        """The include block and the attributes that a firmware may define."""
        for line in ('#if defined(LV_LVGL_H_INCLUDE_SIMPLE)', '#include "lvgl.h"',
                     '#elif defined(LV_LVGL_H_INCLUDE_SYSTEM)', '#include <lvgl.h>',
                     '#include "lvgl/lvgl.h"', '#ifndef LV_ATTRIBUTE_MEM_ALIGN',
                     '#ifndef LV_ATTRIBUTE_LARGE_CONST',
                     f'#ifndef LV_ATTRIBUTE_{name.upper()}'):
            if line not in text:
                self.problem(label, f"the C file lacks {line!r}")
        if not re.search(r"LV_ATTRIBUTE_MEM_ALIGN\s+LV_ATTRIBUTE_LARGE_CONST\s+LV_ATTRIBUTE_"
                         + name.upper() + r"\s+uint8_t\s+" + name + r"_map\[\]", text):
            self.problem(label, f"{name}_map lacks its attributes")

    def v9(self, picture, cf, opts):
        label = f"--lvgl 9 --cf {cf} {picture} {' '.join(arguments(opts))}"
        rows = PICTURES[picture]
        header, data = image9(rows, cf, opts.get("align", 1), opts.get("background", (0, 0, 0)),
                              opts.get("dither", "none"),
                              premultiply=opts.get("premultiply", False),
                              given=opts.get("palette_colors"))
        args = ["--lvgl", "9", "--cf", cf, "-n", "logo"] + arguments(opts) + [self.source(picture)]
        preview_path = os.path.join(self.where, "preview.png")
        got = self.convert_to(["-b", "--preview", preview_path] + args,
                              os.path.join(self.where, "img.bin"), label)
        if got is None:
            return
        preview = read_png(preview_path)
        self.check_image9(label + " (.bin)", got, header, data, cf, opts, preview)
        text = self.convert_to(args, os.path.join(self.where, "img.c"), label)
        if text is None:
            return
        text = text.decode()
        fields = descriptor_fields(text, "logo")
        array = map_bytes(text, "logo")
        if fields is None or array is None:
            self.problem(label, "no logo descriptor or logo_map array in the C file")
            return
        self.check_text(label, text, "logo")
        try:
            c_header = struct.pack("<BBHHHHH", evaluated(fields["magic"], V9_MACROS),
                                   evaluated(fields["cf"], V9_MACROS),
                                   evaluated(fields["flags"], V9_MACROS),
                                   *(evaluated(fields[k], V9_MACROS)
                                     for k in ("w", "h", "stride", "reserved_2")))
        except (KeyError, ValueError, SyntaxError) as error:
            self.problem(label, f"C descriptor: {error}")
            return
        self.compare(label + " (C file against .bin)", "image", c_header + array, got)

    def v8(self, picture, cf, opts):
        label = f"--lvgl 8 --cf {cf} {picture} {' '.join(arguments(opts))}"
        rows = PICTURES[picture]
        args = ["--lvgl", "8", "--cf", cf, "-n", "logo"] + arguments(opts) + [self.source(picture)]
        text = self.convert_to(args, os.path.join(self.where, "img.c"), label)
        text = text.decode() if text is not None else None
        for depth in DEPTHS:
            word, data = image8(rows, cf, depth, opts.get("background", (0, 0, 0)),
                                opts.get("dither", "none"))
            preview_path = os.path.join(self.where, "preview.png")
            got = self.convert_to(["-b", "--color-depth", depth, "--preview", preview_path] +
                                  args, os.path.join(self.where, "img.bin"), label)
            if got is None:
                continue
            here = f"{label} --color-depth {depth}"
            self.compare(here + " (.bin)", "header", got[:4], struct.pack("<I", word))
            if data is not None:
                self.compare(here + " (.bin)", "data", got[4:], data)
            else:
                self.check_palette(here, got[4:], index_bits(cf), len(rows[0]), len(rows),
                                   (len(rows[0]) * index_bits(cf) + 7) // 8,
                                   read_png(preview_path) if depth == "32" else None)
            self.checked += 1
            if text is None:
                continue
            seen = c_arrays(text, v8_macros(depth))
            fields = descriptor_fields(seen, "logo")
            array = map_bytes(seen, "logo")
            if fields is None or array is None:
                self.problem(here, "no logo descriptor or logo_map array in the C file")
                continue
            if depth == "16":
                self.check_text(here, text, "logo")
            try:
                c_word = evaluated(fields["cf"], v8_macros(depth)) | \
                    evaluated(fields["w"], v8_macros(depth)) << 10 | \
                    evaluated(fields["h"], v8_macros(depth)) << 21
                size = evaluated(fields["data_size"], v8_macros(depth))
            except (KeyError, ValueError, SyntaxError, TypeError) as error:
                self.problem(here, f"C descriptor: {error}")
                continue
            self.compare(here + " (C file against .bin)", "image",
                         struct.pack("<I", c_word) + array, got)
            if size != len(array):
                self.problem(here, f"C data_size {size} for {len(array)} bytes")

    def raw(self):
        """RAW and RAW_ALPHA: the file's own bytes, w, h and stride 0."""
        for version in ("9", "8"):
            for cf in ("RAW", "RAW_ALPHA"):
                label = f"--lvgl {version} --cf {cf}"
                source = self.source("alpha")
                with open(source, "rb") as f:
                    file_bytes = f.read()
                got = self.convert_to(["--lvgl", version, "--cf", cf, "-b", source],
                                      os.path.join(self.where, "raw.bin"), label)
                if got is None:
                    continue
                if version == "9":
                    wanted = header9(cf, 0, 0, 0, 0) + file_bytes
                else:
                    # No size, as in LVGL 9: LVGL's decoders take it from the file.
                    wanted = struct.pack("<I", CF8[cf]) + file_bytes
                self.compare(label, ".bin", got, wanted)
                self.checked += 1

    def animations(self):
        """Frame delays in the c and each styles, and the frames arrays of
        LVGL C files that lv_animimg_set_src takes."""
        gif = os.path.join(self.where, "spin.gif")
        with open(gif, "wb") as f:
            f.write(animation_gif(ANIMATION_DELAYS))
        still = self.source("opaque")
        wanted = delays_ms(ANIMATION_DELAYS) + [0]
        table = "static const uint16_t anim_delays[anim_COUNT] = {%s};" % \
            ", ".join(map(str, wanted))
        for style in ("c", "each"):
            label = f"--style {style} --frames all"
            text = self.convert_to(["--style", style, "-f", "rgb565", "--frames", "all", "-n",
                                    "anim", gif, still],
                                   os.path.join(self.where, "anim.h"), label)
            if text is not None and table not in text.decode():
                self.problem(label, f"no line {table!r}")
            self.checked += 1
        for args in (["--style", "c", gif, still], ["--frames", "all", gif]):
            text = self.convert_to(["-n", "anim"] + args,
                                   os.path.join(self.where, "anim.h"), " ".join(args))
            if text is not None and b"_delays" in text:
                self.problem(" ".join(args), "a delays table without --style c or each and "
                                             "--frames all")
        frames = len(ANIMATION_DELAYS)
        for version in ("9", "8"):
            for named in (None, "art"):
                label = f"--lvgl {version} --frames all" + (f" -n {named}" if named else "")
                text = self.convert_to(["--lvgl", version, "--frames", "all"] +
                                       (["-n", named] if named else []) +
                                       [gif, self.source("opaque"), gif],
                                       os.path.join(self.where, "anim.c"), label)
                if text is None:
                    continue
                text = text.decode()
                descriptors, arrays = descriptor_names(
                    [("spin", frames), ("opaque", 0), ("spin", frames)], frames, named)
                for name in descriptors:
                    if descriptor_fields(text, name) is None:
                        self.problem(label, f"no descriptor {name}")
                lines = [line for line in text.splitlines() if line.startswith("const void *")]
                expected = [frames_array_line(name, names) for name, names in arrays]
                if lines != expected:
                    self.problem(label, f"frames arrays {lines}, expected {expected}")
                self.checked += 1
        # LVGL 8's lv_animimg_set_src counts frames in a uint8_t.
        for count, version, status in ((255, "8", 0), (256, "8", 1), (256, "9", 0)):
            path = os.path.join(self.where, f"long{count}.gif")
            with open(path, "wb") as f:
                f.write(animation_gif([1] * count, 1, 1))
            out = os.path.join(self.where, "long.c")
            done = subprocess.run([self.convert, "-q", "--lvgl", version, "--frames", "all",
                                   "-o", out, path], capture_output=True, text=True)
            label = f"--lvgl {version} of {count} frames"
            if done.returncode != status:
                self.problem(label, f"exit {done.returncode}, expected {status}: {done.stderr}")
            elif status == 0:
                text = open(out).read()
                names = [f"long{count}_{k}" for k in range(1, count + 1)]
                if frames_array_line(f"long{count}_frames", names) not in text:
                    self.problem(label, "no frames array of every frame")
            elif "at most 255 frames" not in done.stderr:
                self.problem(label, f"refused for {done.stderr.strip()!r}")
            self.checked += 1

    def usage_errors(self):
        source = self.source("alpha")
        for args in (["--lvgl", "8", "--compress", "rle"], ["--lvgl", "8", "--stride-align", "4"],
                     ["--lvgl", "9", "-b", "--color-depth", "16"],
                     ["--lvgl", "8", "--color-depth", "16"], ["--lvgl", "9", "--cf", "I3"],
                     ["--lvgl", "8", "--cf", "RGB565"], ["--lvgl", "7"],
                     ["--lvgl", "9", "--stride-align", "65"],
                     ["--lvgl", "9", "--stride-align", "0"], ["--premultiply"],
                     ["--lvgl", "8", "--premultiply"],
                     ["--lvgl", "8", "--cf", "TRUE_COLOR_ALPHA", "--premultiply"],
                     *(["--lvgl", "9", "--cf", cf, "--premultiply"]
                       for cf in CF9 if cf not in PREMULTIPLIED_CFS)):
            done = subprocess.run([self.convert, "-q"] + args +
                                  ["-o", os.path.join(self.where, "u.out"), source],
                                  capture_output=True, text=True)
            if done.returncode != 64:
                self.problem(" ".join(args), f"exit {done.returncode}, expected 64")
        for extra in ([source, source], ["--frames", "all", self.source("two"),
                                         self.source("four")]):
            done = subprocess.run([self.convert, "-q", "--lvgl", "9", "-b", "-o",
                                   os.path.join(self.where, "u.bin")] + extra,
                                  capture_output=True, text=True)
            if done.returncode != 64:
                self.problem("-b with two pictures", f"exit {done.returncode}, expected 64")


def read_png(path):
    from PIL import Image
    image = Image.open(path).convert("RGBA")
    w, h = image.size
    data = list(image.getdata())
    return [data[y * w:(y + 1) * w] for y in range(h)]


def main():
    large = sys.argv[1:2] == ["--large"]
    if len(sys.argv) != 2 + large:
        print(__doc__)
        return 64
    where = tempfile.mkdtemp(prefix="kestrin-lvgl-model-")
    run = Run(os.path.abspath(sys.argv[-1]), where)
    try:
        premultiplied = [cf for cf in PREMULTIPLIED_CFS if cf != "ARGB8888_PREMULTIPLIED"]
        for picture, cf, opts in large_cases(V9_CFS, premultiplied) if large else cases9():
            run.v9(picture, cf, opts)
        for picture, cf, opts in large_cases(V8_CFS) if large else cases8():
            run.v8(picture, cf, opts)
        if not large:
            run.raw()
            run.animations()
            run.usage_errors()
    finally:
        shutil.rmtree(where, ignore_errors=True)
    for problem in run.problems:
        print("FAIL " + problem)
    print(f"{run.checked} LVGL images checked, {len(run.problems)} problems")
    return 1 if run.problems else 0


if __name__ == "__main__":
    sys.exit(main())
