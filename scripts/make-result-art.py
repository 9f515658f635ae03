#!/usr/bin/env python3
"""Writes the result screens' pictures (assets/textures/ui/): nine-slice buttons, the ad badge, the close
button, the progress bar's back and fill and the coin of the reward flight. Flat and outlined, in the
colours of the game's coins and screens. Standard library only; make-textures.py calls it."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))

OUTLINE = (26, 35, 126)  # the navy of the screens' text shadows


def clamp01(v):
    return min(1.0, max(0.0, v))


def rounded_box_distance(x, y, w, h, r):
    # Signed distance to a rounded rectangle centred in a w x h picture (negative inside).
    qx = abs(x + 0.5 - w / 2) - (w / 2 - r)
    qy = abs(y + 0.5 - h / 2) - (h / 2 - r)
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - r


def shade(c, f):
    return tuple(int(clamp01(v / 255 * f) * 255 + 0.5) for v in c)


def button(fill, w=128, h=128, r=44, outline=7, lip=12):
    """A rounded button: outline, a darker lip along the bottom, a light band along the top."""
    dark = shade(fill, 0.72)
    light = tuple(int(v + (255 - v) * 0.28) for v in fill)

    def pixel(x, y):
        d = rounded_box_distance(x, y, w, h, r)
        a = clamp01(0.5 - d)
        if a <= 0:
            return (0, 0, 0, 0)
        if d > -outline:
            return OUTLINE + (int(a * 255 + 0.5),)
        # y runs down the picture: the lip is at the bottom rows.
        inner = rounded_box_distance(x, y, w, h - 2 * outline, r - outline)
        if y > h - outline - lip:
            c = dark
        elif y < outline + 14 and inner < -6:
            c = light
        else:
            c = fill
        return c + (255,)

    return w, h, pixel


def disc(size, outline, outline_color, inside):
    """A round picture: an anti-aliased edge, an outline ring, and inside(x, y, d, rad) within."""
    c0 = (size - 1) / 2
    rad = size / 2 - 1

    def pixel(x, y):
        d = math.hypot(x - c0, y - c0)
        a = clamp01(rad - d + 0.5)
        if a <= 0:
            return (0, 0, 0, 0)
        if d > rad - outline:
            return outline_color + (int(a * 255 + 0.5),)
        return inside(x - c0, y - c0, d, rad) + (255,)

    return size, size, pixel


def circle(fill, size=96, outline=6, mark=None):
    dark = shade(fill, 0.75)
    return disc(size, outline, OUTLINE,
                lambda px, py, d, rad: (255, 255, 255) if mark and mark(px, py) else (dark if py > rad * 0.55 else fill))


def cross(px, py):
    # A white X, 8 px thick.
    u, v = (px + py) / math.sqrt(2), (px - py) / math.sqrt(2)
    return max(abs(px), abs(py)) < 22 and (abs(u) < 6 or abs(v) < 6)


def ad_badge(size=64):
    """A small screen with a play triangle: this button plays an ad first."""
    def pixel(x, y):
        d = rounded_box_distance(x, y, size, size, 14)
        a = clamp01(0.5 - d)
        if a <= 0:
            return (0, 0, 0, 0)
        if d > -5:
            return OUTLINE + (int(a * 255 + 0.5),)
        # The triangle pointing right, centred.
        tx, ty = x - size * 0.40, y - size / 2 + 0.5
        if tx > -6 and tx < 18 and abs(ty) < (18 - tx) * 0.62:
            return OUTLINE + (255,)
        return (255, 255, 255, 255)

    return size, size, pixel


def coin(size=64):
    top, bottom = (255, 245, 157), (255, 179, 0)

    def inside(px, py, d, rad):
        if abs(d - rad * 0.62) < 2.5:
            return (255, 143, 0)
        t = (py + (size - 1) / 2) / size
        return tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3))

    return disc(size, 4, (230, 81, 0), inside)


def bar_back(w=96, h=64):
    return button((40, 52, 96), w, h, r=30, outline=6, lip=0)


def bar_fill(w=16, h=48):
    # Stretched sideways by the fill: flat gold with a light band on top and a darker one below.
    def pixel(x, y):
        if y < 12:
            return (255, 236, 130, 255)
        if y > h - 12:
            return (255, 160, 0, 255)
        return (255, 202, 40, 255)

    return w, h, pixel


ART = {
    "ButtonGreen": button((76, 187, 90)),
    "ButtonOrange": button((255, 159, 28)),
    "ButtonBlue": button((61, 139, 253)),
    "ButtonPurple": button((142, 92, 247)),
    "Close": circle((239, 71, 111), mark=cross),
    "AdBadge": ad_badge(),
    "Coin": coin(),
    "BarBack": bar_back(),
    "BarFill": bar_fill(),
}


def write_all(root, write_png):
    for name, (w, h, pixel) in ART.items():
        write_png(os.path.join(root, "textures", "ui", name + ".png"), w, h, pixel)


if __name__ == "__main__":
    make_textures = __import__("make-textures")
    write_all(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets"),
              make_textures.write_png)
