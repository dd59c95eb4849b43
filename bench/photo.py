"""The benchmarks' photo-like picture, 700 x 590: smooth gradients with a
little noise, and an alpha that fades, so that neither the decoder nor the
laying over is trivial. The same seed gives the same pixels.

With --scene, one of the scenes that palettes and dithers find hard, opaque,
at --size (480x320 unless given): `sky` (a bright gradient to a sun, where
a careless dither leaves white dots), `field` (green grass with orange
flowers), `logo` (a green ring and orange bars, anti-aliased, on white),
`colours` (every hue from dark to light) and `skin` (soft warm shapes under
side light).

Without --scene, --size scales the photo-like picture bicubically, up to a
large photo's size.

Usage: photo.py SEED [--scene NAME] [--size WxH] [--rgba OUT.png] [--rgb OUT.png]
                [--jpeg OUT.jpg]
(--rgb and --jpeg drop the alpha; the JPEG is written at quality 90, baseline.)
"""
import argparse
import math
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


def clamp(v):
    return max(0, min(255, int(round(v))))


def mix(a, b, t):
    return tuple(p + (q - p) * t for p, q in zip(a, b))


def sky(w, h, rnd):
    sun_x, sun_y, sun_r = 0.7 * w, 0.62 * h, 0.06 * h
    pixels = bytearray()
    for y in range(h):
        t = y / (h - 1)
        base = mix((20, 60, 150), (255, 236, 200), t ** 1.5)
        for x in range(w):
            d = math.hypot(x - sun_x, y - sun_y)
            glow = math.exp(-max(0.0, d - sun_r) / (0.25 * h))
            c = mix(base, (255, 252, 240), glow)
            cloud = 0.5 + 0.5 * math.sin(x * 0.021 + 3 * math.sin(y * 0.05)) * math.sin(y * 0.09)
            c = mix(c, (235, 235, 240), 0.35 * cloud * (1 - t))
            n = rnd.gauss(0, 3)
            pixels += bytes(clamp(v + n) for v in c)
    return pixels


def field(w, h, rnd):
    horizon = int(0.3 * h)
    flowers = [(rnd.uniform(0, w), rnd.uniform(horizon, h), rnd.uniform(1.2, 3.5))
               for _ in range(w * h // 600)]
    grid = {}
    for fx, fy, r in flowers:
        grid.setdefault((int(fx) // 8, int(fy) // 8), []).append((fx, fy, r))
    pixels = bytearray()
    for y in range(h):
        for x in range(w):
            if y < horizon:
                c = mix((110, 160, 230), (200, 220, 240), y / horizon)
            else:
                t = (y - horizon) / (h - horizon)
                blade = math.sin(x * 0.9 + math.sin(y * 0.31) * 4) * 0.5 + 0.5
                c = mix((60, 120, 30), (110, 170, 50), 0.6 * blade + 0.4 * t)
                for gx in (x // 8 - 1, x // 8, x // 8 + 1):
                    for gy in (y // 8 - 1, y // 8, y // 8 + 1):
                        for fx, fy, r in grid.get((gx, gy), ()):
                            d = math.hypot(x - fx, y - fy)
                            if d < r + 0.5:
                                c = mix(c, (250, 140, 20), min(1.0, r + 0.5 - d))
            n = rnd.gauss(0, 4)
            pixels += bytes(clamp(v + n) for v in c)
    return pixels


def shapes(w, h, background):
    """A ring and three bars, each pixel the mean of 4 x 4 samples."""
    green, orange = (30, 160, 60), (245, 130, 20)
    cx, cy, outer, inner = 0.3 * w, 0.5 * h, 0.38 * h, 0.24 * h
    pixels = bytearray()
    for y in range(h):
        for x in range(w):
            total = [0.0, 0.0, 0.0]
            for sy in range(4):
                for sx in range(4):
                    px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
                    d = math.hypot(px - cx, py - cy)
                    if inner <= d <= outer:
                        c = green
                    elif 0.58 * w <= px <= 0.92 * w and any(
                            b * h <= py <= b * h + 0.12 * h for b in (0.2, 0.44, 0.68)):
                        c = orange
                    else:
                        c = background(px, py)
                    for k in range(3):
                        total[k] += c[k]
            pixels += bytes(clamp(v / 16) for v in total)
    return pixels


def colours(w, h, rnd):
    """Every hue across, from dark at the bottom to light at the top, the
    middle saturated."""
    pixels = bytearray()
    for y in range(h):
        light = 1 - y / (h - 1)
        for x in range(w):
            hue = 6 * x / w
            k = int(hue) % 6
            f = hue - int(hue)
            c = [(1, f, 0), (1 - f, 1, 0), (0, 1, f), (0, 1 - f, 1), (f, 0, 1), (1, 0, 1 - f)][k]
            if light > 0.5:
                c = mix(c, (1, 1, 1), 2 * light - 1)
            else:
                c = tuple(v * 2 * light for v in c)
            n = rnd.gauss(0, 2)
            pixels += bytes(clamp(255 * v + n) for v in c)
    return pixels


def skin(w, h, rnd):
    blobs = [(rnd.uniform(0.2, 0.8) * w, rnd.uniform(0.2, 0.8) * h, rnd.uniform(0.15, 0.35) * h,
              (rnd.randrange(180, 240), rnd.randrange(120, 170), rnd.randrange(90, 140)))
             for _ in range(6)]
    pixels = bytearray()
    for y in range(h):
        for x in range(w):
            c = mix((40, 30, 35), (90, 70, 60), x / w)
            for bx, by, r, colour in blobs:
                d = math.hypot(x - bx, y - by) / r
                if d < 1:
                    light = 0.55 + 0.45 * (1 - (x - bx + r) / (2 * r)) * (1 - d * d)
                    c = mix(c, tuple(v * light for v in colour), min(1.0, (1 - d) * 6))
            n = rnd.gauss(0, 2)
            pixels += bytes(clamp(v + n) for v in c)
    return pixels


def scene(name, seed, w, h):
    rnd = random.Random(seed)
    if name == "sky":
        data = sky(w, h, rnd)
    elif name == "field":
        data = field(w, h, rnd)
    elif name == "logo":
        data = shapes(w, h, lambda px, py: (255, 255, 255))
    elif name == "colours":
        data = colours(w, h, rnd)
    elif name == "skin":
        data = skin(w, h, rnd)
    else:
        raise SystemExit(f"photo.py: no scene {name!r}")
    return Image.frombytes("RGB", (w, h), bytes(data)).convert("RGBA")


parser = argparse.ArgumentParser()
parser.add_argument("seed", type=int)
parser.add_argument("--scene")
parser.add_argument("--size")
parser.add_argument("--rgba")
parser.add_argument("--rgb")
parser.add_argument("--jpeg")
args = parser.parse_args()
if args.scene:
    width, height = (int(side) for side in (args.size or "480x320").split("x"))
    rgba = scene(args.scene, args.seed, width, height)
else:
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
