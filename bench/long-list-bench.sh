#!/usr/bin/env bash
# The window over a long list: COUNT (default 20,000) 8 x 8 bitmaps in the
# program's folder, all selected with Ctrl+A and converted in one run (Header,
# Color), beside the same window over a single bitmap. Reports the start-up
# (window construction with FormCreate), the first paint, the run from the
# click until every line is in Memo1, kestrin-convert over the same files, the
# waits of events posted during the run and the process's memory at each step.
# Targets, each missed one printed on a line that starts with "MISSED": the
# run within 6x of kestrin-convert; posted events waiting under 50 ms at the
# longest and under 16 ms at the 99th percentile; the peak memory no higher
# than PEAK_LIMIT_KB (default: the peak measured before the log was batched,
# on a 2-core Debian machine under Xvfb); the first paint with COUNT bitmaps
# within 2.5x of the first paint with one.
# Usage: bench/long-list-bench.sh [BUILD_DIR] [COUNT]   (RUNS=N: runs per side, default 5)
set -euo pipefail

build=${1:-build}
count=${2:-20000}
bench="$build/bench/window/kestrin_long_list_bench"
convert="$(cd "$(dirname "$build/cli/kestrin-convert")" && pwd)/kestrin-convert"
peak_limit=${PEAK_LIMIT_KB:-178436}
[ -x "$bench" ] || { echo "missing $bench: build first" >&2; exit 1; }

# The window paints for real: on the display, else under a virtual X server.
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    run() { "$bench" "$@" 2>/dev/null; }
    platform="display"
elif command -v xvfb-run >/dev/null; then
    run() { xvfb-run -a "$bench" "$@" 2>/dev/null; }
    platform="Xvfb"
else
    run() { QT_QPA_PLATFORM=offscreen "$bench" "$@" 2>/dev/null; }
    platform="offscreen"
fi
# Each side is started RUNS times, alternately, and each figure is the median
# of its runs: one start-up of a window on a shared machine says little.
runs=${RUNS:-5}
one=""
many=""
for _ in $(seq "$runs"); do
    one+="$(run 1 8 "$convert")"$'\n'
    many+="$(run "$count" 8 "$convert")"$'\n'
done

python3 - "$one" "$many" "$platform" "$peak_limit" "$runs" <<'PY'
import statistics, sys
def parse(lines):
    runs = [{k: float(x) for k, x in (pair.split("=") for pair in line.split())}
            for line in lines.splitlines() if line.strip()]
    return {k: statistics.median(run[k] for run in runs) for k in runs[0]}
one, many, platform = parse(sys.argv[1]), parse(sys.argv[2]), sys.argv[3]
peak_limit = float(sys.argv[4])
print(f"medians of {sys.argv[5]} runs each")
n = int(many["count"])
print(f"Long list: {n} bitmaps of 8 x 8, all selected, one Convert (Header, Color) ({platform})")
print(f"{'':36}{'1 bitmap':>12}{f'{n} bitmaps':>16}")
def row(label, key, unit, scale=1.0):
    print(f"{label:36}{one[key] * scale:>10.1f} {unit:<3}{many[key] * scale:>12.1f} {unit}")
row("start-up (window with FormCreate)", "startup_ms", "ms")
row("first paint (from construction)", "first_paint_ms", "ms")
row("run, click to every line in Memo1", "run_ms", "ms")
row("kestrin-convert -q, same files", "convert_ms", "ms")
row("longest wait of a posted event", "longest_wait_ms", "ms")
row("99th percentile of those waits", "p99_wait_ms", "ms")
row("memory after start-up (VmRSS)", "rss_started_kb", "MB", 1 / 1024)
row("memory after the run (VmRSS)", "rss_after_kb", "MB", 1 / 1024)
row("peak memory (VmHWM)", "peak_kb", "MB", 1 / 1024)
row("memory after the run, log emptied", "rss_without_log_kb", "MB", 1 / 1024)
print(f"{'log lines in Memo1':36}{int(one['log_lines']):>10}    {int(many['log_lines']):>12}")
missed = []
def target(label, value, limit, unit="", under=False):
    met = value < limit if under else value <= limit
    bound = f"{'<' if under else '<='} {limit}{unit}"
    print(f"{label:<52}{value:>9.2f}{unit}  target {bound}: " + ("met" if met else "MISSED"))
    if not met:
        missed.append(f"MISSED: {label} {value:.2f}{unit} (target {bound})")
target(f"run / kestrin-convert, {n} bitmaps", many["run_ms"] / many["convert_ms"], 6, "x")
target("longest wait of a posted event", many["longest_wait_ms"], 50, " ms", under=True)
target("99th percentile of those waits", many["p99_wait_ms"], 16, " ms", under=True)
target(f"first paint, {n} bitmaps / one", many["first_paint_ms"] / one["first_paint_ms"], 2.5, "x")
target("peak memory (VmHWM) against the earlier peak", many["peak_kb"] / peak_limit, 1, "x")
print(f"waits over 16 ms during the {n}-bitmap run: {int(many['waits_over_16ms'])} "
      f"of {int(many['waits'])}")
run_growth = (many["rss_after_kb"] - many["rss_selected_kb"]) * 1024
print(f"memory added by the run: {run_growth / 2**20:.1f} MB for {int(many['run_lines'])} log lines, "
      f"{run_growth / many['run_lines']:.0f} bytes per line kept in Memo1")
for line in missed:
    print(line)
PY
