#!/usr/bin/env python3
"""Runs kestrin-convert over a table of run shapes and compiles every header
where it is used: host gcc (C99) and g++ (C++17) with warnings as errors, and,
where avr-gcc is installed, an ATmega328P program whose flash copy of the
array must hold the bytes of the binary output, each row zero-padded to the
row size.

Usage: header_compile_table.py KESTRIN_CONVERT [FORMAT...]
FORMAT is an argument list for kestrin-convert's pixel format, e.g. "-c"."""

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


def bytes_per_bitmap(fmt, width, height):
    name = fmt[-1]
    if name in ("-c", "rgb888"):
        return 3 * width * height
    if name in ("rgb565", "rgb565le"):
        return 2 * width * height
    if name == "mono1":
        return (width + 7) // 8 * height
    return width * height  # -m, grey8, rgb332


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
        elif line == "OK - Conversion finished":
            records[-1]["ok"] = True
    return records


def check(convert, fmt, shape, names, avr):
    problems = []
    where = tempfile.mkdtemp(prefix="kestrin-compile-")
    try:
        for name in set(names):
            with open(os.path.join(where, name), "wb") as f:
                f.write(FILES[name])
        # -k: a run with rejected inputs keeps its output, which is what is compiled.
        header = run([convert, "-k", "-H", *fmt, *names], where)
        binary = run([convert, "-k", "-b", *fmt, *names], where)
        for mode, result in (("header", header), ("binary", binary)):
            if result.returncode not in (0, 1):
                problems.append(f"{mode} run exited {result.returncode}: {result.stderr}")
        if problems:
            return problems
        stem = os.path.splitext(names[0])[0]
        os.replace(os.path.join(where, stem + ".h"), os.path.join(where, "out.h"))
        with open(os.path.join(where, "out.h"), encoding="latin-1") as f:
            text = f.read()
        declared = re.search(r"bitmaps\[\]\[(\d+)\]", text)
        body = READ_ALL if declared else "    return 0;"

        with open(os.path.join(where, "use.c"), "w") as f:
            f.write(HOST_SOURCE % body)
        shutil.copy(os.path.join(where, "use.c"), os.path.join(where, "use.cpp"))
        for compiler in (["gcc", "-std=c99"], ["g++", "-std=c++17"]):
            source = "use.c" if compiler[0] == "gcc" else "use.cpp"
            result = run([*compiler, *HOST_FLAGS, "-c", source, "-o", source + ".o"], where)
            if result.returncode != 0:
                problems.append(f"{compiler[0]} refused the header:\n{result.stderr}\n{text}")

        if avr and not problems:
            with open(os.path.join(where, "avr.c"), "w") as f:
                f.write(AVR_SOURCE % (AVR_READ_ALL if declared else "    return 0;"))
            result = run(["avr-gcc", "-mmcu=atmega328p", "-Os", *HOST_FLAGS, "avr.c", "-o",
                          "avr.elf"], where)
            if result.returncode != 0:
                problems.append(f"avr-gcc refused the header:\n{result.stderr}\n{text}")
            elif declared:
                problems += compare_flash(where, fmt, header.stdout, binary.stdout,
                                          int(declared.group(1)))
    finally:
        shutil.rmtree(where, ignore_errors=True)
    return problems


def compare_flash(where, fmt, header_log, binary_log, row_size):
    symbols = run(["avr-nm", "-S", "--defined-only", "avr.elf"], where).stdout
    found = re.search(r"^([0-9a-f]+) ([0-9a-f]+) \w bitmaps$", symbols, re.M)
    if not found:
        return ["bitmaps not found in the AVR program"]
    address, size = int(found.group(1), 16), int(found.group(2), 16)
    run(["avr-objcopy", "-O", "binary", "-j", ".text", "avr.elf", "flash.bin"], where)
    with open(os.path.join(where, "flash.bin"), "rb") as f:
        flash = f.read()[address:address + size]

    stem = [n for n in os.listdir(where) if n.endswith(".dat")][0]
    with open(os.path.join(where, stem), "rb") as f:
        data = f.read()
    # Split the binary output per input, then keep the rows the header holds.
    chunks, at = [], 0
    for record in inputs_of(binary_log):
        length = bytes_per_bitmap(fmt, record["w"], record["h"]) if record["ok"] else 0
        chunks.append(data[at:at + length])
        at += length
    expected = b""
    for record, chunk in zip(inputs_of(header_log), chunks):
        if record["ok"] and record["w"] * record["h"] > 0:
            expected += chunk + bytes(row_size - len(chunk))
    if flash != expected:
        return [f"flash holds {flash.hex()}, the binary output gives {expected.hex()}"]
    return []


def main():
    convert = os.path.abspath(sys.argv[1])
    formats = [f.split() for f in sys.argv[2:]] or [["-c"], ["-m"]]
    avr = shutil.which("avr-gcc") is not None
    if not avr:
        print("avr-gcc is not installed: host compilers only")
    jobs = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for fmt in formats:
            for shape, names in SHAPES.items():
                jobs[(" ".join(fmt), shape)] = pool.submit(check, convert, fmt, shape, names, avr)
    failures = 0
    for (fmt, shape), job in jobs.items():
        for problem in job.result():
            failures += 1
            print(f"FAIL [{fmt}] {shape}: {problem}")
    print(f"{len(jobs)} runs, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
