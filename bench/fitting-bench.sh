#!/usr/bin/env bash
# Fitting to a display beside plain loops doing the same arithmetic in the
# same run: Floyd-Steinberg into mono1 on 700 x 590, and the box filter from
# 1920 x 1080 to 320 x 240. Each target missed prints a line that starts with
# "MISSED". Both sides only compute, with no file in between, so their CPU
# times are compared: on a busy machine those wait for no other program.
set -euo pipefail
build=${1:-build}
bench=$build/bench/kestrin_fitting_bench
if [ ! -x "$bench" ]; then
    echo "fitting benchmark skipped: $bench was not built (Google Benchmark)"
    exit 0
fi
# shellcheck source-path=SCRIPTDIR source=bench-common.sh
source "$(dirname "$0")/bench-common.sh"
benchmark_medians "$bench" cpu_time "$work/fitting.json"
python3 - "$work/fitting.json" <<'PY'
import json, sys
rows = json.load(open(sys.argv[1]))
target = 1.50
print("Fitting, each stage beside a plain loop doing the same arithmetic:")
print(f"{'stage (CPU time)':<28}{'engine ms':>11}{'plain ms':>10}{'ratio':>7}   (target <= {target:.2f})")
missed = []
for stage, label in (("floyd_steinberg_mono1", "Floyd-Steinberg into mono1"),
                     ("box_1920x1080_to_320x240", "box 1920x1080 to 320x240")):
    engine, plain = rows[f"engine/{stage}"], rows[f"plain/{stage}"]
    print(f"{label:<28}{engine:>11.2f}{plain:>10.2f}{engine / plain:>7.2f}")
    if engine / plain > target:
        missed.append(f"MISSED: {label} at {engine / plain:.2f}x the plain loop "
                      f"(target <= {target:.2f}x)")
for line in missed:
    print(line)
PY
