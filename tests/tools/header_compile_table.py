#!/usr/bin/env python3
"""Runs kestrin-convert over a table of run shapes and compiles every header
where it is used: host gcc (C99 and C11) and g++ (C++17) with warnings as
errors; where avr-gcc is installed, an ATmega328P program (avr-gcc, and
avr-g++ for the c and each styles) that reads the data through
pgm_read_byte or pgm_read_word and whose flash copy of the arrays must hold
the bytes of the binary output, each row zero-padded to the row size; and
for the c and each styles a Cortex-M4 object (arm-none-eabi-gcc) whose
arrays hold the same bytes. An index format's palette, which the binary
output puts before each picture's indices, is its own table in the c and
each styles, read and checked like the pixels.

Usage: header_compile_table.py KESTRIN_CONVERT [RUN...]
RUN is an argument list for kestrin-convert's format, layout and style,
e.g. "-f mono1 --pages --style each"; the binary output it is compared with
is made without --style and --words."""

import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bitmaps import bitmap, not_a_bitmap  # noqa: E402

# Small enough that every array stays far below AVR's 32,767-byte object limit.
FILES = {
    "g1.bmp": bitmap(5, 3),
    "g2.bmp": bitmap(4, 2, [(255 - i, i * 9 & 255, 128) for i in range(8)]),
    "g3.bmp": bitmap(5, 3, [(i * 17 & 255, 0, 255 - i) for i in range(15)]),
    "notbmp.bmp": not_a_bitmap(),
    "eight.bmp": bitmap(4, 4, bits=8),
    "large.bmp": bitmap(1000, 414, bits=24, cut_at=54),
    "cut.bmp": bitmap(5, 3, cut_at=54 + 16),  # ends after the first row
    "zero.bmp": bitmap(0, 5),
    "big.bmp": bitmap(7, 5),
    "rle.bmp": bitmap(5, 3, compression=1),
}

SHAPES = {
    "all good": ["g1.bmp", "g2.bmp", "g3.bmp"],
    "first rejected": ["notbmp.bmp", "g1.bmp", "g2.bmp"],
    "middle rejected": ["g1.bmp", "eight.bmp", "g2.bmp"],
    "last rejected": ["g1.bmp", "g2.bmp", "large.bmp"],
    "only input rejected": ["notbmp.bmp"],
    "only input cut short": ["cut.bmp"],
    "cut short, then good": ["cut.bmp", "g1.bmp"],
    "zero pixels first": ["zero.bmp", "g1.bmp", "g2.bmp"],
    "zero pixels last": ["g1.bmp", "g2.bmp", "zero.bmp"],
    "smaller second": ["g1.bmp", "g2.bmp"],
    "bigger second": ["g2.bmp", "big.bmp"],
    "compressed": ["g1.bmp", "rle.bmp", "g2.bmp"],
}

HOST_FLAGS = ["-Wall", "-Wextra", "-pedantic", "-Werror"]

# The c and each styles need no prelude; the data is read through the tables.
PORTABLE_SOURCE = """#include "out.h"
%s
int main(void) {
%s
}
"""

# Reads one element as the target reads flash.
HOST_READ = "#define READ(p) (*(p))"
AVR_READ = """#include <avr/pgmspace.h>
#define READ(p) (sizeof *(p) == 2 ? pgm_read_word(p) : pgm_read_byte(p))"""

C_READ_ALL = """    unsigned long sum = 0;
#if bitmaps_COUNT > 0
    unsigned long r, c;
    for (r = 0; r < bitmaps_COUNT; ++r) {
        sum += %s;
        for (c = 0; c < sizeof bitmaps[0] / sizeof bitmaps[0][0]; ++c)
            sum += READ(&bitmaps[r][c]);
    }
#endif
    return (int)(sum & 1);"""

