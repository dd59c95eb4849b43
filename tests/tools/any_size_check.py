#!/usr/bin/env python3
"""Pictures larger than a bitmap may be: a 20000 x 100 panorama and a
9000 x 8000 picture (over 64,000,000 pixels) convert with --resize. The
panorama as PNG and BMP, whose rows are fitted as they are decoded, gives
the bytes of the same pixels as a GIF, which is decoded and fitted whole;
the large picture, each of its pixels a 10 x 10 block of a 900 x 800 one,
gives the box filter's bytes of that small picture. A JPEG of each gives the
bytes of its pixels as djpeg decodes them. Headers past 65,535 a side or
1,000,000,000 pixels are refused with their size before a pixel is decoded,
as are pictures of the formats decoded whole past a gigabyte of pixels, and
a preview that --preview-scale would make larger than a bitmap.

Usage: any_size_check.py KESTRIN_CONVERT"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

from PIL import Image

Image.MAX_IMAGE_PIXELS = None

LIMIT = "(at most 65535 on a side and 1000000000 in all)"


def run(convert, where, args):
    return subprocess.run([convert, *args], cwd=where, capture_output=True, text=True)


def converted(convert, where, args, picture, failures):
    """The output's bytes, or None when the run failed."""
    result = run(convert, where, ["-q", "-b", *args, "-o", "out.dat", picture])
    if result.returncode != 0:
        failures.append(f"{picture} {' '.join(args)}: exit {result.returncode}, "
                        f"{result.stderr.strip()}")
        return None
    with open(os.path.join(where, "out.dat"), "rb") as f:
        return f.read()


def panorama():
    """20000 x 100 in 256 colours: a ramp across, stripes down and noise, so
    that every column and row differs from the next."""
    ramp = Image.linear_gradient("L").rotate(90).resize((20000, 100))
    stripes = Image.linear_gradient("L").resize((20000, 100), Image.NEAREST)
    noise = Image.effect_noise((20000, 100), 40)
    return Image.merge("RGB", (ramp, stripes, noise)).quantize(256)


def small_grey():
    """900 x 800 grey: a smooth ramp with noise over it."""
    ramp = Image.linear_gradient("L").resize((900, 800))
    return Image.blend(ramp, Image.effect_noise((900, 800), 50), 0.3)


def same_bytes(convert, where, name, pictures, option_sets, failures):
    """Each option set gives the same bytes for every picture of `pictures`."""
    for args in option_sets:
        outputs = [(p, converted(convert, where, args, p, failures)) for p in pictures]
        first, expected = outputs[0]
        for picture, got in outputs[1:]:
            if expected is not None and got is not None and got != expected:
                failures.append(f"{name} {' '.join(args)}: {picture} and {first} differ")


def djpeg_bmp(where, jpeg, bmp):
    with open(os.path.join(where, bmp), "wb") as out:
        subprocess.run(["djpeg", "-bmp", jpeg], cwd=where, stdout=out, check=True)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(
        ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png_header_only(width, height, interlaced=0):
    return (b"\x89PNG\r\n\x1a\n" +
            png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, interlaced)))


def jpeg_header_only(width, height, marker=0xC0):
    sof = bytes((0xFF, marker)) + struct.pack(">HBHHB", 17, 8, height, width, 3) + \
        b"\x01\x22\x00\x02\x11\x01\x03\x11\x01"
    return b"\xFF\xD8" + sof + b"\xFF\xD9"


def gif_header_only(width, height):
    return b"GIF89a" + struct.pack("<HHBBB", width, height, 0, 0, 0) + b";"


