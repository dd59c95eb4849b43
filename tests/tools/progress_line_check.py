#!/usr/bin/env python3
"""kestrin-convert's progress line, as a terminal receives it: on stderr, kept
up to date once the run has lasted a while, erased at the end, and out of the
way of a refusal's line; nothing of it before that while, nor when stderr is
no terminal. The while is set through the program's test hook, so that no
case depends on how fast the machine runs.

Usage: progress_line_check.py KESTRIN_CONVERT"""

import os
import pty
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bitmaps import bitmap  # noqa: E402

ARGUMENTS = ["-q", "-b", "-o", "out.dat", "-", "a.bmp", "missing.bmp", "b.bmp"]
REFUSAL = "kestrin-convert: missing.bmp: No such file or directory"
# The wait before the progress shows, in milliseconds: none, or an hour that
# no run of this check lasts.
AT_ONCE = "0"
AN_HOUR = "3600000"


def run(program, folder, terminal, progress_after):
    """Exit status and stderr of a run whose progress may show after
    `progress_after` milliseconds."""
    master = slave = None
    if terminal:
        master, slave = pty.openpty()
    environment = dict(os.environ, KESTRIN_TEST_PROGRESS_AFTER_MS=progress_after)
    process = subprocess.Popen([program, *ARGUMENTS], cwd=folder, stdin=subprocess.PIPE,
                               stdout=subprocess.DEVNULL,
                               stderr=slave if terminal else subprocess.PIPE, env=environment)
    process.stdin.write(bitmap(2, 2))
    process.stdin.close()
    if not terminal:
        err = process.stderr.read()
        process.wait()
        return process.returncode, err
    os.close(slave)
    err = b""
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the terminal's other side has gone
            break
        if not chunk:
            break
        err += chunk
    os.close(master)
    process.wait()
    return process.returncode, err


def main():
    program = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for name in ("a.bmp", "b.bmp"):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(bitmap(3, 1))
        status, err = run(program, folder, True, AT_ONCE)
        # The terminal turns each line end into CR LF.
        expected = ("\r[1/4] -\x1b[K\r[2/4] a.bmp\x1b[K\r[3/4] missing.bmp\x1b[K"
                    f"\r\x1b[K{REFUSAL}\r\n\r[3/4] missing.bmp\x1b[K\r[4/4] b.bmp\x1b[K"
                    "\r\x1b[K").encode()
        if status != 1 or err != expected:
            failures.append(f"terminal: status {status}, stderr {err!r}, expected {expected!r}")
        status, err = run(program, folder, True, AN_HOUR)
        if status != 1 or err != (REFUSAL + "\r\n").encode():
            failures.append(f"terminal, a short run: status {status}, stderr {err!r}")
        status, err = run(program, folder, False, AT_ONCE)
        if status != 1 or err != (REFUSAL + "\n").encode():
            failures.append(f"no terminal: status {status}, stderr {err!r}")
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        sys.exit(1)
    print("progress line: all three cases passed")


if __name__ == "__main__":
    main()
