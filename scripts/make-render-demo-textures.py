#!/usr/bin/env python3
"""Writes the small PNG textures of the render demo scene (standard library only)."""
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


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    write_png(os.path.join(root, "textures", "RenderDemo", "Checker.png"), 64, 64, checker)
    write_png(os.path.join(root, "textures", "RenderDemo", "Glow.png"), 128, 128, glow)


if __name__ == "__main__":
    main()
