#!/usr/bin/env bash
# Resizing beside ImageMagick on the same pictures in the same run:
# - time of a 12-megapixel photo (an uncompressed BMP, so that decoding
#   weighs little) to 320 x 240 in linear light, box and Lanczos, beside
#   `convert -colorspace RGB -filter Box|Lanczos -resize 320x240 -colorspace
#   sRGB`, both on one thread (target: ours <= 0.5x);
# - enlarging 100 x 75 to 320 x 240, PSNR against the 320 x 240 picture it
#   was made from (ours by triangle, the default, and lanczos3 in linear light
#   and on the stored values; Pillow's Lanczos and ImageMagick's default, both
#   on the stored values; for information);
# - the light that small bright details keep when shrunk by 15 (stars on
#   black), in linear light and on the stored values (for information).
# Each target missed prints a line that starts with "MISSED".
set -euo pipefail
build=${1:-build}
ours=$build/cli/kestrin-convert
if ! command -v convert >/dev/null; then
    echo "resize benchmark skipped: ImageMagick is not installed"
    exit 0
fi
# shellcheck source-path=SCRIPTDIR source=bench-common.sh
source "$(dirname "$0")/bench-common.sh"
export MAGICK_THREAD_LIMIT=1

photo 8 --size 4000x3000 --rgb "$work/photo12.png"
convert "$work/photo12.png" -type TrueColor "BMP3:$work/photo12.bmp"
echo "12-megapixel photo to 320 x 240 in linear light, beside ImageMagick (one thread each):"
printf '%-24s%10s%10s%8s\n' "filter" "ours ms" "IM ms" "ratio"
for pair in box:Box lanczos3:Lanczos; do
    mine=$(best 3 "$ours" -q -b -o "$work/out.dat" --resize 320x240 --filter "${pair%%:*}" \
        "$work/photo12.bmp")
    theirs=$(best 3 convert "$work/photo12.bmp" -colorspace RGB -filter "${pair##*:}" \
        -resize 320x240 -colorspace sRGB "BMP3:$work/im.bmp")
    "$python" - "${pair%%:*}" "$mine" "$theirs" <<'PY'
import sys
name, mine, theirs = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
ratio = mine / theirs
print(f"{name:<24}{mine / 1000:>10.1f}{theirs / 1000:>10.1f}{ratio:>8.2f}   (target <= 0.50)")
if ratio > 0.5:
    print(f"MISSED: {name} resize of a 12-megapixel photo at {ratio:.2f}x ImageMagick's "
          "(target <= 0.50x)")
PY
done

echo
photo 5 --scene field --size 320x240 --rgb "$work/field.png"
"$python" - "$work" <<'PY'
import os, sys
from PIL import Image
work = sys.argv[1]
original = Image.open(os.path.join(work, "field.png")).convert("RGB")
original.resize((100, 75), Image.LANCZOS).save(os.path.join(work, "small.png"))
original.resize((100, 75), Image.LANCZOS).resize((320, 240), Image.LANCZOS).save(
    os.path.join(work, "pillow.png"))
# Stars: single bright pixels on black, 1500 x 1500 shrunk by 15.
stars = Image.new("RGB", (1500, 1500))
for i in range(400):
    stars.putpixel(((i * 7919) % 1500, (i * 104729) % 1500), (255, 255, 255))
stars.save(os.path.join(work, "stars.png"))
PY
"$ours" -q --preview "$work/triangle.png" -b -o "$work/out.dat" --resize 320x240 "$work/small.png"
"$ours" -q --preview "$work/lanczos3.png" -b -o "$work/out.dat" --resize 320x240 \
    --filter lanczos3 "$work/small.png"
"$ours" -q --preview "$work/stored.png" -b -o "$work/out.dat" --resize 320x240 \
    --filter lanczos3 --gamma-resize "$work/small.png"
convert "$work/small.png" -resize 320x240 "$work/im.png"
"$ours" -q --preview "$work/stars-linear.png" -b -o "$work/out.dat" --resize 100x100 \
    "$work/stars.png"
"$ours" -q --preview "$work/stars-stored.png" -b -o "$work/out.dat" --resize 100x100 \
    --gamma-resize "$work/stars.png"
"$python" - "$work" <<'PY'
import os, sys
import numpy as np
from PIL import Image
work = sys.argv[1]


def load(name):
    return np.asarray(Image.open(os.path.join(work, name)).convert("RGB"), dtype=np.float64)


def psnr(a, b):
    return 10 * np.log10(255.0 ** 2 / np.mean((a - b) ** 2))


def light(a):
    c = a / 255.0
    return float(np.sum(np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)))


original = load("field.png")
print("100 x 75 enlarged to 320 x 240, PSNR dB against the picture it was made from:")
for label, name in (("ours, triangle (default)", "triangle.png"), ("ours, lanczos3", "lanczos3.png"),
                    ("ours, lanczos3 stored values", "stored.png"), ("Pillow, Lanczos", "pillow.png"),
                    ("ImageMagick, default", "im.png")):
    print(f"  {label:<28}{psnr(original, load(name)):>7.2f}")
stars = light(load("stars.png"))
print("stars on black shrunk by 15, the light kept (for information):")
for label, name in (("linear light", "stars-linear.png"), ("stored values", "stars-stored.png")):
    print(f"  {label:<28}{100 * light(load(name)) * 225 / stars:>6.1f} %")
PY
