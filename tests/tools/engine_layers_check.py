#!/usr/bin/env python3
"""The engine's stages, bottom to top: a stage includes only itself and the
stages below it, and none but `platform` reaches past the C++ standard
library. Usage: engine_layers_check.py ENGINE_DIR"""
import pathlib
import re
import sys

STAGES = ["platform", "state", "read", "fit", "write", "run"]

# The C++ standard library's headers, with the C headers it carries as <cxxx>.
STANDARD = set("""
algorithm any array atomic bit bitset cassert cctype cerrno cfloat charconv chrono cinttypes
climits clocale cmath compare concepts cstddef cstdint cstdio cstdlib cstring ctime cwchar
deque exception filesystem functional initializer_list iomanip ios iosfwd iostream istream
iterator limits list locale map memory mutex new numeric optional ostream queue random ratio
set span sstream stdexcept string string_view system_error thread tuple type_traits typeinfo
unordered_map unordered_set utility variant vector
""".split())

include = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def main():
    engine = pathlib.Path(sys.argv[1])
    faults = []
    for path in sorted(engine.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        relative = path.relative_to(engine)
        if len(relative.parts) != 2 or relative.parts[0] not in STAGES:
            faults.append(f"{relative}: not in a stage's folder")
            continue
        level = STAGES.index(relative.parts[0])
        for kind, name in include.findall(path.read_text(encoding="utf-8")):
            if kind == '"':
                stage = name.split("/")[0]
                if stage not in STAGES or "/" not in name:
                    faults.append(f"{relative}: \"{name}\" names no stage")
                elif STAGES.index(stage) > level:
                    faults.append(f"{relative}: includes {name}, a stage above it")
            elif name not in STANDARD and relative.parts[0] != "platform":
                faults.append(f"{relative}: <{name}> is not the C++ standard library")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
