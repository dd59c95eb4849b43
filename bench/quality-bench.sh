#!/usr/bin/env bash
# Picture quality beside the peers users compare with, on the same pictures
# in the same run (the scenes of bench/photo.py at display sizes, and the
# samples), each shown as the display shows it (--preview):
# - palettes of 2, 4, 16 and 256 colours without dither beside pngquant's
#   (--nofs): mean PSNR over R, G, B and mean CIEDE2000 (targets: PSNR no
#   lower, CIEDE2000 no higher);
# - Floyd-Steinberg against 16 colours beside pngquant's dithering: pixels
#   more than 96 levels off in some channel, per million (target: no more);
# - dithers, PSNR after a Gaussian blur of sigma 1.5 (what the eye sees of a
#   dither), beside ImageMagick: Floyd-Steinberg against the same palette or
#   levels (-remap), Bayer against the same levels (-ordered-dither) (target:
#   no lower).
# Each target missed prints a line that starts with "MISSED".
set -euo pipefail
build=${1:-build}
ours=$build/cli/kestrin-convert
for tool in pngquant convert; do
    if ! command -v "$tool" >/dev/null; then
        echo "quality benchmark skipped: $tool is not installed"
        exit 0
    fi
done
# shellcheck source-path=SCRIPTDIR source=bench-common.sh
source "$(dirname "$0")/bench-common.sh"

names=()
for scene in sky:480x320 field:480x320 colours:480x320 skin:320x240 logo:320x240; do
    photo 5 --scene "${scene%%:*}" --size "${scene##*:}" --rgb "$work/${scene%%:*}.png"
    names+=("${scene%%:*}")
done
for sample in gradient kestrin-logo; do
    convert "$bench_dir/../samples/$sample.bmp" "$work/$sample.png"
    names+=("$sample")
done
printf '%s\n' "${names[@]}" >"$work/names"

# The levels of the grey formats, for ImageMagick's -remap.
"$python" - "$work" <<'PY'
import os, sys
from PIL import Image
for bits in (1, 2, 4):
    n = 1 << bits
    Image.frombytes("L", (n, 1), bytes(255 * q // (n - 1) for q in range(n))).convert("RGB").save(
        os.path.join(sys.argv[1], f"levels{bits}.png"))
PY

shown() {  # output-name, kestrin-convert options..., input
    local out=$1
    shift
    "$ours" -q -b -o "$work/out.dat" --preview "$work/$out" "$@"
}

for name in "${names[@]}"; do
    in=$work/$name.png
    for colours in 2 4 16 256; do
        bits=$(case $colours in 2) echo 1 ;; 4) echo 2 ;; 16) echo 4 ;; *) echo 8 ;; esac)
        shown "$name-$colours-none.png" -f "index$bits" --palette rgb888 "$in"
        shown "$name-$colours-fs.png" -f "index$bits" --palette rgb888 --dither floyd-steinberg "$in"
        pngquant --force --nofs --output "$work/$name-$colours-none.pq.png" "$colours" "$in"
        pngquant --force --output "$work/$name-$colours-fs.pq.png" "$colours" "$in"
        convert "$in" -dither FloydSteinberg -remap "$work/$name-$colours-none.png" \
            "$work/$name-$colours-fs.im.png"
    done
    # The grey formats dither the picture's grey values, which ImageMagick
    # gets as a picture of them (a grey pixel's own grey value can be one
    # lower: the grey value is truncated).
    shown "$name-grey8.png" -f grey8 "$in"
    grey=$work/$name-grey8.png
    for format in mono1:1 grey2:2 grey4:4; do
        f=${format%%:*}
        bits=${format##*:}
        levels=$((1 << bits))
        shown "$name-$f-fs.png" -f "$f" --dither floyd-steinberg "$in"
        convert "$grey" -dither FloydSteinberg -remap "$work/levels$bits.png" "$work/$name-$f-fs.im.png"
        for tile in 4 8; do
            shown "$name-$f-bayer$tile.png" -f "$f" --dither "bayer$tile" "$in"
            convert "$grey" -ordered-dither "o${tile}x$tile,$levels" "$work/$name-$f-bayer$tile.im.png"
        done
    done
    for tile in 4 8; do
        shown "$name-rgb565-bayer$tile.png" -f rgb565 --dither "bayer$tile" "$in"
        convert "$in" -ordered-dither "o${tile}x$tile,32,64,32" "$work/$name-rgb565-bayer$tile.im.png"
    done
done

"$python" - "$work" <<'PY'
import os, sys
import numpy as np
from PIL import Image

work = sys.argv[1]
names = open(os.path.join(work, "names")).read().split()


def load(name):
    return np.asarray(Image.open(os.path.join(work, name)).convert("RGB"), dtype=np.float64)


def psnr(a, b):
    mse = np.mean((a - b) ** 2)
    return 99.0 if mse == 0 else 10 * np.log10(255.0 ** 2 / mse)


def blurred(a, sigma=1.5):
    radius = 4
    x = np.arange(-radius, radius + 1)
    kernel = np.exp(-x * x / (2 * sigma * sigma))
    kernel /= kernel.sum()
    padded = np.pad(a, ((radius, radius), (radius, radius), (0, 0)), mode="reflect")
    rows = sum(kernel[i] * padded[i:i + a.shape[0], :, :] for i in range(2 * radius + 1))
    return sum(kernel[i] * rows[:, i:i + a.shape[1], :] for i in range(2 * radius + 1))


def lab(a):
    c = a / 255.0
    lin = np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)
    m = np.array([[0.4124564, 0.3575761, 0.1804375], [0.2126729, 0.7151522, 0.0721750],
                  [0.0193339, 0.1191920, 0.9503041]])
    xyz = lin @ m.T / np.array([0.95047, 1.0, 1.08883])
    f = np.where(xyz > (6 / 29) ** 3, np.cbrt(xyz), xyz / (3 * (6 / 29) ** 2) + 4 / 29)
    return np.stack([116 * f[..., 1] - 16, 500 * (f[..., 0] - f[..., 1]),
                     200 * (f[..., 1] - f[..., 2])], axis=-1)


