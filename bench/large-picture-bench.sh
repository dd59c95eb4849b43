#!/usr/bin/env bash
# Pictures far larger than a display: a 12000 x 9000 baseline JPEG and PNG and
# a 12-megapixel JPEG, each to 320 x 240 rgb565, beside the decoder alone (a
# plain program that only decodes the same file whole with TurboJPEG or
# libspng), and kestrin-convert's peak memory on the large ones; a 1000 x
# 1000 picture's preview at scale 8 beside libspng writing the same PNG
# alone; index8 with Floyd-Steinberg on a 4000 x 3000 picture beside
# ImageMagick's `-colors 256 -dither FloydSteinberg`. Each target missed
# prints a line that starts with "MISSED".
set -euo pipefail
build=${1:-build}
convert=$build/cli/kestrin-convert
plain_decode=$build/bench/plain_decode
plain_png_scale=$build/bench/plain_png_scale
if [ ! -x "$plain_decode" ] || [ ! -x "$plain_png_scale" ]; then
    echo "large-picture benchmark skipped: the plain programs were not built (libspng, TurboJPEG)"
    exit 0
fi
# shellcheck source-path=SCRIPTDIR source=bench-common.sh
source "$(dirname "$0")/bench-common.sh"

photo 7 --size 12000x9000 --rgb "$work/large.png" --jpeg "$work/large.jpg"
photo 8 --size 4000x3000 --rgb "$work/photo12.png" --jpeg "$work/photo12.jpg"
photo 9 --size 1000x1000 --rgb "$work/square.png"

report() {  # name, our microseconds, floor microseconds, target
    python3 - "$@" <<'PY'
import sys
name, ours, floor, target = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
print(f"{name:<52}{ours / 1000:>9.1f} ms{floor / 1000:>9.1f} ms{ours / floor:>7.2f}x  (target <= {target:.2f}x)")
if ours / floor > target:
    print(f"MISSED: {name} at {ours / floor:.2f}x (target <= {target:.2f}x)")
PY
}

echo "large pictures to a 320 x 240 display, beside the decoder alone (ours, floor, ratio):"
fit=(-q -b -f rgb565 --resize 320x240 -o "$work/out.dat")
for case in "large.jpg 12000 x 9000 baseline JPEG 1.30" "large.png 12000 x 9000 PNG 1.30" \
            "photo12.jpg 4000 x 3000 JPEG (12 megapixels) 1.20"; do
    file=${case%% *}
    target=${case##* }
    name=${case#* }
    name=${name% *}
    ours=$(best 3 "$convert" "${fit[@]}" "$work/$file")
    floor=$(best 3 "$plain_decode" "$work/$file")
    report "$name to 320 x 240 rgb565" "$ours" "$floor" "$target"
done
echo "peak memory (max RSS) of kestrin-convert, target < 65536 kB:"
for file in large.jpg large.png; do
    peak=$( { /usr/bin/time -f '%M' "$convert" "${fit[@]}" "$work/$file" >/dev/null; } 2>&1 | tail -1)
    floor=$( { /usr/bin/time -f '%M' "$plain_decode" "$work/$file" >/dev/null; } 2>&1 | tail -1)
    echo "  $file: ${peak} kB (the decoder alone, whole: ${floor} kB)"
    (( peak < 65536 )) || echo "MISSED: $file to 320 x 240 took ${peak} kB (target < 65536 kB)"
done

echo
ours=$(best 3 "$convert" -q -b -o "$work/square.dat" --preview "$work/preview.png" \
    --preview-scale 8 "$work/square.png")
floor=$(best 3 "$plain_png_scale" "$work/square.png" 8 "$work/plain-preview.png")
if ! cmp -s "$work/preview.png" "$work/plain-preview.png"; then
    echo "(the two previews differ in their bytes: libspng's settings are not the same)"
fi
report "1000 x 1000 picture, preview at scale 8 (8000 x 8000)" "$ours" "$floor" 1.50

echo
if command -v convert >/dev/null; then
    ours=$(best 3 "$convert" -q -b -f index8 --palette rgb888 --dither floyd-steinberg \
        -o "$work/index8.dat" "$work/photo12.png")
    floor=$(best 3 convert "$work/photo12.png" -colors 256 -dither FloydSteinberg \
        "$work/magick.png")
    report "4000 x 3000 index8, Floyd-Steinberg, beside ImageMagick" "$ours" "$floor" 1.00
else
    echo "palette speed skipped: ImageMagick's convert is not installed"
fi
