#!/usr/bin/env python3
"""LVGL 9.5 and 8.3 draw kestrin-convert's LVGL images on a memory display;
their pixels must be what --preview shows, drawn the way LVGL draws (see
lvgl_model.drawn9 and drawn8 for its quirks). Every colour format of both
versions, as C files compiled in and as .bin files read through LVGL's stdio
drive, compressed and not, with stride alignments; LVGL 8 at every colour
depth. The descriptors as the compiler laid them out and the headers as
LVGL's decoders read them from the files are compared with the model's bytes.
An animation's frames array plays in lv_animimg, each frame as the model
composes it. Any LVGL log line fails the check.

LVGL 9.5 refuses uncompressed L8, AL88 and ARGB8888_PREMULTIPLIED .bin
files: those are drawn from memory only. Its software renderer draws no
ARGB8565: those images must leave the display clear and log only that the
format is not supported (their bytes are still compared). It draws the
premultiplied RGB565A8 and palettes as stored, as if straight. RAW images
are judged by their bytes (lvgl_model.py), as neither build has a PNG
decoder.

Usage: lvgl_render_check.py [--large] KESTRIN_CONVERT|--model WORK [LVGL_SOURCES]
  --model draws files written by the model itself (the harness's own check).
  --large draws every colour format once at a display's size instead
          (lvgl_model.LARGE_SIZES in turn), from C files and .bin files.
Exits 77 (skipped) without the LVGL archives."""

import concurrent.futures
import os
import shutil
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lvgl_build  # noqa: E402
import lvgl_model as model  # noqa: E402

RENDER_C = os.path.join(lvgl_build.CONF_DIR, "render.c")
# LVGL 9.5's file decoder refuses these uncompressed.
REFUSED_BIN9 = ("L8", "AL88", "ARGB8888_PREMULTIPLIED")
# LVGL 9.5's software renderer does not draw these; it logs this.
UNDRAWN9 = ("ARGB8565",)
UNDRAWN_LOG = "Not supported source color format"


# ---------------------------------------------------------------- the cases


def picture_for(cf):
    return {1: "two", 2: "four", 4: "sixteen", 8: "alpha"}.get(model.index_bits(cf), "alpha")


def large_cases9():
    """Each colour format once at a large size, from a C file or a .bin."""
    cases = []
    for i, cf in enumerate(model.V9_CFS):
        size = model.LARGE_SIZES[i % len(model.LARGE_SIZES)]
        src = "c" if i % 2 or cf in REFUSED_BIN9 else "bin"
        cases.append((f"{picture_for(cf)}@{size}", cf, {}, src))
    return [(f"v9 {cf} {picture} from {src}", picture, cf, opts, src)
            for picture, cf, opts, src in cases]


def large_cases8():
    cases = []
    for i, cf in enumerate(model.V8_CFS):
        depth = model.DEPTHS[i % len(model.DEPTHS)]
        if depth == "8" and cf == "ALPHA_8BIT":
            depth = "16"  # LVGL 8.3 crashes drawing it at depth 8
        size = model.LARGE_SIZES[(i + 1) % len(model.LARGE_SIZES)]
        cases.append((f"{picture_for(cf)}@{size}", cf, {}, depth, ["bin", "c"][i % 2]))
    return [(f"v8 {cf} {picture} depth {depth} from {src}", picture, cf, opts, depth, src)
            for picture, cf, opts, depth, src in cases]


