"""The benchmarks' photo-like picture, 700 x 590: smooth gradients with a
little noise, and an alpha that fades, so that neither the decoder nor the
laying over is trivial. The same seed gives the same pixels.

Usage: photo.py SEED [--size WxH] [--rgba OUT.png] [--rgb OUT.png] [--jpeg OUT.jpg]
(--rgb and --jpeg drop the alpha; the JPEG is written at quality 90, baseline;
--size scales the picture bicubically, up to a large photo's size.)
"""
import argparse
import random

from PIL import Image


def photo(seed):
    random.seed(seed)
    w, h = 700, 590
    pixels = bytearray()
    for y in range(h):
        for x in range(w):
            n = random.randrange(16)
            pixels += bytes(((x * 255 // w + n) & 255, (y * 255 // h + n) & 255,
                             ((x + y) * 255 // (w + h)) ^ n, (x * 2 + y) & 255))
    return Image.frombytes("RGBA", (w, h), bytes(pixels))


parser = argparse.ArgumentParser()
parser.add_argument("seed", type=int)
parser.add_argument("--size")
parser.add_argument("--rgba")
parser.add_argument("--rgb")
parser.add_argument("--jpeg")
args = parser.parse_args()
rgba = photo(args.seed)
if args.size:
    Image.MAX_IMAGE_PIXELS = None
    rgba = rgba.resize(tuple(int(side) for side in args.size.split("x")), Image.BICUBIC)
if args.rgba:
    rgba.save(args.rgba)
if args.rgb:
    rgba.convert("RGB").save(args.rgb)
if args.jpeg:
    rgba.convert("RGB").save(args.jpeg, quality=90)
