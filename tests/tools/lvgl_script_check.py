#!/usr/bin/env python3
"""kestrin-convert beside LVGL's own converter (scripts/LVGLImage.py of the
9.5.0 archive) on a few PNGs: the same stored values wherever the two
rounding rules agree, and compressed data (RLE, LZ4) never longer than the
script's compression (its own RLE and LZ4 functions) of the same bytes.

The script lays colours over the background as (c·a + bg·(255−a)) >> 8 (an
opaque 255 becomes 254) and premultiplies as c·a // 255; kestrin-convert
rounds both to nearest. A pixel is compared where the script's rule and the
project's give the same stored value; the formats whose values agree
everywhere (straight colours, alpha, RGB565A8's and ARGB8565's
premultiplied fields, v·a // 255 in both) are compared whole.

Usage: lvgl_script_check.py KESTRIN_CONVERT WORK [LVGL_SOURCES]
Exits 77 (skipped) without the LVGL archives."""

import importlib.util
import os
import shutil
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lvgl_build  # noqa: E402
import lvgl_model as model  # noqa: E402

# The interpreter running this check (it imports the script as well).
PYTHON = sys.executable
# The formats both write without a palette quantiser (the script's needs
# pngquant) or a grey rule of its own (floating point, linear light).
# "CF premultiplied": with --premultiply.
FORMATS = ["ARGB8888", "RGB565A8", "A1", "A2", "A4", "A8", "ARGB8888_PREMULTIPLIED",
           "RGB888", "XRGB8888", "RGB565", "RGB565_SWAPPED", "ARGB8565",
           "RGB565A8 premultiplied", "ARGB8565 premultiplied"]
PICTURES = ["alpha", "sixteen", "photo"]