def cases9():
    """(label, picture, cf, options, drawn from): options as lvgl_model."""
    cases = []
    for i, cf in enumerate(model.V9_CFS):
        picture = picture_for(cf)
        cases.append((picture, cf, {}, "c"))
        if cf not in REFUSED_BIN9:
            cases.append((picture, cf, {"align": [1, 4, 3][i % 3]}, "bin"))
        cases.append(("sixteen", cf, {"align": [4, 64, 1, 3][i % 4], "compress": "rle"},
                      ["bin", "c"][i % 2]))
        cases.append((picture, cf, {"align": [8, 1, 2][i % 3], "compress": "lz4"},
                      ["c", "bin"][i % 2]))
    for i, cf in enumerate(model.PREMULTIPLIED_CFS):
        opts = {"premultiply": True}
        picture = picture_for(cf)
        refused = model.premultiplied_cf(cf) in REFUSED_BIN9
        cases.append((picture, cf, opts, "c" if refused or i % 2 else "bin"))
        cases.append(("sixteen", cf, {**opts, "align": [4, 1, 8][i % 3],
                                      "compress": ["rle", "lz4"][i % 2]}, ["bin", "c"][i % 2]))
    cases.append(("photo", "I8", {"premultiply": True}, "c"))
    cases.append(("row", "ARGB8888", {}, "c"))
    cases.append(("row", "RGB565", {"compress": "rle"}, "bin"))
    cases.append(("photo", "I4", {}, "bin"))
    # The user's colours, opaque, the rest of the palette transparent black.
    cases.append(("photo", "I4", {"palette_colors": [(0, 0, 0), (255, 255, 255), (255, 0, 0),
                                                     (0, 0, 255)], "dither": "floyd-steinberg"},
                  "c"))
    cases.append(("alpha", "I2", {"palette_colors": [(0, 0, 0), (255, 255, 255), (255, 255, 0)],
                                  "background": (40, 90, 200)}, "bin"))
    # A PNG's own palette, its order and its transparency kept.
    cases.append(("sixteen", "I4", {"palette_png": True}, "c"))
    cases.append(("four", "I2", {"palette_png": True}, "bin"))
    return [(f"v9 {cf} {picture} {opts} from {src}", picture, cf, opts, src)
            for picture, cf, opts, src in cases]


def cases8():
    """(label, picture, cf, options, depth, drawn from)."""
    cases = []
    for cf in model.V8_CFS:
        for depth in model.DEPTHS:
            if depth == "8" and cf == "ALPHA_8BIT":
                continue  # LVGL 8.3 crashes drawing it at depth 8
            picture = picture_for(cf)
            cases.append((picture, cf, {}, depth, "c"))
            cases.append((picture, cf, {"background": (200, 10, 90)}, depth, "bin"))
    cases.append(("row", "TRUE_COLOR_ALPHA", {}, "32", "c"))
    return [(f"v8 {cf} {picture} {opts} depth {depth} from {src}", picture, cf, opts, depth,
             src) for picture, cf, opts, depth, src in cases]


# ---------------------------------------------------------------- producers


def rle_literal(data, block):
    """A valid RLE stream of literal runs only: the harness's own files."""
    out = bytearray()
    blocks = [data[i:i + block] for i in range(0, len(data), block)]
    blocks[-1] = blocks[-1] + bytes(block - len(blocks[-1]))
    for i in range(0, len(blocks), 127):
        run = blocks[i:i + 127]
        out.append(0x80 | len(run))
        out += b"".join(run)
    return bytes(out)


def compressed(cf, data, method):
    body = model.lz4_block(data) if method == "lz4" else rle_literal(data, model.rle_block(cf))
    return struct.pack("<III", {"rle": 1, "lz4": 2}[method], len(body), len(data)) + body