def refusals(convert, where, failures):
    headers = [
        ("wide.png", png_header_only(70000, 10), "70000 x 10"),
        ("many.png", png_header_only(40000, 30000), "40000 x 30000"),
        ("many.jpg", jpeg_header_only(65535, 65535), "65535 x 65535"),
        ("many.gif", gif_header_only(65535, 65535), "65535 x 65535"),
    ]
    # Formats decoded whole stop at a gigabyte of pixels.
    held = "(at most 268435456 in all)"
    headers = [(n, d, f"picture too large: {s} pixels {LIMIT}") for n, d, s in headers] + [
        ("interlaced.png", png_header_only(40000, 25000, 1),
         f"interlaced PNG too large to decode whole: 40000 x 25000 pixels {held}"),
        ("progressive.jpg", jpeg_header_only(30000, 10000, 0xC2),
         f"progressive JPEG too large to decode whole: 30000 x 10000 pixels {held}"),
        ("screen.gif", gif_header_only(30000, 10000),
         f"GIF too large to decode whole: 30000 x 10000 pixels {held}"),
    ]
    for name, data, reason in headers:
        with open(os.path.join(where, name), "wb") as f:
            f.write(data)
        result = run(convert, where, ["-q", "--resize", "320x240", "-o", "out.h", name])
        expected = f"kestrin-convert: {name}: {reason}\n"
        if result.returncode != 1 or result.stderr != expected:
            failures.append(f"{name}: exit {result.returncode}, stderr {result.stderr!r}, "
                            f"expected {expected!r}")
    # The preview of a 1100 x 1000 bitmap at scale 16 would be 17600 x 16000.
    Image.new("RGB", (1100, 1000), (10, 20, 30)).save(os.path.join(where, "square.png"))
    result = run(convert, where, ["-q", "-b", "-o", "square.dat", "--preview", "preview.png",
                                  "--preview-scale", "16", "square.png"])
    expected = ("kestrin-convert: preview.png: preview too large: 17600 x 16000 pixels (at most "
                "16384 on a side and 64000000 in all); a smaller --preview-scale helps\n")
    if (result.returncode != 2 or result.stderr != expected or
            any(os.path.exists(os.path.join(where, n)) for n in ("square.dat", "preview.png"))):
        failures.append(f"preview at scale 16: exit {result.returncode}, stderr "
                        f"{result.stderr!r}, expected {expected!r} and no files")


def main():
    convert = os.path.abspath(sys.argv[1])
    where = tempfile.mkdtemp(prefix="kestrin-any-size-")
    failures = []
    try:
        refusals(convert, where, failures)

        wide = panorama()
        wide.save(os.path.join(where, "wide.png"))
        wide.save(os.path.join(where, "wide.bmp"))
        wide.save(os.path.join(where, "wide.gif"))
        wide.convert("RGB").save(os.path.join(where, "wide.jpg"), quality=90)
        djpeg_bmp(where, "wide.jpg", "wide-jpg.bmp")
        wide_options = [
            ["--resize", "320x240"],
            ["--resize", "320x240", "--rotate", "90"],
            ["--resize", "64x48", "--fit", "cover", "--filter", "nearest", "--flip", "h"],
            ["--resize", "320x240", "--fit", "cover", "--rotate", "270", "--flip", "v"],
            ["-f", "index8", "--dither", "floyd-steinberg", "--resize", "1000x"],
        ]
        same_bytes(convert, where, "panorama", ["wide.gif", "wide.png", "wide.bmp"], wide_options,
                   failures)
        same_bytes(convert, where, "panorama JPEG", ["wide-jpg.bmp", "wide.jpg"], wide_options,
                   failures)

        small = small_grey()
        small.save(os.path.join(where, "small.png"))
        large = small.resize((9000, 8000), Image.NEAREST)
        large.save(os.path.join(where, "large.png"), compress_level=1)
        large.save(os.path.join(where, "large.bmp"))
        large.save(os.path.join(where, "large.jpg"), quality=90)
        djpeg_bmp(where, "large.jpg", "large-jpg.bmp")
        del large
        large_options = [
            ["-f", "rgb565", "--resize", "320x240"],
            ["-f", "grey4", "--resize", "240x320", "--rotate", "90", "--fit", "cover"],
        ]
        same_bytes(convert, where, "9000 x 8000", ["small.png", "large.png", "large.bmp"],
                   large_options, failures)
        same_bytes(convert, where, "9000 x 8000 JPEG", ["large-jpg.bmp", "large.jpg"],
                   large_options, failures)
        # Without --resize it stays a picture too large for a bitmap.
        result = run(convert, where, ["-q", "-o", "out.h", "large.png"])
        expected = ("kestrin-convert: large.png: bitmap too large: 9000 x 8000 pixels (at most "
                    "16384 on a side and 64000000 in all)\n")
        if result.returncode != 1 or result.stderr != expected:
            failures.append(f"large.png without --resize: exit {result.returncode}, "
                            f"stderr {result.stderr!r}")
    finally:
        shutil.rmtree(where, ignore_errors=True)
    for failure in failures:
        print("FAIL " + failure)
    print(f"pictures of any size: {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
