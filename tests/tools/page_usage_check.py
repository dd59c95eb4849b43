#!/usr/bin/env python3
"""The page's drawing snippets, one per display library of web/page/tables.json:
each row's command line run on a small picture, its snippet filled in as the
page fills it, and compiled with the file it goes with, with -Wall -Wextra
-Werror: against the libraries' declarations in library_declarations/ (a
host compiler's view of Adafruit GFX, Adafruit SSD1306, TFT_eSPI, u8g2, GxEPD2
and TJpg_Decoder), and for LVGL against LVGL's own headers (when the LVGL
archives are there). A row with a snippet is a case; nothing else to add.

Usage: page_usage_check.py KESTRIN_CONVERT TABLES_JSON WORK [LVGL_SOURCES]"""

import json
import os
import re
import shlex
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lvgl_build  # noqa: E402
from library_conventions_check import picture  # noqa: E402

DECLARATIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "library_declarations")
WARNINGS = ["-Wall", "-Wextra", "-Werror"]
# The page's own naming: the output is named after the picture.
STEM = "logo"


def fill(text, names):
    return re.sub(r"\{(file|name|descriptor)\}", lambda m: names[m.group(1)], text)


def run(convert, where, words):
    result = subprocess.run([convert, "-q", *words], cwd=where, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"kestrin-convert {' '.join(words)}: {result.stderr}")


def compile_row(convert, row, where, lvgl_roots):
    words = shlex.split(row["options"])
    binary = "-b" in words
    lvgl = row.get("lvgl")
    extension = ".bin" if lvgl and binary else ".c" if lvgl else ".dat" if binary else ".h"
    output = STEM + extension
    run(convert, where, words + ["-o", output, STEM + ".png"])
    if row.get("with"):
        run(convert, where, shlex.split(row["with"]) + [STEM + ".png"])
    name = words[words.index("-n") + 1] if "-n" in words else "bitmaps"
    descriptor = ""
    if extension == ".c":
        with open(os.path.join(where, output), encoding="utf-8") as f:
            descriptor = re.search(r"\bconst lv_(?:image|img)_dsc_t (\w+) =", f.read()).group(1)
    source = fill(row["usage"], {"file": output, "name": name, "descriptor": descriptor})
    if "template <typename Display>" in source:
        display = re.search(r"^#include <(GxEPD2_\w+)\.h>", source, re.M).group(1)
        source += f"\nstruct Panel {{}};\ntemplate void drawPicture({display}<Panel, 8> &);\n"
    if lvgl:
        if lvgl not in lvgl_roots:
            return f"skipped (no LVGL {lvgl} headers)"
        flags = ["-std=c99", *WARNINGS, *lvgl_build.include_flags(lvgl_roots[lvgl], lvgl),
                 "-DLV_CONF_INCLUDE_SIMPLE", "-DLV_LVGL_H_INCLUDE_SIMPLE"]
        objects = [("usage.c", source)]
        files = ["usage.c"] + ([output] if extension == ".c" else [])
        compiler = "gcc"
    elif re.search(r"^#include <(stdio|stdint)\.h>|^#include \"[^\"]+\"\n\n/\*", source, re.M) and \
            "<Adafruit" not in source and "class" not in source and "::" not in source and "&" not in source:
        flags = ["-std=c99", *WARNINGS, "-Wno-unused-variable", "-Wno-unused-const-variable"]
        objects = [("usage.c", source)]
        files = ["usage.c"]
        compiler = "gcc"
    else:
        flags = ["-std=c++17", *WARNINGS, "-I" + DECLARATIONS]
        objects = [("usage.cpp", source)]
        files = ["usage.cpp"]
        compiler = "g++"
    for file_name, text in objects:
        with open(os.path.join(where, file_name), "w", encoding="utf-8") as f:
            f.write(text)
    for file_name in files:
        result = subprocess.run([compiler, *flags, "-I.", "-c", file_name, "-o", file_name + ".o"],
                                cwd=where, capture_output=True, text=True)
        if result.returncode != 0:
            raise RuntimeError(f"{file_name} does not compile:\n{source}\n{result.stderr}")
    return "compiled"


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 64
    convert, tables, work = (os.path.abspath(a) for a in sys.argv[1:4])
    folder, _ = lvgl_build.sources_folder(sys.argv[4] if len(sys.argv) > 4 else "")
    lvgl_roots = {}
    if folder:
        lvgl_roots = {v: lvgl_build.unpacked(folder, v, os.path.join(work, "lvgl")) for v in ("9", "8")}
    with open(tables, encoding="utf-8") as f:
        rows = [row for row in json.load(f)["libraries"] if row.get("usage")]
    failures = 0
    for number, row in enumerate(rows):
        where = os.path.join(work, f"row-{number}")
        shutil.rmtree(where, ignore_errors=True)
        os.makedirs(where)
        picture().save(os.path.join(where, STEM + ".png"))
        try:
            print(f"{row['label']}: {compile_row(convert, row, where, lvgl_roots)}")
        except RuntimeError as error:
            failures += 1
            print(f"FAIL {row['label']}: {error}")
    print(f"{len(rows)} snippets, {failures} failures")
    return 1 if failures or len(rows) < 10 else 0


if __name__ == "__main__":
    sys.exit(main())