class ModelFiles:
    """The files and previews the model writes (no kestrin-convert)."""

    def v9(self, name, picture, cf, opts, where):
        rows = model.PICTURES[picture]
        (cfv, flags, w, h, stride), data = model.image9(
            rows, cf, opts.get("align", 1), opts.get("background", (0, 0, 0)),
            opts.get("dither", "none"), premultiply=opts.get("premultiply", False),
            given=opts.get("palette_colors"))
        if data is None:
            return None
        if opts.get("compress"):
            data = compressed(cf, data, opts["compress"])
            flags |= model.FLAG_COMPRESSED
        header = struct.pack("<BBHHHHH", model.MAGIC, cfv, flags, w, h, stride, 0)
        c_path = os.path.join(where, name + ".c")
        with open(c_path, "w") as f:
            f.write(model.c_file9([(name, (cfv, flags, w, h, stride), data)]))
        bin_path = os.path.join(where, name + ".bin")
        with open(bin_path, "wb") as f:
            f.write(header + data)
        return {"c": c_path, "bin": bin_path, "bytes": header + data,
                "shown": model.shown9(rows, cf, opts.get("background", (0, 0, 0)))}

    def v8(self, name, picture, cf, opts, depth, where):
        rows = model.PICTURES[picture]
        background = opts.get("background", (0, 0, 0))
        per_depth = {d: model.image8(rows, cf, d, background) for d in model.DEPTHS}
        if per_depth[depth][1] is None:
            return None
        c_path = os.path.join(where, name + ".c")
        with open(c_path, "w") as f:
            f.write(model.c_file8([(name, per_depth)]))
        word, data = per_depth[depth]
        bin_path = os.path.join(where, name + ".bin")
        with open(bin_path, "wb") as f:
            f.write(struct.pack("<I", word) + data)
        return {"c": c_path, "bin": bin_path, "bytes": struct.pack("<I", word) + data,
                "shown": shown8(rows, cf, depth, background)}


def shown8(rows, cf, depth, background):
    """The model's preview of an LVGL 8 image at one depth."""
    if cf == "TRUE_COLOR":
        cf9 = {"8": None, "32": "RGB888"}.get(depth, "RGB565")
    elif cf == "TRUE_COLOR_ALPHA":
        cf9 = {"8": None, "32": "ARGB8888"}.get(depth, "RGB565A8")
    elif cf == "TRUE_COLOR_CHROMA_KEYED":
        cf9 = {"8": None, "32": "RGB888"}.get(depth, "RGB565")
        keyed = [[(0, 0, 0, 0) if p[3] < 128 else p for p in row] for row in rows]
        base = model.opaque(rows, background)
        laid = [[(0, 0, 0, 0) if k[3] == 0 else b for k, b in zip(krow, brow)]
                for krow, brow in zip(keyed, base)]
        if cf9 is None:
            return [[(0, 0, 0, 0) if p[3] == 0 else
                     tuple(model.widen(model.level(c, b), b) for c, b in zip(p[:3], (3, 3, 2)))
                     + (255,) for p in row] for row in laid]
        shown = model.shown9(laid, cf9, (0, 0, 0))
        return [[(0, 0, 0, 0) if k[3] == 0 else s for k, s in zip(krow, srow)]
                for krow, srow in zip(laid, shown)]
    else:
        bits = model.index_bits(cf)
        if bits:
            if depth == "8":
                return [[tuple(model.widen(model.level(c, b), b) for c, b in
                               zip(p[:3], (3, 3, 2))) + (p[3],) for p in row] for row in rows]
            if depth != "32":
                return [[tuple(model.widen(model.level(c, b), b) for c, b in
                               zip(p[:3], (5, 6, 5))) + (p[3],) for p in row] for row in rows]
            return rows
        return model.shown9(rows, "A" + str(model.alpha_bits(cf)))
    if cf9 is None:
        source = rows if cf == "TRUE_COLOR_ALPHA" else model.opaque(rows, background)
        return [[tuple(model.widen(model.level(c, b), b) for c, b in zip(p[:3], (3, 3, 2)))
                 + (p[3],) for p in row] for row in source]
    return model.shown9(rows, cf9, background)


