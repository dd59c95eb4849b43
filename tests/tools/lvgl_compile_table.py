#!/usr/bin/env python3
"""kestrin-convert's LVGL C files compiled the way LVGL users compile them:
every colour format of LVGL 9 and 8 with gcc -Wall -Wextra -Werror against
the LVGL headers from the archives (LVGL 8 at every LV_COLOR_DEPTH and
LV_COLOR_16_SWAP), through each of the include block's three ways to find
lvgl.h, a file of several pictures whose descriptors carry the names
the command line gives them, and an animation's frames, whose array goes to
lv_animimg_set_src as it is.

Usage: lvgl_compile_table.py KESTRIN_CONVERT WORK [LVGL_SOURCES]
Exits 77 (skipped) without the LVGL archives."""

import concurrent.futures
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lvgl_build  # noqa: E402
import lvgl_model as model  # noqa: E402

# How the include block finds lvgl.h: the define, and the include folder it
# needs (beside the LVGL tree: its parent, as a folder named lvgl).
INCLUDE_WAYS = ["-DLV_LVGL_H_INCLUDE_SIMPLE", "-DLV_LVGL_H_INCLUDE_SYSTEM", ""]
WARNINGS = ["-Wall", "-Wextra", "-Werror", "-std=c99"]
V8_DEFINES = {"8": ["-DLV_COLOR_DEPTH=8"], "16": ["-DLV_COLOR_DEPTH=16"],
              "16swap": ["-DLV_COLOR_DEPTH=16", "-DLV_COLOR_16_SWAP=1"],
              "32": ["-DLV_COLOR_DEPTH=32"]}


def include_flags(root, version, way, work):
    """The -I options that let `way` find lvgl.h and lv_conf.h."""
    if way == "" or way.endswith("SYSTEM"):
        # "lvgl/lvgl.h" and <lvgl.h>: a folder holding the tree as "lvgl".
        link_dir = os.path.join(work, "include-" + version)
        link = os.path.join(link_dir, "lvgl")
        if not os.path.islink(link):
            os.makedirs(link_dir, exist_ok=True)
            os.symlink(root, link)
        extra = ["-I" + link_dir] if way == "" else ["-isystem", link]
    else:
        extra = ["-I" + root]
    return ["-I" + lvgl_build.conf_dir(version), "-DLV_CONF_INCLUDE_SIMPLE"] + extra


def main():
    folder, convert, work = lvgl_build.check_arguments(__doc__)
    roots = {v: lvgl_build.unpacked(folder, v, os.path.join(work, "lvgl")) for v in ("9", "8")}
    where = os.path.join(work, "compile-cases")
    shutil.rmtree(where, ignore_errors=True)
    os.makedirs(where)
    picture = os.path.join(where, "logo.png")
    with open(picture, "wb") as f:
        f.write(model.png_bytes(model.PICTURES["alpha"]))
    second = os.path.join(where, "9-lives.png")
    with open(second, "wb") as f:
        f.write(model.png_bytes(model.PICTURES["four"]))
    animation = os.path.join(where, "spin.gif")
    with open(animation, "wb") as f:
        f.write(model.animation_gif(model.ANIMATION_DELAYS))
    frames = len(model.ANIMATION_DELAYS)
    spin = {f"spin_{k}" for k in range(1, frames + 1)} | \
        {f"spin_{k}_map" for k in range(1, frames + 1)} | {"spin_frames", "play"}

    problems = []
    # (label, kestrin-convert arguments, compile flags, symbols the object defines)
    cases = []
    for i, cf in enumerate(list(model.CF9)):
        way = INCLUDE_WAYS[i % 3]
        cases.append((f"LVGL 9 {cf} {way or 'lvgl/lvgl.h'}", ["--lvgl", "9", "--cf", cf],
                      "9", [way] + WARNINGS, {"logo", "logo_map"}))
    for i, cf in enumerate(list(model.CF8)):
        for depth, defines in V8_DEFINES.items():
            way = INCLUDE_WAYS[(i + len(cases)) % 3]
            cases.append((f"LVGL 8 {cf} depth {depth}", ["--lvgl", "8", "--cf", cf], "8",
                          [way] + WARNINGS + defines, {"logo", "logo_map"}))
    # Several pictures: each descriptor named after its file, prefixed by -n.
    cases.append(("LVGL 9 two pictures -n art", ["--lvgl", "9", "-n", "art", "--cf", "I2"], "9",
                  INCLUDE_WAYS[:1] + WARNINGS, {"art_logo", "art_logo_map", "art__9_lives",
                                                "art__9_lives_map"}))
    cases.append(("LVGL 8 two pictures", ["--lvgl", "8", "--cf", "TRUE_COLOR_ALPHA"], "8",
                  INCLUDE_WAYS[:1] + WARNINGS + V8_DEFINES["16"],
                  {"logo", "logo_map", "_9_lives", "_9_lives_map"}))

    # An animation's frames, and a user's call that plays them.
    for version, defines in (("9", []), ("8", V8_DEFINES["16"])):
        cases.append((f"LVGL {version} animation", ["--lvgl", version, "--frames", "all"],
                      version, INCLUDE_WAYS[:1] + WARNINGS + defines, spin))

    def one(numbered):
        n, (label, args, version, flags, symbols) = numbered
        c_file = os.path.join(where, f"case{n}.c")
        inputs = [picture, second] if "two pictures" in label else \
            [animation] if "animation" in label else [picture]
        done = subprocess.run([convert, "-q"] + args + ["-o", c_file] + inputs,
                              capture_output=True, text=True)
        if done.returncode != 0:
            return [f"{label}: kestrin-convert exit {done.returncode} {done.stderr.strip()}"]
        if "animation" in label:
            with open(c_file, "a") as f:
                f.write(f"void play(lv_obj_t * obj);\n"
                        f"void play(lv_obj_t * obj) {{ lv_animimg_set_src(obj, spin_frames, "
                        f"{frames}); }}\n")
        obj = c_file[:-2] + ".o"
        command = ["gcc", "-c", c_file, "-o", obj] + [f for f in flags if f] + \
            include_flags(roots[version], version, flags[0], work)
        done = subprocess.run(command, capture_output=True, text=True)
        if done.returncode != 0:
            return [f"{label}: {' '.join(command)}\n{done.stderr[-2000:]}"]
        listed = subprocess.run(["nm", "-g", "--defined-only", obj], capture_output=True,
                                text=True).stdout.split()
        defined = {word for word in listed[2::3]}
        descriptors = {s for s in symbols if not s.endswith("_map")}
        if not descriptors <= defined or not defined <= symbols:
            return [f"{label}: the object defines {sorted(defined)}, expected {sorted(symbols)}"]
        return []

    # Links for the include ways are made before the compilers start.
    for version in ("9", "8"):
        include_flags(roots[version], version, "", work)
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for found in pool.map(one, enumerate(cases)):
            problems += found
    for problem in problems:
        print("FAIL " + problem)
    print(f"{len(cases)} C files compiled, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
