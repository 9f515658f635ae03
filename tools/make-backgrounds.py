#!/usr/bin/env python3
"""Writes the level background textures and the reward icons as PNG files.

Backgrounds: soft vertical gradients with a few large, faint light discs, 512 x 2048 pixels, into
assets/backgrounds/textures/. The level's strip stacks the same picture tile on tile, so each one runs
from its first colour to its second and back, and the tiles meet without a seam. Reward icons: a coloured disc with a lighter ring, 128 x 128 pixels,
into assets/progress/icons/. Only the standard library is used (zlib + struct). The output is the
same on every run.

    python3 tools/make-backgrounds.py [ASSETS_DIR]
"""
import math
import os
import struct
import sys
import zlib


def png(path, width, height, rows, alpha):
    """rows: one bytes object per row (RGB or RGBA); every row is written with the Up filter."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    channels = 4 if alpha else 3
    raw = bytearray()
    prev = bytes(width * channels)
    for row in rows:
        raw.append(2)  # Up: smooth pictures compress to almost nothing
        raw.extend((a - b) & 0xFF for a, b in zip(row, prev))
        prev = row
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def smooth(t):
    t = min(max(t, 0.0), 1.0)
    return t * t * (3 - 2 * t)


# name: (edge colour, middle colour, light discs as (x, y, radius, strength) in pixels; kept clear of
# the top and bottom rows so that they are never cut at a seam)
BACKGROUNDS = {
    "Dawn": ((255, 214, 170), (140, 170, 235), [(120, 300, 260, 0.18), (400, 1100, 320, 0.12), (200, 1780, 220, 0.10)]),
    "Lagoon": ((150, 235, 230), (40, 110, 170), [(380, 400, 280, 0.15), (90, 1100, 240, 0.12), (330, 1700, 300, 0.10)]),
    "Meadow": ((230, 245, 190), (90, 170, 120), [(100, 500, 300, 0.14), (420, 1000, 260, 0.12), (250, 1700, 280, 0.10)]),
    "Dusk": ((250, 170, 150), (80, 60, 130), [(300, 250, 250, 0.16), (80, 900, 300, 0.12), (420, 1600, 260, 0.12)]),
    "Night": ((60, 80, 150), (15, 20, 50), [(420, 300, 200, 0.14), (140, 1000, 280, 0.10), (300, 1760, 240, 0.09)]),
    "Candy": ((255, 200, 230), (170, 150, 240), [(150, 350, 280, 0.16), (380, 1150, 300, 0.12), (180, 1760, 250, 0.10)]),
}


def background_rows(top, bottom, discs, width=512, height=2048):
    for y in range(height):
        base = mix(top, bottom, 0.5 - 0.5 * math.cos(2 * math.pi * y / height))
        # Light discs: brighten toward white with a soft falloff.
        lit = [0.0] * width
        for cx, cy, r, s in discs:
            dy = y - cy
            if abs(dy) >= r:
                continue
            half = math.sqrt(r * r - dy * dy)
            for x in range(max(0, int(cx - half)), min(width, int(cx + half) + 1)):
                d = math.hypot(x - cx, dy) / r
                if d < 1:
                    lit[x] += s * smooth(1 - d)
        row = bytearray(width * 3)
        for x in range(width):
            k = min(lit[x], 0.6)
            for c in range(3):
                row[x * 3 + c] = int(round(base[c] + (255 - base[c]) * k))
        yield bytes(row)


# Reward icons: disc colour per reward.
ICONS = {
    "Star": (255, 200, 40), "Heart": (240, 80, 110), "Leaf": (90, 190, 90), "Drop": (60, 150, 240),
    "Flame": (255, 120, 40), "Moon": (190, 190, 230), "Gem": (170, 90, 230), "Crown": (250, 220, 90),
    "Comet": (80, 220, 220),
}


def icon_rows(colour, size=128):
    c = size / 2 - 0.5
    for y in range(size):
        row = bytearray(size * 4)
        for x in range(size):
            d = math.hypot(x - c, y - c) / (size / 2 - 2)
            a = min(max((1 - d) * (size / 2 - 2), 0.0), 1.0)  # one pixel of anti-aliasing at the edge
            ring = smooth(1 - abs(d - 0.78) / 0.08) if abs(d - 0.78) < 0.08 else 0.0
            shade = 1 - 0.25 * smooth((y / size))
            rgb = [min(255, int(ch * shade + (255 - ch * shade) * 0.6 * ring)) for ch in colour]
            row[x * 4:x * 4 + 4] = bytes(rgb + [int(a * 255)])
        yield bytes(row)


def check_discs():
    for name, (_, _, discs) in BACKGROUNDS.items():
        for _, y, r, _ in discs:
            assert r <= y <= 2048 - r, name


def main():
    check_discs()
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    for name, (top, bottom, discs) in BACKGROUNDS.items():
        png(os.path.join(assets, "backgrounds", "textures", name + ".png"), 512, 2048,
            background_rows(top, bottom, discs), alpha=False)
    for name, colour in ICONS.items():
        png(os.path.join(assets, "progress", "icons", name + ".png"), 128, 128, icon_rows(colour), alpha=True)


if __name__ == "__main__":
    main()
