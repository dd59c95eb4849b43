#!/usr/bin/env bash
# The engine's benchmarks: the four modes beside their floors, kestrin-convert
# beside `xxd -i` on the same bitmap, and the peak memory of kestrin-convert.
set -euo pipefail
build=${1:-build}
bench=$build/bench/kestrin_engine_bench
convert=$build/cli/kestrin-convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json --benchmark_out="$work/engine.json" --benchmark_out_format=json >/dev/null
python3 - "$work/engine.json" <<'PY'
import json, sys
rows = {b["run_name"]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b.get("aggregate_name") == "median"}
print(f"{'mode':<14}{'engine ms':>11}{'floor ms':>10}{'ratio':>8}   (target <= 1.20)")
for mode in ("header_color", "header_mono", "binary_color", "binary_mono"):
    engine, floor = rows[f"engine/{mode}"], rows[f"floor/{mode}"]
    print(f"{mode:<14}{engine:>11.2f}{floor:>10.2f}{engine / floor:>8.2f}")
PY

"$bench" --write-bitmap="$work/large.bmp"
best() {  # the best of 10 runs of a command, in milliseconds
    local best=999999 start end took
    for _ in $(seq 10); do
        start=$(date +%s%N); "$@" >/dev/null; end=$(date +%s%N)
        took=$(( (end - start) / 1000 ))
        (( took < best )) && best=$took
    done
    printf '%d.%03d' $((best / 1000)) $((best % 1000))
}
echo
echo "kestrin-convert (header, colour): $(best "$convert" -q "$work/large.bmp") ms"
echo "xxd -i of the same bitmap:        $(best sh -c "xxd -i '$work/large.bmp' > '$work/xxd.h'") ms"
peak=$( { /usr/bin/time -f '%M' "$convert" -q "$work/large.bmp" >/dev/null; } 2>&1 | tail -1)
echo "peak memory of kestrin-convert:   ${peak} kB (target < 10240 kB)"

if [ -x "$build/bench/window/kestrin_window_bench" ]; then
    echo
    "$(dirname "$0")/window-bench.sh" "$build"
fi

if [ -x "$build/bench/window/kestrin_long_list_bench" ]; then
    echo
    "$(dirname "$0")/long-list-bench.sh" "$build"
fi
