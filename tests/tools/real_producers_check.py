#!/usr/bin/env python3
"""Bitmaps as real programs write them, converted by kestrin-convert and
checked against Pillow's own decoding of the same files: ImageMagick with the
classic headers (BMP3:) and with a V5 header whose pixels start at byte 138
(BMP:), and Pillow itself, at widths 1 to 7 and at 13 x 9; colour and grey.

Usage: real_producers_check.py KESTRIN_CONVERT"""

import os
import random
import struct
import subprocess
import sys
from fractions import Fraction

from PIL import Image

from check_run import Tally, imagemagick_missing, scratch_folder

SIZES = [(w, 3) for w in range(1, 8)] + [(13, 9)]


def rounded(x, bits):
    """x rounded to `bits` significant bits, to nearest, ties to even."""
    if x == 0:
        return x
    exponent = x.numerator.bit_length() - x.denominator.bit_length()
    if Fraction(2) ** exponent > x:
        exponent -= 1
    unit = Fraction(2) ** (exponent - bits + 1)
    scaled = x / unit
    whole = scaled.numerator // scaled.denominator
    rest = scaled - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2 == 1):
        whole += 1
    return whole * unit


def grey(red, green, blue):
    """The grey value: extended precision (64-bit significand) throughout,
    the sum rounded to a double, times 255 in extended precision, truncated."""
    terms = [rounded(rounded(Fraction(c, 255), 64) * Fraction(w), 64)
             for c, w in ((red, 0.212655), (green, 0.715158), (blue, 0.072187))]
    total = rounded(rounded(terms[0] + terms[1], 64) + terms[2], 64)
    value = rounded(rounded(total, 53) * 255, 64)
    return value.numerator // value.denominator


def producers(source, where, stem):
    """The same picture written by each producer: (label, path, pixel offset)."""
    written = []
    pillow = os.path.join(where, stem + "-pillow.bmp")
    source.save(pillow)
    written.append(("Pillow", pillow, 54))
    ppm = os.path.join(where, stem + ".ppm")
    source.save(ppm)
    for label, prefix, offset in (("ImageMagick BMP3", "BMP3:", 54),
                                  ("ImageMagick V5", "BMP:", 138)):
        path = os.path.join(where, stem + "-" + prefix[:-1].lower() + ".bmp")
        subprocess.run(["convert", ppm, "-type", "TrueColor", prefix + path], check=True)
        written.append((label, path, offset))
    return written


def main():
    convert = os.path.abspath(sys.argv[1])
    if imagemagick_missing():
        return 1
    rng = random.Random(7)
    tally = Tally()
    with scratch_folder("kestrin-producers-") as where:
        for width, height in SIZES:
            source = Image.new("RGB", (width, height))
            source.putdata([tuple(rng.randrange(256) for _ in range(3))
                            for _ in range(width * height)])
            for label, path, offset in producers(source, where, f"{width}x{height}"):
                with open(path, "rb") as f:
                    head = f.read(34)
                found = struct.unpack("<I", head[10:14])[0]
                bits = struct.unpack("<H", head[28:30])[0]
                if found != offset or bits != 24:
                    tally.report(f"{label} {width}x{height}", [f"pixels at {found}, {bits} bits"])
                    continue
                decoded = list(Image.open(path).convert("RGB").getdata())
                expected = {
                    "-c": bytes(v for pixel in decoded for v in pixel),
                    "-m": bytes(grey(*pixel) for pixel in decoded),
                }
                for option, wanted in expected.items():
                    result = subprocess.run([convert, "-q", "-b", option, path],
                                            capture_output=True, text=True)
                    with open(os.path.splitext(path)[0] + ".dat", "rb") as f:
                        got = f.read()
                    wrong = result.returncode != 0 or got != wanted
                    tally.report(f"{label} {width}x{height} {option}",
                                 [f"exit {result.returncode} {result.stderr.strip()}\n"
                                  f"  got      {got.hex()}\n  expected {wanted.hex()}"]
                                 if wrong else [])
    return tally.exit_status("conversions")


if __name__ == "__main__":
    sys.exit(main())