# Every element of every picture's own array, and the first through the table.
EACH_READ_ALL = """    unsigned long sum = 0, c;
#if bitmaps_COUNT > 0
    unsigned long r;
    for (r = 0; r < bitmaps_COUNT; ++r)
        sum += %s + READ(&bitmaps[r][0]);
#endif
%s    (void)c;
    return (int)(sum & 1);"""

EACH_READ_ARRAY = """    for (c = 0; c < sizeof %(n)s / sizeof %(n)s[0]; ++c)
        sum += READ(&%(n)s[c]);
"""

PALETTE_TABLE_READ = """#if bitmaps_COUNT > 0
    for (r = 0; r < bitmaps_COUNT; ++r)
        for (c = 0; c < sizeof bitmaps_palette[0] / sizeof bitmaps_palette[0][0]; ++c)
            sum += READ(&bitmaps_palette[r][c]);
#endif
"""

PALETTE_ARRAY_READ = """    for (c = 0; c < sizeof %(n)s / sizeof %(n)s[0]; ++c)
        sum += READ(&%(n)s[c]) + READ(&bitmaps_palette[0][0]);
"""

HOST_SOURCE = """typedef unsigned char byte;
#define PROGMEM
#include "out.h"
int main(void) {
%s
}
"""

READ_ALL = """    unsigned long sum = 0, r, c;
    for (r = 0; r < sizeof bitmaps / sizeof bitmaps[0]; ++r)
        for (c = 0; c < sizeof bitmaps[0]; ++c)
            sum += bitmaps[r][c];
    return (int)(sum & 1);"""

AVR_SOURCE = """#include <avr/pgmspace.h>
typedef unsigned char byte;
#include "out.h"
volatile unsigned char sink;
int main(void) {
%s
}
"""

AVR_READ_ALL = """    unsigned int r, c;
    for (r = 0; r < sizeof bitmaps / sizeof bitmaps[0]; ++r)
        for (c = 0; c < sizeof bitmaps[0]; ++c)
            sink = pgm_read_byte(&bitmaps[r][c]);
    return 0;"""


INDEX_BITS = {"index1": 1, "index2": 2, "index4": 4, "index8": 8}
# The e-paper panels: the bits of a pixel and the planes.
PANELS = {"bw": (1, 1), "bwr": (1, 2), "bwy": (1, 2), "bwry": (2, 1), "acep7": (4, 1),
          "spectra6": (4, 1)}


def format_name(fmt):
    for option in ("-f", "--panel"):
        if option in fmt:
            return fmt[fmt.index(option) + 1]
    return fmt[-1]


def planes_of(fmt):
    return PANELS.get(format_name(fmt), (0, 1))[1]


def palette_bytes(fmt):
    """The bytes of an index format's palette; 0 for the other formats."""
    bits = INDEX_BITS.get(format_name(fmt))
    if bits is None:
        return 0
    entry = 3 if "--palette" in fmt and fmt[fmt.index("--palette") + 1] == "rgb888" else 2
    return entry << bits