def script_values(p, cf):
    """The stored channels (r, g, b, a) by the script's rules."""
    r, g, b, a = p
    if cf in ("RGB888", "XRGB8888", "RGB565", "RGB565_SWAPPED"):
        r, g, b = ((c * a) >> 8 for c in (r, g, b))
        a = 255
    elif cf == "ARGB8888_PREMULTIPLIED":
        r, g, b = (c * a // 255 for c in (r, g, b))
    return quantised((r, g, b, a), cf)


def project_values(p, cf):
    r, g, b, a = p
    if cf in ("RGB888", "XRGB8888", "RGB565", "RGB565_SWAPPED"):
        r, g, b = ((c * a + 127) // 255 for c in (r, g, b))
        a = 255
    elif cf == "ARGB8888_PREMULTIPLIED":
        r, g, b = ((c * a + 127) // 255 for c in (r, g, b))
    return quantised((r, g, b, a), cf)


def quantised(p, cf):
    r, g, b, a = p
    if cf.startswith("RGB565") or cf == "ARGB8565":
        return (r >> 3, g >> 2, b >> 3, a)
    bits = model.alpha_bits(cf)
    if bits:
        return (0, 0, 0, a >> (8 - bits))
    return p


def stored(data, cf, w, h, stride):
    """(r, g, b, a) levels of each pixel of uncompressed data (after the
    header), as the layout tables lay them."""
    bits = model.alpha_bits(cf)
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            if bits:
                at = x * bits
                a = data[y * stride + at // 8] >> (8 - bits - at % 8) & ((1 << bits) - 1)
                row.append((0, 0, 0, a))
            elif cf == "ARGB8565":
                at = y * stride + 3 * x
                v = struct.unpack_from("<H", data, at)[0]
                row.append((v >> 11, v >> 5 & 63, v & 31, data[at + 2]))
            elif cf.startswith("RGB565"):
                at = y * stride + 2 * x
                v = struct.unpack_from(">H" if cf == "RGB565_SWAPPED" else "<H", data, at)[0]
                a = data[h * stride + y * (stride // 2) + x] if cf == "RGB565A8" else 255
                row.append((v >> 11, v >> 5 & 63, v & 31, a))
            else:
                size = 3 if cf == "RGB888" else 4
                px = data[y * stride + size * x:y * stride + size * x + size]
                row.append((px[2], px[1], px[0], px[3] if cf != "RGB888" and
                            cf != "XRGB8888" else 255))
        rows.append(row)
    return rows


def uncompressed(image, cf):
    data = image[12:]
    flags = struct.unpack_from("<H", image, 2)[0]
    if not flags & model.FLAG_COMPRESSED:
        return data
    method, body, _, size = model.split_compressed(data)
    if method == 2:
        return model.lz4_block_decoded(body, size)
    return model.rle_decoded(body, model.rle_block(cf))[:size]


def main():
    folder, convert, work = lvgl_build.check_arguments(__doc__)
    root = lvgl_build.unpacked(folder, "9", os.path.join(work, "lvgl"))
    script = os.path.join(root, "scripts", "LVGLImage.py")
    found = importlib.util.spec_from_file_location("LVGLImage", script)
    lvgl_image = importlib.util.module_from_spec(found)
    found.loader.exec_module(lvgl_image)
    sizes = []
    where = os.path.join(work, "script-cases")
    shutil.rmtree(where, ignore_errors=True)
    os.makedirs(where)
    problems = []
    compared = pixels = 0
    for picture in PICTURES:
        source = os.path.join(where, picture + ".png")
        with open(source, "wb") as f:
            f.write(model.png_bytes(model.PICTURES[picture]))
        rows = model.PICTURES[picture]
        for entry in FORMATS:
            cf, premultiply = entry.split()[0], entry.endswith(" premultiplied")
            extra = ["--premultiply"] if premultiply else []
            if model.alpha_bits(cf) and all(p[3] == 255 for row in rows for p in row):
                continue  # the script refuses alpha-only output of an opaque PNG
            outputs = {}
            for compress in ("NONE", "RLE", "LZ4"):
                # The script converts uncompressed only: its compression is
                # weighed on kestrin-convert's own bytes below.
                name = f"{picture}_{cf}_{compress}{'_pm' if premultiply else ''}".lower()
                # The script names its .bin after the PNG: a folder per case.
                script_out = os.path.join(where, name)
                if compress == "NONE":
                    done = subprocess.run([PYTHON, script, "--ofmt", "BIN", "--cf", cf] + extra +
                                          ["-o", script_out, source],
                                          capture_output=True, text=True)
                    if done.returncode != 0:
                        problems.append(f"LVGLImage.py {cf}: {done.stderr[-500:]}")
                        continue
                ours_path = os.path.join(where, name + ".bin")
                done = subprocess.run([convert, "-q", "--lvgl", "9", "--cf", cf, "--compress",
                                       compress.lower(), "-b", "-o", ours_path] + extra +
                                      [source],
                                      capture_output=True, text=True)
                if done.returncode != 0:
                    problems.append(f"{cf} {compress}: kestrin-convert exit {done.returncode} "
                                    f"{done.stderr.strip()}")
                    continue
                with open(ours_path, "rb") as f:
                    ours = f.read()
                if compress == "NONE":
                    with open(os.path.join(script_out, picture + ".bin"), "rb") as f:
                        outputs[compress] = (ours, f.read())
                    continue
                ours_size = struct.unpack_from("<I", ours, 16)[0]
                plain = uncompressed(ours, cf)
                theirs_size = len(lvgl_image.LVGLCompressData(
                    lvgl_image.ColorFormat[cf], lvgl_image.CompressMethod[compress],
                    plain).compressed) - 12
                if ours_size > theirs_size:
                    problems.append(f"{picture} {entry} {compress}: {ours_size} compressed bytes, "
                                    f"the script's {theirs_size} for the same {len(plain)}")
                sizes.append((ours_size, theirs_size))
            if "NONE" not in outputs:
                continue
            ours, theirs = outputs["NONE"]
            w, h, stride = struct.unpack_from("<HHH", ours, 4)
            mine = stored(uncompressed(ours, cf), cf, w, h, stride)
            its = stored(uncompressed(theirs, cf), cf, w, h,
                         struct.unpack_from("<H", theirs, 8)[0])
            # The script writes ARGB8888_PREMULTIPLIED without the flag.
            if premultiply and (ours[2] ^ theirs[2]) & model.FLAG_PREMULTIPLIED:
                problems.append(f"{picture} {entry}: flags {ours[2]:#x}, script {theirs[2]:#x}")
            for y, row in enumerate(rows):
                for x, p in enumerate(row):
                    if script_values(p, cf) != project_values(p, cf):
                        continue
                    pixels += 1
                    if mine[y][x] != its[y][x]:
                        problems.append(f"{picture} {entry} pixel ({x},{y}) source {p}: "
                                        f"kestrin-convert {mine[y][x]}, script {its[y][x]}")
                        break
            compared += 1
    for problem in problems:
        print("FAIL " + problem)
    print(f"{compared} pictures compared with LVGLImage.py ({pixels} pixels where the "
          f"rounding agrees); compressed {sum(o for o, _ in sizes)} bytes, the script "
          f"{sum(t for _, t in sizes)}; {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
