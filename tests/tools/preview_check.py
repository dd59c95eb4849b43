#!/usr/bin/env python3
"""--preview decoded back by Pillow and compared with the output's bytes: in
every format the preview's pixels must be the 8-bit values that the bytes of
the binary output stand for (a level's bits repeated, grey as grey, a bit as 0
or 255, --invert's levels flipped, an index its palette entry), the run's bitmaps top to bottom,
left-aligned, transparent beside the narrower ones, each pixel a K x K block.
Then the cases that write no preview or fail.

Usage: preview_check.py KESTRIN_CONVERT"""

import io
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bitmaps import bitmap, not_a_bitmap  # noqa: E402

# Bits of each channel as the bytes hold them: one channel shown as grey, or
# red, green and blue.
FORMATS = {
    "rgb888": [8, 8, 8], "grey8": [8], "rgb565": [5, 6, 5], "rgb565le": [5, 6, 5],
    "rgb332": [3, 3, 2], "mono1": [1], "grey4": [4], "grey2": [2], "alpha8": [8],
    "alpha1": [1],
}


def stands_for(q, bits):
    """The 8-bit value of a level: its bits repeated from the top down."""
    value, shift = 0, 8 - bits
    while shift > -bits:
        value |= q << shift if shift >= 0 else q >> -shift
        shift -= bits
    return value


