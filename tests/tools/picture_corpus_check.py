#!/ usr / bin / env python3
"""PNG, JPEG and GIF files as Pillow, ImageMagick and cjpeg write them,
converted by kestrin-convert to binary RGB888 and compared byte for byte with
Pillow's decoding of the same files under the conversion's rules;
then damaged copies of them, each of which must be refused.

                                 The rules beside Pillow's decoding: -
                                 a transparent pixel is laid over the background
    : each channel c becomes floor((c * a + b * (255 - a) + 127) / 255);
- a 16 - bit sample v becomes floor((v * 255 + 32767) / 65535);
Pillow keeps the high byte(RGB, RGBA, grey with alpha) or clips(grey),
    so 16 - bit files are checked against the samples they were written from;
- a JPEG is turned by its EXIF orientation (Pillow's ImageOps.exif_transpose);
- a GIF's canvas starts transparent and its frames are drawn by the disposal
  rules below, from each frame's own indexes as Pillow decodes them.

Usage: picture_corpus_check.py KESTRIN_CONVERT"""

import io
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

from PIL import Image, ImageOps

BACKGROUNDS = [None, 0x2050E0]  # None: the default, black
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
# 16 - bit samples on both sides of each rounding step(257k + 128 rounds
#down, 257k + 129 up) and at the ends.
CORNER_SAMPLES = [0, 1, 128, 129, 257 + 128, 257 + 129, 32767, 32768, 65535 - 129, 65534, 65535]


class Checker:
    def __init__(self, kestrin, where):
        self.kestrin = kestrin
        self.where = where
        self.failures = 0
        self.checked = 0

    def run(self, path, *options):
        """Converts one file; (exit status, stderr, output bytes or None)."""
        out = os.path.join(self.where, "out.dat")
        if os.path.exists(out):
            os.remove(out)
        result = subprocess.run([self.kestrin, "-q", "-b", "-o", out, *options, path],
                                capture_output=True, check=False)
        data = None
        if os.path.exists(out):
            with open(out, "rb") as f:
                data = f.read()
        return result.returncode, result.stderr.decode("utf-8", "replace"), data

    def fail(self, label, message):
        self.failures += 1
        print(f"FAIL {label}: {message}")

    def expect_pixels(self, label, path, frames, options=()):
        """frames: a list of (width, height, [(r, g, b, a)...]), the
        output's bitmaps in order; checked over every background."""
        for background in BACKGROUNDS:
            extra = list(options)
            if background is not None:
                extra += ["--background", f"{background:06X}"]
            status, err, data = self.run(path, *extra)
            self.checked += 1
            expected = b"".join(over(pixels, background or 0) for _, _, pixels in frames)
            if status != 0:
                self.fail(label, f"exit {status}: {err.strip()}")
                return
            if data != expected:
                at = next((i for i, (a, b) in enumerate(zip(data, expected)) if a != b),
                          min(len(data), len(expected)))
                self.fail(label, f"background {background}: {len(data)} bytes, expected "
                                 f"{len(expected)}; first difference at byte {at}")
                return

    def expect_refusal(self, label, path):
        status, err, data = self.run(path)
        self.checked += 1
        line = f"kestrin-convert: {path}: "
        if status != 1 or data is not None or line not in err:
            self.fail(label, f"exit {status}, output {'left' if data is not None else 'none'}, "
                             f"stderr {err.strip()!r}")