class ConvertFiles:
    """The files and previews kestrin-convert writes."""

    def animation(self, name, version, where):
        """An animated GIF's frames as an LVGL C file: (its path, the
        frames array's name, the frames as the model composes them)."""
        gif = os.path.join(where, name + ".gif")
        with open(gif, "wb") as f:
            f.write(model.animation_gif(model.ANIMATION_DELAYS))
        c_path = os.path.join(where, name + ".c")
        if not self.run(["--lvgl", version, "--frames", "all", "-o", c_path, gif], name):
            return None
        frames = [model.animation_frame(k) for k in range(len(model.ANIMATION_DELAYS))]
        return c_path, name + "_frames", frames

    def __init__(self, convert):
        self.convert = convert
        self.failures = []

    def run(self, args, label):
        done = subprocess.run([self.convert, "-q"] + args, capture_output=True, text=True)
        if done.returncode != 0:
            self.failures.append(f"{label}: kestrin-convert {' '.join(args)}: exit "
                                 f"{done.returncode} {done.stderr.strip()}")
            return False
        return True

    def source(self, picture, where, palette_png=False):
        path = os.path.join(where, picture + (".palette" if palette_png else "") + ".png")
        if os.path.exists(path):
            return path
        if not palette_png:
            with open(path, "wb") as f:
                f.write(model.png_bytes(model.PICTURES[picture]))
            return path
        # A palette file whose entries run in the reverse order of the
        # colours' first appearance, with transparency: kept as it is.
        from PIL import Image
        rows = model.PICTURES[picture]
        colours = list(dict.fromkeys(p for row in rows for p in row))[::-1]
        image = Image.new("P", (len(rows[0]), len(rows)))
        image.putpalette([c for colour in colours for c in colour[:3]])
        image.putdata([colours.index(p) for row in rows for p in row])
        image.save(path, transparency=bytes(c[3] for c in colours))
        return path

    def v9(self, name, picture, cf, opts, where):
        src = self.source(picture, where, opts.get("palette_png", False))
        base = ["--lvgl", "9", "--cf", cf, "-n", name] + model.arguments(opts)
        c_path, bin_path = (os.path.join(where, name + ext) for ext in (".c", ".bin"))
        preview = os.path.join(where, name + ".png")
        if not (self.run(base + ["-o", c_path, src], name) and
                self.run(base + ["-b", "-o", bin_path, "--preview", preview, src], name)):
            return None
        return {"c": c_path, "bin": bin_path, "bytes": open(bin_path, "rb").read(),
                "shown": read_png(preview)}

    def v8(self, name, picture, cf, opts, depth, where):
        src = self.source(picture, where)
        base = ["--lvgl", "8", "--cf", cf, "-n", name] + model.arguments(opts)
        c_path, bin_path = (os.path.join(where, name + ext) for ext in (".c", ".bin"))
        preview = os.path.join(where, name + ".png")
        if not (self.run(base + ["-o", c_path, src], name) and
                self.run(base + ["-b", "--color-depth", depth, "-o", bin_path,
                                 "--preview", preview, src], name)):
            return None
        return {"c": c_path, "bin": bin_path, "bytes": open(bin_path, "rb").read(),
                "shown": read_png(preview)}


def read_png(path):
    from PIL import Image
    image = Image.open(path).convert("RGBA")
    w, h = image.size
    data = list(image.getdata())
    return [data[y * w:(y + 1) * w] for y in range(h)]


# ---------------------------------------------------------------- drawing

# The images' C files in one translation unit (LVGL's headers parsed once),
# and the table of their descriptors.
REGISTRY = """{includes}
#include "lvgl.h"
#if LVGL_VERSION_MAJOR >= 9
typedef lv_image_dsc_t image_dsc;
#else
typedef lv_img_dsc_t image_dsc;
#endif
struct render_image {{ const char *name; const image_dsc *dsc; }};
const struct render_image render_images[] = {{{entries}{{0, 0}}}};
const int render_image_count = {count};
struct render_animation {{ const char *name; const void **frames; int count; }};
const struct render_animation render_animations[] = {{{animations}{{0, 0, 0}}}};
const int render_animation_count = {animation_count};
"""


