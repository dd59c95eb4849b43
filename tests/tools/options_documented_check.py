#!/usr/bin/env python3
"""Every option that kestrin-convert's table holds is documented: it has an
entry under OPTIONS in the manual page, and the README's list of options is
--help's, line for line.

Usage: options_documented_check.py KESTRIN_CONVERT MANUAL_PAGE README
"""

import json
import re
import subprocess
import sys


def output(program, option):
    return subprocess.run([program, option], check=True, capture_output=True, text=True).stdout


def manual_headings(manual):
    """The lines that head an entry (the line after .TP) under OPTIONS."""
    text = open(manual, encoding="utf-8").read()
    section = text.split("\n.SH OPTIONS\n", 1)[1].split("\n.SH ", 1)[0]
    lines = section.splitlines()
    return [line for before, line in zip(lines, lines[1:]) if before == ".TP"]


def manual_entry(option):
    """How the manual page heads the option's entry, as a pattern."""
    long = re.escape("\\-\\-" + option["long"].replace("-", "\\-"))
    short = re.escape('\\-' + option["short"] + ' ", " ') if option["short"] else ""
    return re.compile(r"^\.BR? " + short + long + r"( |=|$)")


def readme_list(readme):
    """The README's list of options: the lines after its usage line, up to
    the end of that block."""
    lines = open(readme, encoding="utf-8").read().splitlines()
    start = lines.index("    kestrin-convert [OPTION]... FILE...") + 1
    block = []
    for line in lines[start:]:
        if not line.startswith("    "):
            break
        block.append(line[4:])
    return block


def help_list(help_text):
    """--help's options: from the first group's heading to the blank line."""
    lines = help_text.splitlines()
    start = lines.index("Output:")
    return lines[start:lines.index("", start)]


def main():
    program, manual, readme = sys.argv[1:4]
    options = json.loads(output(program, "--list-options"))
    failures = []
    headings = manual_headings(manual)
    for option in options:
        if not any(manual_entry(option).match(heading) for heading in headings):
            failures.append(f"{manual}: no entry for --{option['long']} under OPTIONS")
    documented = readme_list(readme)
    listed = help_list(output(program, "--help"))
    if documented != listed:
        for number, (ours, theirs) in enumerate(zip(documented + [""] * len(listed),
                                                    listed + [""] * len(documented))):
            if ours != theirs:
                failures.append(f"{readme}: its option list differs from --help at line "
                                f"{number + 1}:\n  README: {ours}\n  --help: {theirs}")
                break
    for option in options:
        if not any(f"--{option['long']}" in re.findall(r"--[a-z0-9-]+", line)
                   for line in documented):
            failures.append(f"{readme}: --{option['long']} is not in its option list")
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print(f"options documented: {len(options)} options in the manual page and the README")
    return 0


if __name__ == "__main__":
    sys.exit(main())
