#!/usr/bin/env python3
"""Writes the small generated PNG textures of the game and the render demo (standard library only)."""
import importlib
import math
import os
import struct
import sys
import zlib


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(bytes(pixel(x, y)))
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def checker(x, y):
    light = ((x // 32) + (y // 32)) % 2 == 0
    v = 255 if light else 215
    return (v, v, v, 255)


def glow(x, y):
    d = math.hypot(x - 63.5, y - 63.5) / 64.0
    a = max(0.0, 1.0 - d) ** 1.5
    return (255, 240, 170, int(a * 255 + 0.5))


def dot(x, y):
    # A white disc with a one-pixel soft edge (tinted by the sprite's colour).
    d = math.hypot(x - 31.5, y - 31.5)
    a = min(1.0, max(0.0, 30.0 - d))
    return (255, 255, 255, int(a * 255 + 0.5))


def trajectory_dot(x, y):
    # A white disc in a dark ring with a soft shadow, so the preview reads on light and dark
    # backgrounds alike.
    d = math.hypot(x - 31.5, y - 31.5)
    if d <= 20.0:
        return (255, 255, 255, 255)
    if d <= 21.5:
        t = d - 20.0
        return (int(255 - t / 1.5 * (255 - 40)), int(255 - t / 1.5 * (255 - 52)), int(255 - t / 1.5 * (255 - 96)), 255)
    if d <= 26.0:
        return (40, 52, 96, 235)
    a = max(0.0, 1.0 - (d - 26.0) / 5.5) ** 2 * 0.35
    return (40, 52, 96, int(a * 255 + 0.5))


def ring(x, y):
    # A white ring with soft edges, for shock-wave particles.
    d = math.hypot(x - 31.5, y - 31.5)
    a = min(1.0, max(0.0, 3.5 - abs(d - 26.0)))
    return (255, 255, 255, int(a * 255 + 0.5))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    write_png(os.path.join(root, "textures", "RenderDemo", "Checker.png"), 64, 64, checker)
    write_png(os.path.join(root, "textures", "RenderDemo", "Glow.png"), 128, 128, glow)
    write_png(os.path.join(root, "textures", "Dot.png"), 64, 64, dot)
    write_png(os.path.join(root, "textures", "TrajectoryDot.png"), 64, 64, trajectory_dot)
    write_png(os.path.join(root, "textures", "Ring.png"), 64, 64, ring)
    # The result screens' pictures live in their own script.
    result_art = importlib.import_module("make-result-art")
    result_art.write_all(root, write_png)
    # The HUD's pictures have a script of their own too.
    importlib.import_module("make-hud-art").main(root, write_png)


if __name__ == "__main__":
    main()