def render_program(library, root, version, variant, c_files, names, where, animations=()):
    """The render program with the images of `c_files` compiled in, and the
    frames arrays `animations` [(array, frames)] among them."""
    tag = f"{version}-{variant or 'only'}"
    registry = os.path.join(where, f"registry-{tag}.c")
    with open(registry, "w") as f:
        f.write(REGISTRY.format(includes="\n".join(f'#include "{c}"' for c in c_files),
                                entries="".join(f"{{\"{n}\", &{n}}}, " for n in names),
                                count=len(names),
                                animations="".join(f"{{\"{a}\", {a}, {n}}}, "
                                                   for a, n in animations),
                                animation_count=len(animations)))
    program = os.path.join(where, f"render-{tag}")
    command = ["gcc", "-O0", "-w", "-DLV_CONF_INCLUDE_SIMPLE", "-DLV_LVGL_H_INCLUDE_SIMPLE"] + \
        lvgl_build.include_flags(root, version) + \
        lvgl_build.variant_flags(version, variant) + \
        [RENDER_C, registry, library, "-o", program]
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"render program {tag}: {done.stderr[-4000:]}")
    return program


def pixel_reader(version, depth):
    """(bytes per pixel, function bytes -> (r, g, b, a)) of a display."""
    if version == "9" or depth == "32":
        return 4, lambda b: (b[2], b[1], b[0], b[3])
    if depth == "8":
        return 1, lambda b: (model.widen(b[0] >> 5, 3), model.widen(b[0] >> 2 & 7, 3),
                             model.widen(b[0] & 3, 2), 255)

    def rgb565(b):
        v = b[1] << 8 | b[0] if depth == "16" else b[0] << 8 | b[1]
        return (model.widen(v >> 11, 5), model.widen(v >> 5 & 63, 6), model.widen(v & 31, 5),
                255)
    return 2, rgb565


def draw(program, jobs, width, height, where, tag):
    """Runs the program; (output bytes, LVGL's log lines)."""
    out = os.path.join(where, f"out-{tag}.raw")
    done = subprocess.run([program, out, str(width), str(height)] + jobs, capture_output=True,
                          text=True, timeout=300)
    log = done.stderr.strip().splitlines()
    if done.returncode not in (0, 1):
        raise RuntimeError(f"render {tag}: exit {done.returncode}\n" + "\n".join(log[-20:]))
    return open(out, "rb").read(), log


def compare(label, got, wanted, shown):
    """Problems: the first differing pixels."""
    problems = []
    for y, (grow, wrow) in enumerate(zip(got, wanted)):
        for x, (g, w) in enumerate(zip(grow, wrow)):
            if g != w and (len(problems) < 3 or os.environ.get("LVGL_CHECK_ALL")):
                problems.append(f"{label}: pixel ({x},{y}) LVGL {g} expected {w} "
                                f"(preview {shown[y][x]})")
    return problems


# ---------------------------------------------------------------- the run


