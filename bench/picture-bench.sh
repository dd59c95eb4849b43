#!/usr/bin/env bash
# kestrin-convert on pictures beside plain programs doing the same work in
# the same run: a 700 x 590 RGBA PNG and a JPEG of that size to binary
# rgb565 beside a program that only decodes with the same library and writes
# the same bytes through 64 KiB; and 20,000 small PNGs beside 20,000 small
# 24-bit bitmaps. Each target missed prints a line that starts with "MISSED".
set -euo pipefail
build=${1:-build}
convert=$build/cli/kestrin-convert
plain_png=$build/bench/plain_png_rgb565
plain_jpeg=$build/bench/plain_jpeg_rgb565
if [ ! -x "$plain_png" ] || [ ! -x "$plain_jpeg" ]; then
    echo "picture benchmark skipped: the plain programs were not built (libspng, TurboJPEG)"
    exit 0
fi
# shellcheck source-path=SCRIPTDIR source=bench-common.sh
source "$(dirname "$0")/bench-common.sh"

photo 7 --rgba "$work/photo.png" --jpeg "$work/photo.jpg"
"$python" - "$work" <<'PY'
import os, sys
from PIL import Image
work = sys.argv[1]
small_png, small_bmp = [], []
os.makedirs(os.path.join(work, "png"))
os.makedirs(os.path.join(work, "bmp"))
ramp = bytes(k & 255 for k in range(32 * 32 * 3 + 256))
for i in range(20000):
    tile = Image.frombytes("RGB", (32, 32), ramp[i % 256:i % 256 + 32 * 32 * 3])
    p = os.path.join(work, "png", f"{i}.png")
    b = os.path.join(work, "bmp", f"{i}.bmp")
    tile.save(p)
    tile.save(b)
    small_png.append(p)
    small_bmp.append(b)
open(os.path.join(work, "png.list"), "w").write("\n".join(small_png) + "\n")
open(os.path.join(work, "bmp.list"), "w").write("\n".join(small_bmp) + "\n")
PY

report() {  # name, our microseconds, floor microseconds, target
    python3 - "$@" <<'PY'
import sys
name, ours, floor, target = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
print(f"{name:<44}{ours / 1000:>9.2f} ms{floor / 1000:>9.2f} ms{ours / floor:>7.2f}x  (target <= {target:.2f}x)")
if ours / floor > target:
    print(f"MISSED: {name} at {ours / floor:.2f}x (target <= {target:.2f}x)")
PY
}

echo "pictures, kestrin-convert beside a plain program doing the same work:"
for kind in png jpeg; do
    ext=$([ "$kind" = png ] && echo png || echo jpg)
    plain=$([ "$kind" = png ] && echo "$plain_png" || echo "$plain_jpeg")
    "$convert" -q -b -f rgb565 -o "$work/ours.dat" "$work/photo.$ext"
    "$plain" "$work/photo.$ext" "$work/plain.dat"
    if ! cmp -s "$work/ours.dat" "$work/plain.dat"; then
        echo "MISSED: $kind: kestrin-convert and the plain program wrote different bytes"
        continue
    fi
    ours=$(best 15 "$convert" -q -b -f rgb565 -o "$work/ours.dat" "$work/photo.$ext")
    floor=$(best 15 "$plain" "$work/photo.$ext" "$work/plain.dat")
    report "700 x 590 $kind to rgb565, beside $(basename "$plain")" "$ours" "$floor" 1.25
done
pngs=$(best 3 "$convert" -q -b -o "$work/png.dat" --files-from "$work/png.list")
bmps=$(best 3 "$convert" -q -b -o "$work/bmp.dat" --files-from "$work/bmp.list")
if ! cmp -s "$work/png.dat" "$work/bmp.dat"; then
    echo "MISSED: 20,000 PNGs and the same 20,000 bitmaps gave different bytes"
fi
report "20,000 32 x 32 PNGs, beside as many bitmaps" "$pngs" "$bmps" 2.00
