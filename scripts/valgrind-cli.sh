#!/usr/bin/env bash
# Runs kestrin-convert under valgrind over bitmaps of every kind the reader
# tells apart, in the four modes: every run must be free of memory errors and
# leaks, and end with the exit status its inputs call for.
# Usage: scripts/valgrind-cli.sh [path/to/kestrin-convert]
set -euo pipefail

convert=${1:-build/cli/kestrin-convert}
if ! command -v valgrind >/dev/null; then
    echo "valgrind-cli: valgrind is not installed" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Little-endian fields as printf escapes.
le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)); }
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) \
                $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }

# bitmap FILE WIDTH HEIGHT BITS: a classic 54-byte header and, for 24 bits,
# every row with its padding.
bitmap() {
    local file=$1 width=$2 height=$3 bits=$4 rows=0
    if [ "$bits" = 24 ]; then
        rows=$(((3 * width + 3) / 4 * 4 * height))
    fi
    {
        printf "BM$(le32 $((54 + rows)))$(le32 0)$(le32 54)$(le32 40)"
        printf "$(le32 "$width")$(le32 "$height")$(le16 1)$(le16 "$bits")"
        head -c 24 /dev/zero
        head -c "$rows" /dev/urandom
    } >"$file"
}

bitmap "$work/good.bmp" 7 5 24
bitmap "$work/square.bmp" 2 2 24
bitmap "$work/sixteen.bmp" 100 100 16
bitmap "$work/large.bmp" 700 600 24
bitmap "$work/cut.bmp" 7 5 24
head -c $((54 + 24)) "$work/cut.bmp" >"$work/cut-row.bmp"        # ends before a row
head -c $((54 + 24 + 4)) "$work/good.bmp" >"$work/cut-pixel.bmp" # ends inside a pixel
{ printf 'BA'; tail -c +3 "$work/square.bmp"; } >"$work/signature.bmp"
: >"$work/empty.bmp"

failures=0
# check EXPECTED-STATUS ARGS...: one run under valgrind.
check() {
    local expected=$1 status=0
    shift
    valgrind --quiet --leak-check=full --show-leak-kinds=definite,indirect,possible \
        --errors-for-leak-kinds=definite,indirect,possible --error-exitcode=99 \
        "$convert" -q "$@" >/dev/null 2>"$work/stderr" || status=$?
    if [ "$status" != "$expected" ]; then
        echo "valgrind-cli: exit $status, expected $expected: kestrin-convert -q $*" >&2
        cat "$work/stderr" >&2
        failures=$((failures + 1))
    fi
}

for mode in "-H -c" "-H -m" "-b -c" "-b -m"; do
    # shellcheck disable=SC2086
    check 0 $mode "$work/good.bmp" "$work/square.bmp"
    # shellcheck disable=SC2086
    check 1 $mode "$work/good.bmp" "$work/cut-row.bmp" "$work/signature.bmp" \
        "$work/sixteen.bmp" "$work/large.bmp" "$work/empty.bmp" "$work/missing.bmp" \
        "$work/square.bmp"
    # shellcheck disable=SC2086
    check 1 $mode -k "$work/good.bmp" "$work/cut-pixel.bmp" "$work/square.bmp"
    # shellcheck disable=SC2086
    check 2 $mode -o "$work/no/such/out" "$work/good.bmp" "$work/square.bmp"
done

if [ "$failures" -ne 0 ]; then
    echo "valgrind-cli: $failures run(s) failed" >&2
    exit 1
fi
echo "valgrind-cli: 16 runs clean"
