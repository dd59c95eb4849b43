#!/usr/bin/env bash
# The engine's benchmarks: the four modes beside the plainest converter and
# beside a plain copy of their bytes, kestrin-convert beside `xxd -i` on the
# same bitmap, and the peak memory of kestrin-convert;
# then the window's benchmarks. Every target is a ratio measured in this run;
# each one missed prints a line that starts with "MISSED".
set -euo pipefail
build=${1:-build}
bench=$build/bench/kestrin_engine_bench
convert=$build/cli/kestrin-convert
# shellcheck source-path=SCRIPTDIR source=bench-common.sh
source "$(dirname "$0")/bench-common.sh"

benchmark_medians "$bench" real_time "$work/engine.json"
python3 - "$work/engine.json" <<'PY'
import json, sys
rows = json.load(open(sys.argv[1]))
target = 1.30
print("700 x 590 bitmap, each mode beside two programs writing the same bytes through 64 KiB:")
print("  converter: the plainest converter, which reads the bitmap whole and encodes it")
print("             pixel by pixel with the same formulas (the target's floor)")
print("  copy:      a loop that only copies the finished bytes from memory (no reading,")
print("             no encoding; for information)")
print(f"{'mode':<14}{'engine ms':>11}{'converter':>11}{'ratio':>7}{'copy ms':>10}{'ratio':>7}"
      f"   (target <= {target:.2f} of the converter)")
missed = []
for mode in ("header_color", "header_mono", "binary_color", "binary_mono"):
    engine, converter, copy = (rows[f"{kind}/{mode}"] for kind in ("engine", "converter", "floor"))
    print(f"{mode:<14}{engine:>11.2f}{converter:>11.2f}{engine / converter:>7.2f}"
          f"{copy:>10.2f}{engine / copy:>7.2f}")
    if engine / converter > target:
        missed.append(f"MISSED: {mode} at {engine / converter:.2f}x the plainest converter "
                      f"(target <= {target:.2f}x)")
for line in missed:
    print(line)
PY

"$bench" --write-bitmap="$work/large.bmp"
convert_us=$(best 10 "$convert" -q "$work/large.bmp")
xxd_us=$(best 10 sh -c "xxd -i '$work/large.bmp' > '$work/xxd.h'")
echo
echo "kestrin-convert (header, colour): $(ms "$convert_us") ms"
echo "xxd -i of the same bitmap:        $(ms "$xxd_us") ms"
python3 - "$convert_us" "$xxd_us" <<'PY'
import sys
convert, xxd = (float(x) for x in sys.argv[1:])
print(f"ratio kestrin-convert / xxd -i:   {convert / xxd:.2f}  (target <= 0.30)")
if convert / xxd > 0.30:
    print(f"MISSED: the colour header at {convert / xxd:.2f}x the time of xxd -i (target <= 0.30x)")
PY
peak=$( { /usr/bin/time -f '%M' "$convert" -q "$work/large.bmp" >/dev/null; } 2>&1 | tail -1)
echo "peak memory of kestrin-convert:   ${peak} kB (target < 10240 kB)"
(( peak < 10240 )) || echo "MISSED: kestrin-convert's peak memory ${peak} kB (target < 10240 kB)"

echo
"$(dirname "$0")/picture-bench.sh" "$build"

echo
"$(dirname "$0")/large-picture-bench.sh" "$build"

echo
"$(dirname "$0")/fitting-bench.sh" "$build"

echo
"$(dirname "$0")/lvgl-bench.sh" "$build"

echo
"$(dirname "$0")/palette-bench.sh" "$build"

echo
"$(dirname "$0")/quality-bench.sh" "$build"

echo
"$(dirname "$0")/resize-bench.sh" "$build"

echo
"$(dirname "$0")/web-bench.sh" "$build" "${WEB_BUILD_DIR:-build-web}"

if [ -x "$build/bench/window/kestrin_window_bench" ]; then
    echo
    "$(dirname "$0")/window-bench.sh" "$build"
fi

if [ -x "$build/bench/window/kestrin_long_list_bench" ]; then
    echo
    "$(dirname "$0")/long-list-bench.sh" "$build"
fi