def main():
    large = sys.argv[1:2] == ["--large"]
    if large:
        del sys.argv[1]
    folder, convert, work = lvgl_build.check_arguments(__doc__)
    producer = ModelFiles() if sys.argv[1] == "--model" else ConvertFiles(convert)
    started = time.time()
    wanted_libs = [("9", "")] + [("8", d) for d in model.DEPTHS]
    libraries = lvgl_build.libraries(folder, os.path.join(work, "lvgl"), wanted_libs)
    built = time.time()
    where = os.path.join(work, "render-large" if large else "render-cases")
    shutil.rmtree(where, ignore_errors=True)
    os.makedirs(where)
    problems = []

    # Files: one C file and one .bin per case.
    made9 = []
    for i, (label, picture, cf, opts, src) in enumerate(large_cases9() if large else cases9()):
        files = producer.v9(f"img9_{i}", picture, cf, opts, where)
        if files:
            made9.append((label, f"img9_{i}", picture, cf, opts, src, files))
    made8 = []
    for i, (label, picture, cf, opts, depth, src) in enumerate(
            large_cases8() if large else cases8()):
        files = producer.v8(f"img8_{i}", picture, cf, opts, depth, where)
        if files:
            made8.append((label, f"img8_{i}", picture, cf, opts, depth, src, files))
    # lv_animimg plays an animation's frames array: LVGL 9, and LVGL 8 at depth 16.
    played = {}
    if isinstance(producer, ConvertFiles) and not large:
        for version, variant in (("9", ""), ("8", "16")):
            made = producer.animation(f"anim{version}", version, where)
            if made:
                played[(version, variant)] = [made]
    if isinstance(producer, ConvertFiles):
        problems += producer.failures

    # One program per library, each with its own cases' images (the compile
    # table compiles every LVGL 8 C file at every depth).
    width = max(len(model.PICTURES[c[2]][0]) for c in made9 + made8)
    height = max(len(model.PICTURES[c[2]]) for c in made9 + made8)
    runs = []
    names9 = [c[1] for c in made9]
    runs.append(("9", "", [c[6]["c"] for c in made9], names9, made9))
    for depth in model.DEPTHS:
        cases = [c for c in made8 if c[5] == depth]
        runs.append(("8", depth, [c[7]["c"] for c in cases], [c[1] for c in cases], cases))

    def one_run(run):
        version, variant, c_files, names, cases = run
        library, root = libraries[(version, variant)]
        animations = played.get((version, variant), [])
        program = render_program(library, root, version, variant,
                                 c_files + [a[0] for a in animations], names, where,
                                 [(a[1], len(a[2])) for a in animations])
        jobs = []
        for case in cases:
            index = names.index(case[1])
            files = case[-1]
            src = case[-2]
            jobs += [f"d{index}", ("m%d" % index) if src == "c" else "f" + files["bin"]]
            if src == "bin":
                jobs.append("i" + files["bin"])
        jobs += [f"a{i}" for i in range(len(animations))]
        output, log = draw(program, jobs, width, height, where, f"{version}-{variant}")
        return run, output, log

    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        results = list(pool.map(one_run, runs))

    drawn = 0
    for (version, variant, _, _, cases), output, log in results:
        # Each undrawn format's drawing job logs that it is not supported, and nothing else.
        undrawn = {(("m%d" % [c[1] for c in cases].index(c[1])) if c[-2] == "c"
                    else "f" + c[-1]["bin"]) for c in cases
                   if version == "9" and c[3] in UNDRAWN9}
        refused = {job for job in undrawn
                   if any(f"LVGL log in job {job}: " in line and UNDRAWN_LOG in line
                          for line in log)}
        problems += [f"LVGL {version} {variant}: job {job} drew a format LVGL 9.5 does not draw"
                     for job in sorted(undrawn - refused)]
        problems += [f"LVGL {version} {variant}: {line}" for line in log
                     if not (UNDRAWN_LOG in line and
                             any(f"LVGL log in job {job}: " in line for job in refused))]
        size, read = pixel_reader(version, variant)
        frame = width * height * size
        at = 0
        for case in cases:
            label, files, src = case[0], case[-1], case[-2]
            cf = case[3]
            expected = files["bytes"]
            header_size = 12 if version == "9" else 4
            # d: the compiled descriptor beside the model's bytes (the .bin's).
            header = output[at:at + header_size]
            (data_size,) = struct.unpack_from("<I", output, at + header_size)
            data = output[at + header_size + 4:at + header_size + 4 + data_size]
            at += header_size + 4 + data_size
            if header + data != expected:
                k = model.first_difference(header + data, expected)
                problems.append(f"{label}: C descriptor byte {k}: "
                                f"{(header + data)[k:k + 8].hex()} vs .bin "
                                f"{expected[k:k + 8].hex()}")
            pixels = output[at:at + frame]
            at += frame
            if src == "bin":
                info = output[at:at + header_size]
                at += header_size
                # LVGL 9.5 marks every image it read from a file (flag 0x20).
                want = bytearray(expected[:header_size])
                if version == "9":
                    want[2] |= 0x20
                if info != bytes(want):
                    problems.append(f"{label}: header read by LVGL {info.hex()} expected "
                                    f"{bytes(want).hex()}")
            shown = files["shown"]
            h, w = len(shown), len(shown[0])
            got = [[read(pixels[(y * width + x) * size:(y * width + x + 1) * size])
                    for x in range(w)] for y in range(h)]
            if version == "9" and cf in UNDRAWN9:
                want_px = [[(0, 0, 0, 0)] * w for _ in range(h)]
            elif version == "9":
                premultiplied = None
                if case[4].get("premultiply"):
                    cf = model.premultiplied_cf(cf)
                    shown = as_stored_premultiplied(shown, cf)
                if cf == "ARGB8888_PREMULTIPLIED":
                    premultiplied = stored_premultiplied(expected, w, h)
                want_px = model.drawn9(shown, cf, premultiplied)
            else:
                want_px = model.drawn8(shown, cf, variant) if h > 1 else \
                    [[(0, 0, 0, 0) if variant == "32" else (255, 255, 255, 255)] * w]
            problems += compare(label, got, want_px, shown)
            drawn += 1
        for _, array, frames in played.get((version, variant), []):
            for k, rows in enumerate(frames):
                pixels = output[at:at + frame]
                at += frame
                h, w = len(rows), len(rows[0])
                got = [[read(pixels[(y * width + x) * size:(y * width + x + 1) * size])
                        for x in range(w)] for y in range(h)]
                if version == "9":
                    shown = model.shown9(rows, "RGB565")
                    want_px = model.drawn9(shown, "RGB565")
                else:
                    shown = shown8(rows, "TRUE_COLOR", variant, (0, 0, 0))
                    want_px = model.drawn8(shown, "TRUE_COLOR", variant)
                problems += compare(f"LVGL {version} lv_animimg {array} frame {k + 1}", got,
                                    want_px, shown)
                drawn += 1
    for problem in problems:
        print("FAIL " + problem)
    print(f"{drawn} images drawn by LVGL, {len(problems)} problems; LVGL build "
          f"{built - started:.0f} s, the rest {time.time() - built:.0f} s")
    return 1 if problems else 0