def ciede2000(a, b):
    """The mean CIEDE2000 of two pictures (Sharma, Wu and Dalal's formulas)."""
    l1, a1, b1 = np.moveaxis(lab(a), -1, 0)
    l2, a2, b2 = np.moveaxis(lab(b), -1, 0)
    c1, c2 = np.hypot(a1, b1), np.hypot(a2, b2)
    cm = (c1 + c2) / 2
    g = 0.5 * (1 - np.sqrt(cm ** 7 / (cm ** 7 + 25.0 ** 7)))
    a1p, a2p = (1 + g) * a1, (1 + g) * a2
    c1p, c2p = np.hypot(a1p, b1), np.hypot(a2p, b2)
    h1p = np.degrees(np.arctan2(b1, a1p)) % 360
    h2p = np.degrees(np.arctan2(b2, a2p)) % 360
    dl, dc = l2 - l1, c2p - c1p
    dh = h2p - h1p
    dh = np.where(dh > 180, dh - 360, np.where(dh < -180, dh + 360, dh))
    dh = np.where(c1p * c2p == 0, 0, dh)
    dhp = 2 * np.sqrt(c1p * c2p) * np.sin(np.radians(dh / 2))
    lm, cmp = (l1 + l2) / 2, (c1p + c2p) / 2
    hsum = h1p + h2p
    hm = np.where(np.abs(h1p - h2p) > 180, np.where(hsum < 360, hsum + 360, hsum - 360), hsum) / 2
    hm = np.where(c1p * c2p == 0, hsum, hm)
    t = (1 - 0.17 * np.cos(np.radians(hm - 30)) + 0.24 * np.cos(np.radians(2 * hm))
         + 0.32 * np.cos(np.radians(3 * hm + 6)) - 0.20 * np.cos(np.radians(4 * hm - 63)))
    sl = 1 + 0.015 * (lm - 50) ** 2 / np.sqrt(20 + (lm - 50) ** 2)
    sc = 1 + 0.045 * cmp
    sh = 1 + 0.015 * cmp * t
    rt = (-2 * np.sqrt(cmp ** 7 / (cmp ** 7 + 25.0 ** 7))
          * np.sin(np.radians(60 * np.exp(-(((hm - 275) / 25) ** 2)))))
    return float(np.mean(np.sqrt((dl / sl) ** 2 + (dc / sc) ** 2 + (dhp / sh) ** 2
                                 + rt * (dc / sc) * (dhp / sh))))


def sparkles(a, b):
    return float(np.mean(np.max(np.abs(a - b), axis=-1) > 96) * 1e6)


