#!/usr/bin/env bash
# Palettes beside ImageMagick's `-colors N`, the tool users compare with.
# Quality: index8 (256 colours) and index4 (16), with and without
# Floyd-Steinberg, each read back through its palette, beside `convert
# -colors N +dither` and `-dither FloydSteinberg` on the same pictures, by
# PSNR over R, G and B; the mean over the pictures must be no lower than
# ImageMagick's. Speed: the 700 x 590 photo to 256 colours with
# Floyd-Steinberg, whole runs of both programs, within 2x. Each target missed
# prints a line that starts with "MISSED".
set -euo pipefail
build=${1:-build}
convert_ours=$build/cli/kestrin-convert
if ! command -v convert >/dev/null; then
    echo "palette benchmark skipped: ImageMagick's convert is not installed"
    exit 0
fi
# shellcheck source-path=SCRIPTDIR source=bench-common.sh
source "$(dirname "$0")/bench-common.sh"

# The benchmarks' pictures: the photo-like picture of the picture benchmark
# (its PNG with alpha laid over black, and its JPEG), the engine benchmark's
# pattern bitmap and the samples; each as an RGB PNG, so that both programs
# start from the same pixels.
"$build/bench/kestrin_engine_bench" --write-bitmap="$work/pattern.bmp" 2>/dev/null || true
photo 7 --rgba "$work/photo-rgba.png" --jpeg "$work/photo.jpg"
"$python" - "$work" "$bench_dir/../samples" <<'PY'
import os, sys
from PIL import Image
work, samples = sys.argv[1], sys.argv[2]
rgba = Image.open(os.path.join(work, "photo-rgba.png"))
Image.alpha_composite(Image.new("RGBA", rgba.size, (0, 0, 0, 255)), rgba).convert("RGB").save(
    os.path.join(work, "photo-png.png"))
Image.open(os.path.join(work, "photo.jpg")).convert("RGB").save(os.path.join(work, "photo-jpg.png"))
names = ["photo-png", "photo-jpg"]
sources = [(os.path.join(work, "pattern.bmp"), "pattern")]
sources += [(os.path.join(samples, f), f[:-4]) for f in ("gradient.bmp", "kestrin-logo.bmp")]
for path, name in sources:
    if os.path.exists(path):
        Image.open(path).convert("RGB").save(os.path.join(work, name + ".png"))
        names.append(name)
open(os.path.join(work, "names"), "w").write("\n".join(names) + "\n")
PY

mapfile -t names <"$work/names"
for name in "${names[@]}"; do
    for colours in 256 16; do
        format=$([ "$colours" = 256 ] && echo index8 || echo index4)
        "$convert_ours" -q -b -f "$format" --palette rgb888 -o "$work/$name-$colours-none.dat" \
            "$work/$name.png"
        "$convert_ours" -q -b -f "$format" --palette rgb888 --dither floyd-steinberg \
            -o "$work/$name-$colours-fs.dat" "$work/$name.png"
        convert "$work/$name.png" +dither -colors "$colours" "$work/$name-$colours-none.im.png"
        convert "$work/$name.png" -dither FloydSteinberg -colors "$colours" \
            "$work/$name-$colours-fs.im.png"
    done
done

"$python" - "$work" <<'PY'
import math, os, sys
from PIL import Image, ImageChops
work = sys.argv[1]
names = open(os.path.join(work, "names")).read().split()

def ours(path, size, colours):
    """An index file read back: the palette's R, G, B entries, then the
    indices packed leftmost highest, each row starting a byte."""
    data = open(path, "rb").read()
    w, h = size
    bits = {256: 8, 16: 4}[colours]
    palette, data = data[:3 * colours], data[3 * colours:]
    row = (w * bits + 7) // 8
    assert len(data) == row * h, (path, len(data), row * h)
    rgb = bytearray()
    for y in range(h):
        for x in range(w):
            byte = data[y * row + x * bits // 8]
            index = byte >> (8 - bits - (x * bits) % 8) & (colours - 1)
            rgb += palette[3 * index:3 * index + 3]
    return Image.frombytes("RGB", size, bytes(rgb))

def psnr(a, b):
    histogram = ImageChops.difference(a, b).histogram()
    squares = sum(count * (v % 256) ** 2 for v, count in enumerate(histogram))
    mse = squares / (a.width * a.height * 3)
    return 99.0 if mse == 0 else 10 * math.log10(255 ** 2 / mse)

print("Palettes beside ImageMagick -colors N, PSNR in dB over R, G, B (higher is better):")
print(f"{'picture':<14}{'colours':>8}{'dither':>8}{'ours':>9}{'IM':>9}")
means = {}
for colours in (256, 16):
    for dither in ("none", "fs"):
        rows = []
        for name in names:
            original = Image.open(os.path.join(work, name + ".png")).convert("RGB")
            mine = ours(os.path.join(work, f"{name}-{colours}-{dither}.dat"), original.size, colours)
            theirs = Image.open(os.path.join(work, f"{name}-{colours}-{dither}.im.png")).convert("RGB")
            rows.append((psnr(original, mine), psnr(original, theirs)))
            print(f"{name:<14}{colours:>8}{dither:>8}{rows[-1][0]:>9.2f}{rows[-1][1]:>9.2f}")
        means[(colours, dither)] = tuple(sum(r[i] for r in rows) / len(rows) for i in (0, 1))
print(f"{'mean':<14}{'colours':>8}{'dither':>8}{'ours':>9}{'IM':>9}   (target: ours >= IM)")
for (colours, dither), (mine, theirs) in means.items():
    print(f"{'':<14}{colours:>8}{dither:>8}{mine:>9.2f}{theirs:>9.2f}")
for (colours, dither), (mine, theirs) in means.items():
    if mine < theirs:
        print(f"MISSED: {colours} colours, dither {dither}: mean PSNR {mine:.2f} dB below "
              f"ImageMagick's {theirs:.2f} dB")
PY

ours_us=$(best 5 "$convert_ours" -q -b -f index8 --dither floyd-steinberg -o "$work/speed.dat" \
    "$work/photo.jpg")
im_us=$(best 3 convert "$work/photo.jpg" -dither FloydSteinberg -colors 256 "$work/speed.png")
echo
"$python" - "$ours_us" "$im_us" <<'PY'
import sys
ours, im = (float(x) for x in sys.argv[1:])
target = 2.0
print(f"700 x 590 JPEG to 256 colours, Floyd-Steinberg: kestrin-convert {ours / 1000:.2f} ms, "
      f"convert -colors 256 {im / 1000:.2f} ms, ratio {ours / im:.2f}x (target <= {target:.2f}x)")
if ours / im > target:
    print(f"MISSED: 256 colours with Floyd-Steinberg at {ours / im:.2f}x ImageMagick "
          f"(target <= {target:.2f}x)")
PY