def over(pixels, background):
    under = ((background >> 16) & 255, (background >> 8) & 255, background & 255)
    out = bytearray()
    for pixel in pixels:
        alpha = pixel[3]
        for c in range(3):
            out.append((pixel[c] * alpha + under[c] * (255 - alpha) + 127) // 255)
    return bytes(out)


def narrowed(v):
    return (v * 255 + 32767) // 65535


def pillow_rgba(path):
    with Image.open(path) as image:
        rgba = image.convert("RGBA")
        return [(rgba.width, rgba.height, list(rgba.getdata()))]

# --- PNG ---------------------------------------------------------------------

def png_chunks(data):
    """(offset, type, payload) of every chunk."""
    chunks, at = [], 8
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks.append((at, kind, data[at + 8:at + 8 + length]))
        at += 12 + length
    return chunks


def png_chunk(kind, payload):
    return struct.pack(">I", len(payload)) + kind + payload + struct.pack(
        ">I", zlib.crc32(kind + payload) & 0xFFFFFFFF)


def png_header(path):
    """(colour type, bit depth, interlaced, has tRNS) as the file says."""
    with open(path, "rb") as f:
        data = f.read()
    chunks = png_chunks(data)
    ihdr = chunks[0][2]
    return ihdr[9], ihdr[8], ihdr[12] == 1, any(kind == b"tRNS" for _, kind, _ in chunks)


def pam(path, width, height, tuple_type, samples, maxval):
    depth = {"GRAYSCALE": 1, "GRAYSCALE_ALPHA": 2, "RGB": 3, "RGB_ALPHA": 4}[tuple_type]
    with open(path, "wb") as f:
        f.write(f"P7\nWIDTH {width}\nHEIGHT {height}\nDEPTH {depth}\nMAXVAL {maxval}\n"
                f"TUPLTYPE {tuple_type}\nENDHDR\n".encode())
        f.write(struct.pack(f">{len(samples)}{'H' if maxval > 255 else 'B'}", *samples))


def png_cases(rng, where):
    """(label, path, expected frames, (colour type, depth, interlaced, tRNS))."""
    width, height = 13, 9
    count = width * height
    alphas = [0, 255, 1, 254, 128] + [rng.randrange(256) for _ in range(count - 5)]
    rgba = [tuple(rng.randrange(256) for _ in range(3)) + (a,) for a in alphas]
    source = Image.new("RGBA", (width, height))
    source.putdata(rgba)
    cases = []

    def pillow(label, image, form, **params):
        path = os.path.join(where, label + ".png")
        image.save(path, **params)
        cases.append((label, path, pillow_rgba(path), form))
        return path

    pillow("pillow-rgba8", source, (6, 8, False, False))
    rgb = source.convert("RGB")
    pillow("pillow-rgb8", rgb, (2, 8, False, False))
    key = rgba[7][:3]
    pillow("pillow-rgb8-trns", rgb, (2, 8, False, True), transparency=key)
    pillow("pillow-grey-alpha8", source.convert("LA"), (4, 8, False, False))
    grey = source.convert("L")
    pillow("pillow-grey8", grey, (0, 8, False, False))
    pillow("pillow-grey8-trns", grey, (0, 8, False, True), transparency=grey.getpixel((3, 2)))
    pillow("pillow-grey1", source.convert("1"), (0, 1, False, False))
    for bits in (1, 2, 4, 8):
        entries = 1 << bits
        palette = Image.new("P", (width, height))
        palette.putpalette([rng.randrange(256) for _ in range(3 * entries)])
        palette.putdata([rng.randrange(entries) for _ in range(count)])
        pillow(f"pillow-palette{bits}", palette, (3, bits, False, False), bits=bits)
        alpha = bytes(rng.randrange(256) for _ in range(entries - 1))  # the last stays opaque
        pillow(f"pillow-palette{bits}-trns", palette, (3, bits, False, True), bits=bits,
               transparency=alpha)
#An animated PNG : its default image is the first frame.
    second = Image.new("RGBA", (width, height), (9, 99, 199, 77))
    pillow("pillow-apng", source, (6, 8, False, False), save_all=True,
           append_images=[second], duration=100)

#ImageMagick : grey at 2 and 4 bits, and every kind again interlaced.
    for bits in (2, 4):
        levels = (1 << bits) - 1
        pgm = os.path.join(where, f"grey{bits}.pgm")
        pam(pgm, width, height, "GRAYSCALE",
            [rng.randrange(levels + 1) * (255 // levels) for _ in range(count)], 255)
        for interlaced in (False, True):
            label = f"magick-grey{bits}" + ("-interlaced" if interlaced else "")
            path = os.path.join(where, label + ".png")
            subprocess.run(["convert", pgm, "-define", f"png:bit-depth={bits}", "-define",
                            "png:color-type=0"] + (["-interlace", "PNG"] if interlaced else [])
                           + ["PNG:" + path], check=True)
            cases.append((label, path, pillow_rgba(path), (0, bits, interlaced, False)))
    for label, _, _, form in list(cases):
        if not label.startswith("pillow-") or label == "pillow-apng":
            continue
        colour_type, bits, _, trns = form
        path = os.path.join(where, label.replace("pillow-", "magick-") + "-interlaced.png")
#ImageMagick chooses a palette's depth itself, by its colours.
        defines = [] if colour_type == 3 else ["-define", f"png:bit-depth={bits}", "-define",
                                               f"png:color-type={colour_type}"]
        subprocess.run(["convert", os.path.join(where, label + ".png"), "-interlace", "PNG",
                        *defines, "PNG:" + path], check=True)
        cases.append((os.path.basename(path)[:-4], path, pillow_rgba(path),
                      (colour_type, None if colour_type == 3 else bits, True, trns)))

# 16 bits a sample, written by ImageMagick from samples known here.
    for tuple_type, colour_type in (("GRAYSCALE", 0), ("GRAYSCALE_ALPHA", 4), ("RGB", 2),
                                    ("RGB_ALPHA", 6)):
        depth = {0: 1, 4: 2, 2: 3, 6: 4}[colour_type]
        samples = CORNER_SAMPLES + [rng.randrange(65536) for _ in range(count * depth)]
        samples = samples[:count * depth]
        source16 = os.path.join(where, f"{tuple_type}.pam")
        pam(source16, width, height, tuple_type, samples, 65535)
        pixels = []
        for i in range(count):
            s = [narrowed(v) for v in samples[i * depth:(i + 1) * depth]]
            pixels.append({1: lambda s: (s[0], s[0], s[0], 255),
                           2: lambda s: (s[0], s[0], s[0], s[1]),
                           3: lambda s: (s[0], s[1], s[2], 255),
                           4: lambda s: tuple(s)}[depth](s))
        for interlaced in (False, True):
            label = f"magick-16bit-{tuple_type.lower()}" + ("-interlaced" if interlaced else "")
            path = os.path.join(where, label + ".png")
            subprocess.run(["convert", source16, "-define", "png:bit-depth=16", "-define",
                            f"png:color-type={colour_type}"]
                           + (["-interlace", "PNG"] if interlaced else []) + ["PNG:" + path],
                           check=True)
            cases.append((label, path, [(width, height, pixels)],
                          (colour_type, 16, interlaced, False)))
    return cases


def damaged_copies(where, path):
    """The bytes of `path`, the list of its damaged copies, (label, path),
    and the function that writes one into `where` and lists it."""
    stem, extension = os.path.splitext(os.path.basename(path))
    with open(path, "rb") as f:
        data = f.read()
    copies = []

    def write(label, content):
        copy = os.path.join(where, f"damaged-{stem}-{label}{extension}")
        with open(copy, "wb") as f:
            f.write(content)
        copies.append((label, copy))

    return data, copies, write


def png_damaged(where, path):
    """Damaged copies of a PNG: (label, path)."""
    data, copies, write = damaged_copies(where, path)

    for at, kind, payload in png_chunks(data):
        name = kind.decode()
        write(f"cut-before-{name}-{at}", data[:at])
        write(f"cut-inside-{name}-{at}", data[:at + 8 + len(payload) // 2])
        crc_at = at + 8 + len(payload)
        write(f"crc-{name}-{at}", data[:crc_at] + bytes([data[crc_at] ^ 0x01]) + data[crc_at + 1:])
        if kind == b"IDAT":
#The zlib stream damaged inside a chunk whose CRC is right.
            broken = bytearray(payload)
            for i in range(2, len(broken), 3):
                broken[i] ^= 0x5A
            write(f"zlib-{at}", data[:at] + png_chunk(kind, bytes(broken)) + data[crc_at + 4:])
    ihdr_at, _, ihdr = png_chunks(data)[0]
    for label, width, height in (("zero-width", 0, 10), ("zero-height", 10, 0),
                                 ("too-wide", 20000, 10), ("too-many-pixels", 10000, 6401)):
        header = struct.pack(">II", width, height) + ihdr[8:]
        write(label, data[:ihdr_at] + png_chunk(b"IHDR", header) + data[ihdr_at + 25:])
#Palette indexes 2 and 3 beside a palette of two entries.
    rows = b"\x00" + bytes([0b00011011])
    write("palette-index", PNG_SIGNATURE
          + png_chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 1, 2, 3, 0, 0, 0))
          + png_chunk(b"PLTE", b"\xff\x00\x00\x00\xff\x00")
          + png_chunk(b"IDAT", zlib.compress(rows)) + png_chunk(b"IEND", b""))
    return copies


def png_coverage(written):
    """Every colour type at every depth, plain and interlaced, and a small
    palette with tRNS interlaced, among the (type, depth, interlaced, tRNS)
    written."""
    depths = {0: (1, 2, 4, 8, 16), 2: (8, 16), 3: (1, 2, 4, 8), 4: (8, 16), 6: (8, 16)}
    kinds = {form[:3] for form in written}
    missing = [(colour_type, bits, False) for colour_type, all_bits in depths.items()
               for bits in all_bits if (colour_type, bits, False) not in kinds]
    missing += [(colour_type, "any", True) for colour_type in depths
                if not any(k[0] == colour_type and k[2] for k in kinds)]
    if not any(f[0] == 3 and f[1] < 8 and f[2] and f[3] for f in written):
        missing.append((3, "below 8 with tRNS", True))
    return missing

# --- JPEG --------------------------------------------------------------------

def jpeg_segments(data):
    """Offsets of every marker up to the first scan, and of the scan's end."""
    offsets, at = [], 2
    while at + 4 <= len(data) and data[at] == 0xFF:
        offsets.append(at)
        marker = data[at + 1]
        length = struct.unpack(">H", data[at + 2:at + 4])[0]
        if marker == 0xDA:
            break
        at += 2 + length
    return offsets


def exif_orientation(value, big_endian=False):
    order = ">" if big_endian else "<"
    tiff = (b"MM" if big_endian else b"II") + struct.pack(order + "HI", 42, 8)
    tiff += struct.pack(order + "H", 1) + struct.pack(order + "HHI", 0x0112, 3, 1)
    tiff += struct.pack(order + "H", value) + b"\0\0" + struct.pack(order + "I", 0)
    return b"Exif\0\0" + tiff


def jpeg_source(rng, width, height):
    """Smooth colours with some noise, as photographs have."""
    image = Image.new("RGB", (width, height))
    image.putdata([(min(255, x * 255 // width + rng.randrange(24)),
                    min(255, y * 255 // height + rng.randrange(24)),
                    (x * y * 7 + rng.randrange(40)) % 256)
                   for y in range(height) for x in range(width)])
    return image


def pillow_jpeg(path):
    with Image.open(path) as image:
        turned = ImageOps.exif_transpose(image).convert("RGBA")
        return [(turned.width, turned.height, list(turned.getdata()))]


def jpeg_cases(rng, where):
    source = jpeg_source(rng, 37, 23)
    ppm = os.path.join(where, "jpeg-source.ppm")
    source.save(ppm)
    cases = []

    def add(label, path):
        cases.append((label, path, pillow_jpeg(path)))

    for label, params in (("444", {"subsampling": 0}), ("422", {"subsampling": 1}),
                          ("420", {"subsampling": 2}),
                          ("progressive", {"subsampling": 2, "progressive": True})):
        path = os.path.join(where, f"pillow-{label}.jpg")
        source.save(path, quality=90, **params)
        add(f"pillow-{label}", path)
    path = os.path.join(where, "pillow-grey.jpg")
    source.convert("L").save(path, quality=90)
    add("pillow-grey", path)
    for orientation in range(2, 9):
        path = os.path.join(where, f"pillow-orientation{orientation}.jpg")
        exif = Image.Exif()
        exif[0x0112] = orientation
        source.save(path, quality=90, exif=exif.tobytes())
        add(f"pillow-orientation{orientation}", path)
    path = os.path.join(where, "pillow-orientation6-motorola.jpg")
    source.save(path, quality=90, exif=exif_orientation(6, big_endian=True))
    add("pillow-orientation6-motorola", path)
    for label, options in (("422", ["-sampling-factor", "2x1"]),
                           ("420-progressive", ["-sampling-factor", "2x2", "-interlace", "JPEG"]),
                           ("440", ["-sampling-factor", "1x2"])):
        path = os.path.join(where, f"magick-{label}.jpg")
        subprocess.run(["convert", ppm, "-quality", "85", *options, path], check=True)
        add(f"magick-{label}", path)
    for label, options in (("restart-rows", ["-restart", "1"]),
                           ("restart-blocks", ["-restart", "3B", "-sample", "2x2"]),
                           ("restart-progressive", ["-restart", "2B", "-progressive"])):
        path = os.path.join(where, f"cjpeg-{label}.jpg")
        subprocess.run(["cjpeg", "-quality", "80", *options, "-outfile", path, ppm], check=True)
        add(f"cjpeg-{label}", path)
    return cases


def jpeg_damaged(where, path):
    data, copies, write = damaged_copies(where, path)

    segments = jpeg_segments(data)
    for at, following in zip(segments, segments[1:] + [len(data)]):
        write(f"cut-before-{data[at + 1]:02X}-{at}", data[:at])
        write(f"cut-inside-{data[at + 1]:02X}-{at}", data[:(at + following) // 2])
    scan = segments[-1]
    for fraction in (0.25, 0.5, 0.9):
        cut = scan + int((len(data) - scan) * fraction)
        write(f"cut-scan-{cut}", data[:cut])
    write("no-end-marker", data[:-2])
#Bytes of the entropy - coded data replaced by a marker the decoder cannot
#place : corrupt data, a warning in libjpeg, which refuses here.
    middle = scan + (len(data) - scan) // 2
    write("corrupt-scan", data[:middle] + b"\xFF\xD0\xFF\xD5" * 4 + data[middle + 16:])
    sof = next(at for at in segments if data[at + 1] in (0xC0, 0xC1, 0xC2))
    for label, width, height in (("too-wide", 16385, 16), ("zero-height", 16, 0),
                                 ("too-many-pixels", 16000, 4001)):
        write(label, data[:sof + 5] + struct.pack(">HH", height, width) + data[sof + 9:])
    cmyk = os.path.join(where, "cmyk.jpg")
    Image.new("CMYK", (8, 8), (10, 20, 30, 40)).save(cmyk)
    copies.append(("cmyk", cmyk))
    return copies

# --- GIF ---------------------------------------------------------------------

def gif_blocks(data):
    """The screen, its table, and every frame with the extensions before it.
    Returns (width, height, global table, frames, block offsets); a frame is a
    dict of its rectangle, table, interlace, LZW bytes (code size and
    sub-blocks), transparent index and disposal."""
    width, height, flags = struct.unpack("<HHB", data[6:11])
    at = 13
    table = None
    if flags & 0x80:
        size = 3 << ((flags & 7) + 1)
        table = data[at:at + size]
        at += size
    frames, offsets = [], [at]
    control = (None, 0)
    while data[at] != 0x3B:
        if data[at] == 0x21:
            label = data[at + 1]
            at += 2
            payload = b""
            while data[at]:
                payload += data[at + 1:at + 1 + data[at]]
                at += 1 + data[at]
            at += 1
            if label == 0xF9:
                packed = payload[0]
                control = (payload[3] if packed & 1 else None, (packed >> 2) & 7)
        else:
            left, top, w, h, packed = struct.unpack("<HHHHB", data[at + 1:at + 10])
            at += 10
            frame_table = table
            if packed & 0x80:
                size = 3 << ((packed & 7) + 1)
                frame_table = data[at:at + size]
                at += size
            start = at
            at += 1
            while data[at]:
                at += 1 + data[at]
            at += 1
            frames.append({"rect": (left, top, w, h), "table": frame_table,
                           "interlaced": bool(packed & 0x40), "lzw": data[start:at],
                           "transparent": control[0], "disposal": control[1]})
            control = (None, 0)
        offsets.append(at)
    return width, height, table, frames, offsets


def frame_indexes(frame):
    """The frame's palette indexes, decoded by Pillow from a file of that
    frame alone (its rectangle as the screen, its table as the global one,
    no transparency), so that Pillow's own handling of later frames, of the
    background colour and of transparency plays no part."""
    left, top, w, h = frame["rect"]
    table = frame["table"]
    bits = (len(table) // 3).bit_length() - 2
    head = b"GIF89a" + struct.pack("<HHBBB", w, h, 0x80 | bits, 0, 0) + table
    image = b"\x2C" + struct.pack("<HHHHB", 0, 0, w, h, 0x40 if frame["interlaced"] else 0)
    with Image.open(io.BytesIO(head + image + frame["lzw"] + b"\x3B")) as alone:
        assert alone.mode in ("P", "L") and alone.size == (w, h)
        return list(alone.getdata())


def compose_gif(path):
    """Every frame of the canvas by the rules: the canvas starts
    transparent; frame k is drawn over what frame k-1's disposal left (0, 1
    and the undefined values keep the canvas, 2 clears the frame's rectangle
    to transparent, 3 restores the canvas from before frame k-1); a frame's
    transparent index leaves the canvas; parts outside the screen are cut.
    Pillow's own composite differs: it paints the background colour for
    disposal 2, and grows the picture when the first frame reaches past the
    screen."""
    with open(path, "rb") as f:
        width, height, _, frames, _ = gif_blocks(f.read())
    canvas = [(0, 0, 0, 0)] * (width * height)
    out = []
    previous = None
    for frame in frames:
        if previous is not None:
            (pl, pt, pw, ph), disposal, saved = previous
            for y in range(max(pt, 0), min(pt + ph, height)):
                for x in range(max(pl, 0), min(pl + pw, width)):
                    if disposal == 2:
                        canvas[y * width + x] = (0, 0, 0, 0)
                    elif disposal == 3:
                        canvas[y * width + x] = saved[y * width + x]
        saved = list(canvas)
        left, top, w, h = frame["rect"]
        table = frame["table"]
        indexes = frame_indexes(frame)
        for y in range(h):
            for x in range(w):
                index = indexes[y * w + x]
                cx, cy = left + x, top + y
                if index == frame["transparent"] or cx >= width or cy >= height:
                    continue
                canvas[cy * width + cx] = tuple(table[3 * index:3 * index + 3]) + (255,)
        out.append((width, height, list(canvas)))
        previous = (frame["rect"], frame["disposal"], saved)
    return out


def gif_animation_frames(rng, width, height, count):
    frames = []
    for k in range(count):
        frame = Image.new("P", (width, height))
        frame.putpalette([rng.randrange(256) for _ in range(3 * 16)])
#A different patch on each frame, so that Pillow's optimiser keeps
#every frame and crops it to the patch : frames at offsets.
        data = [0] * (width * height)
        x0, y0 = rng.randrange(width // 2), rng.randrange(height // 2)
        for y in range(y0, min(height, y0 + 5 + k)):
            for x in range(x0, min(width, x0 + 4 + k)):
                data[y * width + x] = rng.randrange(1, 16)
        frame.putdata(data)
        frames.append(frame)
    return frames


def gif_cases(rng, where):
    """(label, path, first frame, every frame)."""
    cases = []

    def add(label, path):
        every = compose_gif(path)
        cases.append((label, path, every[:1], every))

    small = Image.new("P", (13, 9))
    small.putpalette([rng.randrange(256) for _ in range(3 * 16)])
    small.putdata([rng.randrange(16) for _ in range(13 * 9)])
    path = os.path.join(where, "pillow-transparent.gif")
    small.save(path, transparency=5)
    add("pillow-transparent", path)
    tall = Image.new("P", (17, 21))
    tall.putpalette([rng.randrange(256) for _ in range(3 * 256)])
    tall.putdata([rng.randrange(256) for _ in range(17 * 21)])
    path = os.path.join(where, "pillow-interlaced.gif")
    tall.save(path, interlace=True)
    add("pillow-interlaced", path)
    frames = gif_animation_frames(rng, 17, 16, 6)
    path = os.path.join(where, "pillow-animation.gif")
    frames[0].save(path, save_all=True, append_images=frames[1:], duration=80,
                   disposal=[0, 1, 2, 3, 2, 1], transparency=0, loop=0)
    add("pillow-animation", path)
#ImageMagick : frames with tables of their own, at offsets, disposed
#every way.
    parts = []
    for k, (colour, dispose) in enumerate((("red", "None"), ("#00FF80", "Background"),
                                           ("blue", "Previous"), ("#FFD000", "Undefined"))):
        part = os.path.join(where, f"part{k}.gif")
        noise = Image.new("P", (6 + k, 5))
        noise.putpalette([rng.randrange(256) for _ in range(3 * 4)])
        noise.putdata([rng.randrange(4) for _ in range(noise.width * 5)])
        noise.save(part)
        parts += ["-dispose", dispose, "-page", f"+{2 * k}+{k}", part]
    path = os.path.join(where, "magick-animation.gif")
    subprocess.run(["convert", "-delay", "10", *parts, path], check=True)
    add("magick-animation", path)
    # By hand: a second frame reaching past the screen's right and bottom
    # edges, cut there (Pillow would grow the picture for a first frame).
    table = bytes(rng.randrange(256) for _ in range(3 * 8))
    path = os.path.join(where, "hand-past-the-screen.gif")
    with open(path, "wb") as f:
        f.write(b"GIF89a" + struct.pack("<HHBBB", 4, 3, 0x82, 0, 0) + table
                + b"\x2C" + struct.pack("<HHHHB", 0, 0, 4, 3, 0)
                + lzw([rng.randrange(8) for _ in range(12)], 3)
                + b"\x2C" + struct.pack("<HHHHB", 2, 1, 4, 3, 0)
                + lzw([rng.randrange(8) for _ in range(12)], 3) + b"\x3B")
    add("hand-past-the-screen", path)
    return cases


def gif_coverage(cases):
    """What the GIF corpus must hold, as its files say."""
    disposals, local_tables, interlaced, transparent = set(), False, False, False
    for _, path, _, _ in cases:
        with open(path, "rb") as f:
            data = f.read()
        _, _, table, frames, _ = gif_blocks(data)
        for frame in frames:
            disposals.add(frame["disposal"])
            local_tables |= frame["table"] is not table
            interlaced |= frame["interlaced"]
            transparent |= frame["transparent"] is not None
    missing = [what for what, held in (("disposal 0 to 3", disposals >= {0, 1, 2, 3}),
                                       ("local colour tables", local_tables),
                                       ("interlace", interlaced),
                                       ("transparency", transparent)) if not held]
    return missing


def lzw(indexes, code_size):
    """Indexes as LZW codes with a clear code before each, so that every code
    keeps the first width: valid, if not small."""
    clear, end, width = 1 << code_size, (1 << code_size) + 1, code_size + 1
    codes = [c for index in indexes for c in (clear, index)] + [end]
    bits = sum(code << (width * i) for i, code in enumerate(codes))
    packed = bits.to_bytes((width * len(codes) + 7) // 8, "little")
    return bytes([code_size, len(packed)]) + packed + b"\0"


def gif_damaged(where, path):
    data, copies, write = damaged_copies(where, path)

    _, _, _, _, offsets = gif_blocks(data)
    for at, following in zip([13] + offsets, offsets + [len(data)]):
        write(f"cut-before-{at}", data[:at])
        if following - at > 2:
            write(f"cut-inside-{at}", data[:(at + following) // 2])
    for label, width, height in (("zero-screen", 0, 0), ("too-wide", 20000, 10),
                                 ("too-many-pixels", 10000, 6401)):
        write(label, data[:6] + struct.pack("<HH", width, height) + data[10:])
#A screen of 4 x 1 with a table of two entries and a frame using
#indexes 2 and 3; then the same frame with no table anywhere.
    frame = b"\x2C" + struct.pack("<HHHHB", 0, 0, 4, 1, 0) + lzw([0, 1, 2, 3], 2)
    write("palette-index", b"GIF89a" + struct.pack("<HHBBB", 4, 1, 0x80, 0, 0)
          + b"\xff\x00\x00\x00\xff\x00" + frame + b"\x3B")
    write("no-colour-table", b"GIF89a" + struct.pack("<HHBBB", 4, 1, 0, 0, 0) + frame + b"\x3B")
    write("lzw-garbage", b"GIF89a" + struct.pack("<HHBBB", 4, 1, 0x80, 0, 0)
          + b"\xff\x00\x00\x00\xff\x00" + frame[:10] + bytes([2, 3, 0xFF, 0xFF, 0xFF, 0])
          + b"\x3B")
    return copies


def main():
    kestrin = os.path.abspath(sys.argv[1])
    for tool in ("convert", "cjpeg"):
        if shutil.which(tool) is None:
            print(f"{tool} is not installed (scripts/install-deps.sh test)")
            return 1
    rng = random.Random(11)
    where = tempfile.mkdtemp(prefix="kestrin-pictures-")
    checker = Checker(kestrin, where)
    try:
        written = set()
        for label, path, frames, form in png_cases(rng, where):
            header = png_header(path)
            written.add(header)
            if header != form and header != form[:1] + header[1:2] + form[2:]:
                checker.fail(label, f"written as {header}, meant as {form}")
                continue
            checker.expect_pixels(label, path, frames)
        for missing in png_coverage(written):
            checker.fail("PNG corpus", f"no file of colour type, depth, interlace {missing}")
        for label, path, frames in jpeg_cases(rng, where):
            checker.expect_pixels(label, path, frames)
        gifs = gif_cases(rng, where)
        for missing in gif_coverage(gifs):
            checker.fail("GIF corpus", "no file with " + missing)
        for label, path, first, every in gifs:
            checker.expect_pixels(label, path, first)
            checker.expect_pixels(label + " --frames all", path, every, ["--frames", "all"])
        damaged = (png_damaged(where, os.path.join(where, "pillow-palette4-trns.png"))
                   + png_damaged(where, os.path.join(where, "magick-16bit-rgb_alpha-interlaced.png"))
                   + jpeg_damaged(where, os.path.join(where, "cjpeg-restart-progressive.jpg"))
                   + jpeg_damaged(where, os.path.join(where, "pillow-420.jpg"))
                   + gif_damaged(where, os.path.join(where, "pillow-animation.gif"))
                   + gif_damaged(where, os.path.join(where, "pillow-interlaced.gif")))
        for label, path in damaged:
            checker.expect_refusal("damaged " + label, path)
    finally:
        shutil.rmtree(where)
    print(f"{checker.checked} conversions checked, {checker.failures} failed")
    return 1 if checker.failures else 0


if __name__ == "__main__":
    sys.exit(main())