def bytes_per_bitmap(fmt, width, height):
    name = format_name(fmt)
    if name in PANELS:
        bits, planes = PANELS[name]
        return planes * ((width * bits + 7) // 8) * height
    if name in INDEX_BITS:
        return palette_bytes(fmt) + (width * INDEX_BITS[name] + 7) // 8 * height
    if name in ("-c", "rgb888"):
        return 3 * width * height
    if name in ("rgb565", "rgb565le"):
        return 2 * width * height
    if name in ("mono1", "alpha1"):
        if "--pages" in fmt:
            return width * ((height + 7) // 8)
        return (width + 7) // 8 * height
    if name == "grey4":
        return (width + 1) // 2 * height
    if name == "grey2":
        return (width + 3) // 4 * height
    return width * height  # -m, grey8, rgb332, alpha8, file (its size, one row high)


def style_of(fmt):
    return fmt[fmt.index("--style") + 1] if "--style" in fmt else "arduino"


def binary_options(fmt):
    """The run's options without those that only a header takes."""
    out, skip = [], False
    for option in fmt:
        if skip:
            skip = False
        elif option == "--style":
            skip = True
        elif option != "--words":
            out.append(option)
    return out


def run(command, cwd):
    return subprocess.run(command, cwd=cwd, capture_output=True, text=True)


def inputs_of(log):
    """Per input, in order: width, height and whether it converted."""
    records = []
    for line in log.splitlines():
        if line.startswith("Input file:"):
            records.append({"w": 0, "h": 0, "ok": False})
        elif line.startswith("resolution x="):
            records[-1]["w"] = int(line.split("=")[1])
        elif line.startswith("resolution y="):
            records[-1]["h"] = int(line.split("=")[1])
        elif line.startswith("file size="):
            records[-1]["w"], records[-1]["h"] = int(line.split("=")[1]), 1
        elif line == "OK - Conversion finished":
            records[-1]["ok"] = True
    return records


def check(convert, fmt, shape, names, tools):
    problems = []
    where = tempfile.mkdtemp(prefix="kestrin-compile-")
    style = style_of(fmt)
    try:
        for name in set(names):
            with open(os.path.join(where, name), "wb") as f:
                f.write(FILES[name])
        # -k: a run with rejected inputs keeps its output, which is what is compiled.
        header = run([convert, "-k", "-H", *fmt, *names], where)
        binary = run([convert, "-k", "-b", *binary_options(fmt), *names], where)
        for mode, result in (("header", header), ("binary", binary)):
            if result.returncode not in (0, 1):
                problems.append(f"{mode} run exited {result.returncode}: {result.stderr}")
        if problems:
            return problems
        stem = os.path.splitext(names[0])[0]
        if "OK - Conversion finished" not in header.stdout:
            # -k keeps nothing of a run that converted no input.
            if any(n.endswith((".h", ".dat")) for n in os.listdir(where)):
                problems.append("a run that converted no input left an output")
            return problems
        os.replace(os.path.join(where, stem + ".h"), os.path.join(where, "out.h"))
        with open(os.path.join(where, "out.h"), encoding="latin-1") as f:
            text = f.read()
        expected = expected_rows(where, fmt, header.stdout, binary.stdout)
        if style == "arduino":
            problems += check_arduino(where, fmt, text, expected, tools)
        else:
            problems += check_portable(where, fmt, style, text, expected, tools)
    finally:
        shutil.rmtree(where, ignore_errors=True)
    return problems


def compile_all(where, compilers, text):
    problems = []
    for compiler in compilers:
        source = "use.cpp" if compiler[0].endswith("++") else "use.c"
        result = run([*compiler, *HOST_FLAGS, "-c", source, "-o", source + ".o"], where)
        if result.returncode != 0:
            problems.append(f"{' '.join(compiler)} refused the header:\n{result.stderr}\n{text}")
    return problems


def write_sources(where, text):
    with open(os.path.join(where, "use.c"), "w") as f:
        f.write(text)
    shutil.copy(os.path.join(where, "use.c"), os.path.join(where, "use.cpp"))


def check_arduino(where, fmt, text, expected, tools):
    declared = re.search(r"bitmaps\[\]\[(\d+)\]", text)
    write_sources(where, HOST_SOURCE % (READ_ALL if declared else "    return 0;"))
    problems = compile_all(where, HOST_COMPILERS, text)
    if "avr" in tools and not problems:
        with open(os.path.join(where, "avr.c"), "w") as f:
            f.write(AVR_SOURCE % (AVR_READ_ALL if declared else "    return 0;"))
        result = run(["avr-gcc", "-mmcu=atmega328p", "-Os", *HOST_FLAGS, "avr.c", "-o",
                      "avr.elf"], where)
        if result.returncode != 0:
            problems.append(f"avr-gcc refused the header:\n{result.stderr}\n{text}")
        elif declared:
            row = int(declared.group(1))
            problems += compare_avr(where, {"bitmaps": b"".join(
                chunk + bytes(row - len(chunk)) for chunk in expected)})
    return problems


def check_portable(where, fmt, style, text, expected, tools):
    tables = "bitmaps_size[r]" if "file" in fmt else "bitmaps_width[r] + bitmaps_height[r]"
    names = re.findall(r"static const uint(?:8|16)_t (\w+)\[\d+\] PROGMEM", text)
    split = palette_bytes(fmt)
    # Each picture's array is followed by its palette.
    palette_names = names[1::2] if split else []
    names = names[0::2] if split else names
    if style == "c":
        body = C_READ_ALL % tables
    else:
        body = EACH_READ_ALL % (tables, "".join(EACH_READ_ARRAY % {"n": n} for n in names))
    # Every element of every palette.
    if split and expected:
        if style == "c":
            reads = PALETTE_TABLE_READ
        else:
            reads = "".join(PALETTE_ARRAY_READ % {"n": n} for n in palette_names)
        body = body.replace("    return (int)", reads + "    return (int)")
    palettes = [chunk[:split] for chunk in expected]
    expected = [chunk[split:] for chunk in expected]
    # A two-plane panel's picture has an array of each plane, the black first.
    planes = planes_of(fmt)
    plane_tables = ["bitmaps"]
    if planes > 1:
        expected = [chunk[k * len(chunk) // planes:(k + 1) * len(chunk) // planes]
                    for chunk in expected for k in range(planes)]
        plane_tables = ["bitmaps_black", "bitmaps_color"]
        # Both tables read as the one table of the other formats is.
        body = body.replace("bitmaps[", "bitmaps_black[").replace(
            "    return (int)(sum & 1);", "    sink_black = sum;") + "\n" + body.replace(
            "bitmaps[", "bitmaps_color[").replace("unsigned long sum = 0", "sum = 0").replace(
            "unsigned long r, c;", "").replace("unsigned long r;", "").replace(
            ", c;", ";").replace("sum & 1", "(sum + sink_black) & 1")
        body = "    unsigned long sink_black;\n" + body
    write_sources(where, PORTABLE_SOURCE % (HOST_READ, body))
    problems = compile_all(where, HOST_COMPILERS, text)
    if problems:
        return problems
    # What each array must hold: the c style's rows padded to the longest,
    # each picture's own array as it is.
    if style == "c":
        row = max((len(chunk) for chunk in expected), default=0)
        arrays = {table: b"".join(chunk + bytes(row - len(chunk))
                                  for chunk in expected[k::len(plane_tables)])
                  for k, table in enumerate(plane_tables)}
    else:
        if len(names) != len(expected):
            return [f"{len(names)} arrays for {len(expected)} pictures:\n{text}"]
        arrays = dict(zip(names, expected))
    if not expected:
        arrays = {}
    # Words sit in memory as the little-endian targets store them.
    if "--words" in fmt:
        arrays = {name: bytes(b for i in range(0, len(data), 2) for b in (data[i + 1], data[i]))
                  for name, data in arrays.items()}
    palette_arrays = {}
    if split and expected:
        if style == "c":
            palette_arrays = {"bitmaps_palette": b"".join(palettes)}
        elif len(palette_names) != len(palettes):
            return [f"{len(palette_names)} palettes for {len(palettes)} pictures:\n{text}"]
        else:
            palette_arrays = dict(zip(palette_names, palettes))
        if "--palette" not in fmt:
            palette_arrays = {
                name: bytes(b for i in range(0, len(data), 2) for b in (data[i + 1], data[i]))
                for name, data in palette_arrays.items()}
    if "avr" in tools:
        write_sources(where, PORTABLE_SOURCE % (AVR_READ, body))
        for compiler in ("avr-gcc", "avr-g++"):
            source = "use.cpp" if compiler == "avr-g++" else "use.c"
            result = run([compiler, "-mmcu=atmega328p", "-Os", *HOST_FLAGS, source, "-o",
                          "avr.elf"], where)
            if result.returncode != 0:
                problems.append(f"{compiler} refused the header:\n{result.stderr}\n{text}")
            else:
                problems += compare_avr(where, {**arrays, **palette_arrays})
    if "arm" in tools:
        write_sources(where, PORTABLE_SOURCE % (HOST_READ, body))
        # -O0: the host's plain reads of constant tables would be folded away.
        result = run(["arm-none-eabi-gcc", "-mcpu=cortex-m4", "-mthumb", "-std=c11", "-O0",
                      "-fdata-sections", *HOST_FLAGS, "-c", "use.c", "-o", "arm.o"], where)
        if result.returncode != 0:
            problems.append(f"arm-none-eabi-gcc refused the header:\n{result.stderr}\n{text}")
        for name, data in {**arrays, **palette_arrays}.items():
            if result.returncode != 0:
                break
            run(["arm-none-eabi-objcopy", "-O", "binary", "-j", ".rodata." + name, "arm.o",
                 "arm.bin"], where)
            with open(os.path.join(where, "arm.bin"), "rb") as f:
                held = f.read()
            if held != data:
                problems.append(f"Cortex-M4 {name} holds {held.hex()}, expected {data.hex()}")
    return problems


def expected_rows(where, fmt, header_log, binary_log):
    """Each converted picture's bytes in the binary output, in order."""
    stem = [n for n in os.listdir(where) if n.endswith(".dat")][0]
    with open(os.path.join(where, stem), "rb") as f:
        data = f.read()
    chunks, at = [], 0
    for record in inputs_of(binary_log):
        length = bytes_per_bitmap(fmt, record["w"], record["h"]) if record["ok"] else 0
        chunks.append(data[at:at + length])
        at += length
    return [chunk for record, chunk in zip(inputs_of(header_log), chunks)
            if record["ok"] and record["w"] * record["h"] > 0]


def compare_avr(where, arrays):
    """Whether each named array of avr.elf holds its bytes."""
    symbols = run(["avr-nm", "-C", "-S", "--defined-only", "avr.elf"], where).stdout
    run(["avr-objcopy", "-O", "binary", "-j", ".text", "avr.elf", "flash.bin"], where)
    with open(os.path.join(where, "flash.bin"), "rb") as f:
        flash = f.read()
    problems = []
    for name, data in arrays.items():
        found = re.search(r"^([0-9a-f]+) ([0-9a-f]+) \w %s$" % name, symbols, re.M)
        if not found:
            problems.append(f"{name} not found in the AVR program")
            continue
        address, size = int(found.group(1), 16), int(found.group(2), 16)
        if flash[address:address + size] != data:
            problems.append(f"flash {name} holds {flash[address:address + size].hex()}, "
                            f"the binary output gives {data.hex()}")
    return problems


HOST_COMPILERS = [["gcc", "-std=c99"], ["gcc", "-std=c11"], ["g++", "-std=c++17"]]


def main():
    convert = os.path.abspath(sys.argv[1])
    formats = [f.split() for f in sys.argv[2:]] or [["-c"], ["-m"]]
    tools = set()
    if shutil.which("avr-gcc") and shutil.which("avr-g++"):
        tools.add("avr")
    else:
        print("avr-gcc is not installed: no AVR builds")
    if shutil.which("arm-none-eabi-gcc"):
        tools.add("arm")
    else:
        print("arm-none-eabi-gcc is not installed: no Cortex-M4 builds")
    jobs = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        for fmt in formats:
            for shape, names in SHAPES.items():
                jobs[(" ".join(fmt), shape)] = pool.submit(check, convert, fmt, shape, names,
                                                           tools)
    failures = 0
    for (fmt, shape), job in jobs.items():
        for problem in job.result():
            failures += 1
            print(f"FAIL [{fmt}] {shape}: {problem}")
    print(f"{len(jobs)} runs, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