def as_stored_premultiplied(shown, cf):
    """The straight picture `shown` as a premultiplied image of `cf` stores
    it: what LVGL 9.5 draws of RGB565A8 and of palettes, which it takes as
    straight."""
    if cf == "RGB565A8":
        return [[tuple(model.widen(model.level(c, bits) * a // 255, bits)
                       for c, bits in zip((r, g, b), (5, 6, 5))) + (a,)
                 for r, g, b, a in row] for row in shown]
    if model.index_bits(cf):
        return [[model.premultiplied_palette_entry(*p) for p in row] for row in shown]
    return shown


def stored_premultiplied(image, width, height):
    """(r, g, b) of each pixel of an uncompressed or LZ4 ARGB8888_PREMULTIPLIED
    image's bytes (header first)."""
    flags, stride = struct.unpack_from("<H", image, 2)[0], struct.unpack_from("<H", image, 8)[0]
    data = image[12:]
    if flags & model.FLAG_COMPRESSED:
        method, body, _, size = model.split_compressed(data)
        data = model.lz4_block_decoded(body, size) if method == 2 else \
            model.rle_decoded(body, 4)[:size]
    return [[(data[y * stride + 4 * x + 2], data[y * stride + 4 * x + 1], data[y * stride + 4 * x])
             for x in range(width)] for y in range(height)]


if __name__ == "__main__":
    sys.exit(main())
