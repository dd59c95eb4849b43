# shellcheck shell=bash
# Sourced by the benchmarks, once they know they will run: a scratch folder in
# `work` (removed on exit), `python` for the Python with Pillow, `bench_dir`,
# and the timing of whole commands.

bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The files go to memory where there is a tmpfs: the disk's write-back, which
# every program here would pay alike, only adds noise to the ratios.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Debian's Pillow belongs to the system's python3.
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3

# The photo-like picture of bench/photo.py: photo SEED [--rgba|--rgb|--jpeg OUT]...
photo() {
    "$python" "$bench_dir/photo.py" "$@"
}

# The medians of a Google Benchmark program's five repetitions, as a JSON
# object of run names and their real_time or cpu_time.
benchmark_medians() {  # program, real_time or cpu_time, output file
    "$1" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_format=json --benchmark_out="$work/aggregates.json" \
        --benchmark_out_format=json >/dev/null
    "$python" - "$work/aggregates.json" "$2" >"$3" <<'PY'
import json, sys
print(json.dumps({b["run_name"]: b[sys.argv[2]] for b in json.load(open(sys.argv[1]))["benchmarks"]
                  if b.get("aggregate_name") == "median"}))
PY
}

best() {  # the best of N runs of a command, in microseconds
    local runs=$1 best=999999999 start end took
    shift
    for _ in $(seq "$runs"); do
        start=$(date +%s%N); "$@" >/dev/null; end=$(date +%s%N)
        took=$(( (end - start) / 1000 ))
        (( took < best )) && best=$took
    done
    echo "$best"
}

ms() { printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)); }  # microseconds as milliseconds
