#!/usr/bin/env bash
# A Convert of a 700 x 590 bitmap (Header, Color) in the window, from the click
# to "Files closed", beside kestrin-convert on the same file (its whole
# process, started in turn with each window run); and the longest wait of an
# event posted to the window during a run.
# Targets: the window at most 1.25 times kestrin-convert, waits at most 16 ms.
# Usage: bench/window-bench.sh [BUILD_DIR] [REPETITIONS]
set -euo pipefail

build=${1:-build}
repetitions=${2:-9}
root="$(cd "$(dirname "$0")/.." && pwd)"
window_bench="$build/bench/window/kestrin_window_bench"
convert="$build/cli/kestrin-convert"
for program in "$window_bench" "$convert"; do
    [ -x "$program" ] || { echo "missing $program: build first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$root/scripts/make-samples.py" --large "$work/large.bmp" 700 590

# The window paints for real: on the display, else under a virtual X server.
arguments=("$work/large.bmp" "$convert" "$repetitions")
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    line=$("$window_bench" "${arguments[@]}")
    platform="display"
elif command -v xvfb-run >/dev/null; then
    line=$(xvfb-run -a "$window_bench" "${arguments[@]}" 2>/dev/null)
    platform="Xvfb"
else
    line=$(QT_QPA_PLATFORM=offscreen "$window_bench" "${arguments[@]}")
    platform="offscreen"
fi

python3 - "$line" "$platform" <<'PY'
import sys
v = {k: float(x) for k, x in (pair.split("=") for pair in sys.argv[1].split())}
ratio = v["window_median_ms"] / v["convert_median_ms"]
wait = v["longest_wait_ms"]
print(f"700 x 590, Header, Color; {int(v['runs'])} runs each, medians ({sys.argv[2]})")
print(f"window, click to 'Files closed':   {v['window_median_ms']:8.2f} ms (best {v['window_best_ms']:.2f})")
print(f"kestrin-convert, whole process:    {v['convert_median_ms']:8.2f} ms (best {v['convert_best_ms']:.2f})")
print(f"ratio window / kestrin-convert:    {ratio:8.2f}    target <= 1.25: "
      + ("met" if ratio <= 1.25 else "MISSED"))
print(f"longest wait of a posted event:    {wait:8.2f} ms target <= 16:   "
      + ("met" if wait <= 16 else "MISSED"))
PY