missed = []
print("Palettes without dither beside pngquant --nofs (PSNR dB, higher is better; "
      "CIEDE2000, lower is better):")
print(f"{'picture':<14}{'colours':>8}{'PSNR':>8}{'pngquant':>10}{'dE00':>8}{'pngquant':>10}")
for colours in (2, 4, 16, 256):
    rows = []
    for name in names:
        original = load(name + ".png")
        mine, theirs = load(f"{name}-{colours}-none.png"), load(f"{name}-{colours}-none.pq.png")
        rows.append((psnr(original, mine), psnr(original, theirs),
                     ciede2000(original, mine), ciede2000(original, theirs)))
        print(f"{name:<14}{colours:>8}" + "".join(f"{v:>{w}.2f}" for v, w in zip(rows[-1], (8, 10, 8, 10))))
    mean = [sum(r[i] for r in rows) / len(rows) for i in range(4)]
    print(f"{'mean':<14}{colours:>8}" + "".join(f"{v:>{w}.2f}" for v, w in zip(mean, (8, 10, 8, 10)))
          + "   (target: PSNR >= pngquant's, dE00 <= pngquant's)")
    if round(mean[0], 2) < round(mean[1], 2):
        missed.append(f"MISSED: {colours} colours: mean PSNR {mean[0]:.2f} dB below pngquant's "
                      f"{mean[1]:.2f} dB")
    if round(mean[2], 2) > round(mean[3], 2):
        missed.append(f"MISSED: {colours} colours: mean CIEDE2000 {mean[2]:.2f} above pngquant's "
                      f"{mean[3]:.2f}")

print()
print("Floyd-Steinberg against 16 colours beside pngquant's dithering: pixels more than 96 levels "
      "off, per million; blurred PSNR dB")
print(f"{'picture':<14}{'sparkles':>10}{'pngquant':>10}{'blurred':>9}{'pngquant':>10}")
total = [0.0, 0.0]
for name in names:
    original = load(name + ".png")
    mine, theirs = load(f"{name}-16-fs.png"), load(f"{name}-16-fs.pq.png")
    s = (sparkles(original, mine), sparkles(original, theirs))
    total = [total[0] + s[0], total[1] + s[1]]
    print(f"{name:<14}{s[0]:>10.0f}{s[1]:>10.0f}{psnr(blurred(original), blurred(mine)):>9.2f}"
          f"{psnr(blurred(original), blurred(theirs)):>10.2f}")
mean = [t / len(names) for t in total]
print(f"{'mean':<14}{mean[0]:>10.0f}{mean[1]:>10.0f}   (target: sparkles <= pngquant's)")
if mean[0] > mean[1]:
    missed.append(f"MISSED: Floyd-Steinberg at 16 colours: {mean[0]:.0f} sparkles per million, "
                  f"pngquant {mean[1]:.0f}")

print()
print("Dithers beside ImageMagick on the same levels or palette, PSNR dB after a Gaussian blur "
      "of sigma 1.5 (higher is better):")
print(f"{'dither':<26}{'ours':>8}{'IM':>8}   (mean over the pictures; target: ours >= IM)")
kinds = [(f"{f} floyd-steinberg", f"{f}-fs", "grey8") for f in ("mono1", "grey2", "grey4")]
kinds += [(f"{f} bayer{t}", f"{f}-bayer{t}", "grey8" if f != "rgb565" else "")
          for f in ("mono1", "grey2", "grey4", "rgb565") for t in (4, 8)]
kinds += [(f"{c} colours floyd-steinberg", f"{c}-fs", "") for c in (2, 4, 16, 256)]
for label, stem, source in kinds:
    ours_all, theirs_all = [], []
    for name in names:
        original = blurred(load(f"{name}-{source}.png" if source else name + ".png"))
        ours_all.append(psnr(original, blurred(load(f"{name}-{stem}.png"))))
        theirs_all.append(psnr(original, blurred(load(f"{name}-{stem}.im.png"))))
    mine, theirs = sum(ours_all) / len(names), sum(theirs_all) / len(names)
    print(f"{label:<26}{mine:>8.2f}{theirs:>8.2f}")
    if round(mine, 2) < round(theirs, 2):
        missed.append(f"MISSED: {label}: blurred PSNR {mine:.2f} dB below ImageMagick's "
                      f"{theirs:.2f} dB")
for line in missed:
    print(line)
PY
