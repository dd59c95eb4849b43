#!/usr/bin/env bash
# kestrin-convert under make: a rule `out.h: in.bmp` whose input has turned
# bad must fail on every make, not only the first, and must leave the
# header of the last good run as it was.
#
# Usage: makefile-scenario.sh KESTRIN_CONVERT
set -euo pipefail

convert=$1
command -v make >/dev/null || { echo "make is not installed: skipped"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

printf 'out.h: in.bmp\n\t"%s" -q -o $@ in.bmp\n' "$convert" >Makefile

# A 1x1 bitmap: 14 + 40 header bytes, one pixel and its row padding.
printf 'BM\x3a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0' >in.bmp
printf '\0%.0s' {1..24} >>in.bmp
printf '\x10\x20\x30\0' >>in.bmp

make -s >/dev/null || fail "the first make with a good bitmap"
cp out.h good.h

# The bitmap turns bad, and is newer than the header by the file system's clock.
until [[ in.bmp -nt out.h ]]; do
    printf 'not a bitmap' >in.bmp
    sleep 0.01
done

for attempt in 1 2; do
    if make -s >make.log 2>&1; then
        cat make.log
        fail "make $attempt succeeded over a bad bitmap"
    fi
    grep -q 'kestrin-convert: in.bmp: not a picture (BMP, PNG, JPEG or GIF)' make.log ||
        { cat make.log; fail "make $attempt did not name the bad input"; }
    cmp -s out.h good.h || fail "make $attempt changed the header"
done

# Without a good run before, the bad bitmap leaves no header behind.
rm out.h
for attempt in 1 2; do
    make -s >make.log 2>&1 && fail "make $attempt succeeded over a bad bitmap"
    [[ ! -e out.h ]] || fail "make $attempt left a header"
done
[[ -z $(find . -name '.out.h*') ]] || fail "a temporary file was left"
echo "make fails on every run while the bitmap is bad"