def levels_of(data, fmt, width, height):
    """Each pixel's levels read back from the binary output of one bitmap,
    and the bytes it took."""
    pixels = []
    if fmt in ("mono1", "grey4", "grey2", "alpha1"):
        bits = FORMATS[fmt][0]
        row_bytes = (width * bits + 7) // 8
        for y in range(height):
            row = data[y * row_bytes:(y + 1) * row_bytes]
            for x in range(width):
                at = x * bits
                pixels.append([(row[at // 8] >> (8 - bits - at % 8)) & (2 ** bits - 1)])
        return pixels, row_bytes * height
    size = {"rgb888": 3, "rgb565": 2, "rgb565le": 2}.get(fmt, 1)
    for i in range(width * height):
        chunk = data[i * size:(i + 1) * size]
        if fmt == "rgb565" or fmt == "rgb565le":
            word = chunk[0] << 8 | chunk[1] if fmt == "rgb565" else chunk[1] << 8 | chunk[0]
            pixels.append([word >> 11, (word >> 5) & 63, word & 31])
        elif fmt == "rgb332":
            pixels.append([chunk[0] >> 5, (chunk[0] >> 2) & 7, chunk[0] & 3])
        else:
            pixels.append(list(chunk))
    return pixels, size * width * height


INDEX_BITS = {"index1": 1, "index2": 2, "index4": 4, "index8": 8}


def indexed_colours(data, fmt, rgb888, width, height):
    """An index format's bitmap read back: its palette (RGB565 words, high
    byte first, or R, G, B), then the indices packed as mono1; each pixel's
    entry shown as the 8-bit values it stands for, and the bytes it took."""
    bits, entries = INDEX_BITS[fmt], 1 << INDEX_BITS[fmt]
    palette = []
    for i in range(entries):
        if rgb888:
            palette.append(list(data[3 * i:3 * i + 3]))
        else:
            word = data[2 * i] << 8 | data[2 * i + 1]
            palette.append([stands_for(word >> 11, 5), stands_for((word >> 5) & 63, 6),
                            stands_for(word & 31, 5)])
    at = entries * (3 if rgb888 else 2)
    row_bytes = (width * bits + 7) // 8
    shown = []
    for y in range(height):
        row = data[at + y * row_bytes:at + (y + 1) * row_bytes]
        for x in range(width):
            index = (row[x * bits // 8] >> (8 - bits - x * bits % 8)) & (entries - 1)
            shown.append(palette[index])
    return shown, at + row_bytes * height


def expected_canvas(output, fmt, sizes, scale, rgb888=False):
    """The preview that the output's bytes call for, as Pillow gives it."""
    widest = max(w for w, _ in sizes)
    canvas = Image.new("RGBA", (widest * scale, sum(h for _, h in sizes) * scale), (0, 0, 0, 0))
    top = at = 0
    for width, height in sizes:
        if fmt in INDEX_BITS:
            pixels, used = indexed_colours(output[at:], fmt, rgb888, width, height)
        else:
            pixels, used = levels_of(output[at:], fmt, width, height)
        at += used
        for i, levels in enumerate(pixels):
            shown = levels if fmt in INDEX_BITS else \
                [stands_for(q, b) for q, b in zip(levels, FORMATS[fmt])]
            colour = tuple(shown * 3 if len(shown) == 1 else shown) + (255,)
            x, y = i % width, i // width
            canvas.paste(colour, (x * scale, (top + y) * scale,
                                  (x + 1) * scale, (top + y + 1) * scale))
        top += height
    assert at == len(output), "the output holds more than the bitmaps"
    return canvas


def pattern(width, height, seed):
    return [((i * 7 + seed) & 255, (i * 13 + 2 * seed) & 255, (i * 31 + 3 * seed) & 255)
            for i in range(width * height)]


def rgba_png(width, height):
    image = Image.new("RGBA", (width, height))
    image.putdata([((i * 40) & 255, (i * 90) & 255, (i * 20) & 255, (i * 71) & 255)
                   for i in range(width * height)])
    out = io.BytesIO()
    image.save(out, "PNG")
    return out.getvalue()


def run(convert, args, where):
    return subprocess.run([convert, "-q"] + args, capture_output=True, text=True, cwd=where)


def main():
    convert = os.path.abspath(sys.argv[1])
    where = tempfile.mkdtemp(prefix="kestrin-preview-")
    failures = compared = 0

    def fail(text):
        nonlocal failures
        failures += 1
        print("FAIL " + text)

    try:
        inputs = []
        for name, width, height in (("wide", 11, 3), ("narrow", 4, 5), ("tall", 1, 2)):
            path = os.path.join(where, name + ".bmp")
            with open(path, "wb") as f:
                f.write(bitmap(width, height, pattern(width, height, len(inputs))))
            inputs.append((path, width, height))
        png = os.path.join(where, "alpha.png")
        with open(png, "wb") as f:
            f.write(rgba_png(6, 4))
        # The plain bitmap's way (no option) and the decoders' (a resize), in
        # every format, at scales 1 and 3.
        cases = []
        for fmt in FORMATS:
            if fmt.startswith("alpha"):
                cases.append((fmt, [], [(png, 6, 4), inputs[1]], 1))
                continue
            cases.append((fmt, [], inputs, 1 if len(cases) % 2 else 3))
            if fmt in ("mono1", "grey4", "grey2"):
                cases.append((fmt, ["--invert", "--resize", "7x"], [
                    (path, 7, max(1, (2 * h * 7 + w) // (2 * w))) for path, w, h in inputs], 2))
        cases.append(("rgb565", ["--dither", "floyd-steinberg"], inputs, 16))
        # Palettes that hold every colour (index8) and quantised ones, dithered.
        cases.append(("index8", ["--palette", "rgb888"], inputs, 1))
        cases.append(("index4", ["--dither", "floyd-steinberg"], inputs, 2))
        cases.append(("index2", ["--dither", "bayer4", "--palette", "rgb888"], inputs, 1))
        cases.append(("index1", ["--resize", "7x"], [
            (path, 7, max(1, (2 * h * 7 + w) // (2 * w))) for path, w, h in inputs], 1))
        for fmt, extra, files, scale in cases:
            output = os.path.join(where, "out.dat")
            preview = os.path.join(where, "preview.png")
            for leftover in (output, preview):
                if os.path.exists(leftover):
                    os.remove(leftover)
            args = ["-b", "-f", fmt, "-o", output, "--preview", preview] + extra
            if scale != 1:
                args += ["--preview-scale", str(scale)]
            result = run(convert, args + [path for path, _, _ in files], where)
            label = f"{fmt} {' '.join(extra)} x{scale}"
            if result.returncode != 0:
                fail(f"{label}: exit {result.returncode} {result.stderr.strip()}")
                continue
            with open(output, "rb") as f:
                wanted = expected_canvas(f.read(), fmt, [(w, h) for _, w, h in files], scale,
                                         "rgb888" in extra)
            got = Image.open(preview)
            if got.mode != "RGBA" or got.size != wanted.size or \
                    got.tobytes() != wanted.tobytes():
                fail(f"{label}: preview {got.mode} {got.size}, expected RGBA {wanted.size}")
            compared += 1

        # No output kept, no preview: a rejected input, with and without -k
        # when nothing was converted; and the preview's own failure (a folder
        # where it should be) keeps the output from replacing its target.
        bad = os.path.join(where, "bad.bmp")
        with open(bad, "wb") as f:
            f.write(not_a_bitmap())
        preview = os.path.join(where, "none.png")
        for args, status in (([bad, inputs[0][0]], 1), (["-k", bad], 1)):
            result = run(convert, ["-b", "-o", "none.dat", "--preview", preview] + args, where)
            if result.returncode != status or os.path.exists(preview):
                fail(f"{args}: exit {result.returncode}, preview written: "
                     f"{os.path.exists(preview)}")
        os.mkdir(os.path.join(where, "folder.png"))
        with open(os.path.join(where, "kept.dat"), "wb") as f:
            f.write(b"before")
        result = run(convert, ["-b", "-o", "kept.dat", "--preview", "folder.png",
                               inputs[0][0]], where)
        with open(os.path.join(where, "kept.dat"), "rb") as f:
            kept = f.read()
        if result.returncode != 2 or kept != b"before" or "folder.png" not in result.stderr:
            fail(f"preview into a folder: exit {result.returncode}, {result.stderr.strip()}, "
                 f"output {kept[:8]!r}")
        leftovers = [name for name in os.listdir(where) if ".tmp-" in name]
        if leftovers:
            fail(f"temporary files left: {leftovers}")
    finally:
        shutil.rmtree(where, ignore_errors=True)
    print(f"{compared} previews compared, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
