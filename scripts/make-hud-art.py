#!/usr/bin/env python3
"""Writes the HUD's pictures (settings popup, toggles, side buttons, counters, praise words, the
tutorial finger) to assets/textures/ui (standard library only).

Shapes are unions of distance fields (circles, capsules, rounded boxes, polygons), painted with a
one-pixel soft edge: a navy outline under a flat fill, in the palette of the level items."""
import importlib
import math
import os
import sys

NAVY = (40, 50, 90)
WHITE = (255, 255, 255)
ORANGE = (255, 112, 67)
INDIGO = (92, 107, 192)
GOLD_TOP = (255, 245, 157)
GOLD_BOTTOM = (255, 179, 0)
GOLD_EDGE = (230, 81, 0)
INF = 1e9
WRITE_PNG = None


# Primitives: (bounding box (x0, y0, x1, y1), distance function of a point; negative inside).

def circle(cx, cy, r):
    return (cx - r, cy - r, cx + r, cy + r), lambda x, y: math.hypot(x - cx, y - cy) - r


def capsule(ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy or 1e-9

    def d(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - r
    return (min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r), d


def rbox(cx, cy, hw, hh, r, angle=0.0):
    c, s = math.cos(angle), math.sin(angle)

    def d(x, y):
        px, py = x - cx, y - cy
        px, py = abs(px * c + py * s), abs(-px * s + py * c)
        qx, qy = px - hw + r, py - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    e = math.hypot(hw, hh)
    return (cx - e, cy - e, cx + e, cy + e), d


def polygon(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]

    def d(x, y):
        best = INF
        inside = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            dx, dy = bx - ax, by - ay
            ll = dx * dx + dy * dy or 1e-9
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
            best = min(best, math.hypot(x - ax - t * dx, y - ay - t * dy))
            if (ay > y) != (by > y) and x < ax + (y - ay) * dx / (by - ay):
                inside = not inside
        return -best if inside else best
    return (min(xs), min(ys), max(xs), max(ys)), d


class Picture:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [0.0] * (w * h * 4)

    def field(self, prims, grow):
        """Distance to the union of prims, evaluated only near them (farther pixels stay INF)."""
        dist = [INF] * (self.w * self.h)
        for (x0, y0, x1, y1), fn in prims:
            for y in range(max(0, int(y0 - grow - 2)), min(self.h, int(y1 + grow + 3))):
                row = y * self.w
                for x in range(max(0, int(x0 - grow - 2)), min(self.w, int(x1 + grow + 3))):
                    v = fn(x + 0.5, y + 0.5)
                    if v < dist[row + x]:
                        dist[row + x] = v
        return dist

    def paint(self, dist, color, grow=0.0, alpha=1.0, dx=0, dy=0, cut=None):
        """Paints the field grown by grow; color is an (r, g, b) or a function of (x, y)."""
        w, h, px = self.w, self.h, self.px
        for y in range(h):
            sy = y - dy
            if sy < 0 or sy >= h:
                continue
            for x in range(w):
                sx = x - dx
                if sx < 0 or sx >= w:
                    continue
                d = dist[sy * w + sx] - grow
                if cut is not None:
                    d = max(d, -cut[sy * w + sx])
                a = min(1.0, max(0.0, 0.5 - d)) * alpha
                if a <= 0:
                    continue
                r, g, b = color(x, y) if callable(color) else color
                i = (y * w + x) * 4
                da = px[i + 3]
                oa = a + da * (1 - a)
                for k, c in enumerate((r, g, b)):
                    px[i + k] = (c / 255.0 * a + px[i + k] * da * (1 - a)) / oa if oa > 0 else 0
                px[i + 3] = oa

    def shape(self, prims, fill, outline=NAVY, width=0.0, shadow=0, holes=None):
        """A filled union with an outline of width px around it and an optional drop shadow."""
        dist = self.field(prims, width + 1)
        cut = self.field(holes, width + 1) if holes else None
        if shadow:
            self.paint(dist, NAVY, grow=width, alpha=0.3, dy=-shadow, cut=self._grown(cut, width))
        if width > 0:
            self.paint(dist, outline, grow=width, cut=self._grown(cut, width))
        self.paint(dist, fill, cut=cut)

    @staticmethod
    def _grown(cut, by):
        return None if cut is None else [v + by for v in cut]

    def save(self, path):
        # The buffer is y-up; PNG rows go top-down.
        w, h, px = self.w, self.h, self.px

        def pixel(x, y):
            i = ((h - 1 - y) * w + x) * 4
            return [min(255, max(0, int(v * 255 + 0.5))) for v in px[i:i + 4]]
        WRITE_PNG(path, w, h, pixel)


def vertical(top, bottom, y0, y1):
    def color(x, y):
        t = min(1.0, max(0.0, (y - y0) / float(y1 - y0 or 1)))
        return tuple(bottom[k] + (top[k] - bottom[k]) * t for k in range(3))
    return color


# --- Buttons and panels -----------------------------------------------------------------------------

def panel(root):
    # The settings popup's card: white, navy outline, an indigo band at the top for the title.
    w, h = 860, 720
    p = Picture(w, h)
    card = [rbox(w / 2, h / 2 + 6, w / 2 - 14, h / 2 - 20, 64)]
    p.shape(card, WHITE, width=10, shadow=12)
    band = p.field([rbox(w / 2, h - 110, w / 2 - 24, 84, 54)], 2)
    clip = p.field(card, 2)
    p.paint(band, INDIGO, cut=[-v for v in clip])
    p.save(os.path.join(root, "Panel.png"))


def pill(root):
    # A toggle or counter face, white so that an image colour tints it.
    w, h = 360, 150
    p = Picture(w, h)
    p.shape([rbox(w / 2, h / 2 + 5, w / 2 - 12, h / 2 - 17, 60)], WHITE, width=8, shadow=8)
    p.save(os.path.join(root, "Pill.png"))


def counter(root):
    # The counters' backdrop: a dark translucent pill.
    w, h = 300, 110
    p = Picture(w, h)
    dist = p.field([rbox(w / 2, h / 2, w / 2 - 4, h / 2 - 4, 50)], 2)
    p.paint(dist, NAVY, alpha=0.55)
    p.save(os.path.join(root, "CounterBack.png"))


def close_button(root):
    s = 130
    p = Picture(s, s)
    p.shape([circle(s / 2, s / 2 + 4, s / 2 - 14)], ORANGE, width=8, shadow=7)
    c, r = s / 2, 24
    p.shape([capsule(c - r, c + 4 - r, c + r, c + 4 + r, 9), capsule(c - r, c + 4 + r, c + r, c + 4 - r, 9)], WHITE)
    p.save(os.path.join(root, "PopUpClose.png"))


def round_button(root):
    s = 170
    p = Picture(s, s)
    p.shape([circle(s / 2, s / 2 + 5, s / 2 - 16)], WHITE, width=9, shadow=9)
    p.save(os.path.join(root, "RoundButton.png"))


def gear(root):
    s = 110
    c = s / 2
    p = Picture(s, s)
    teeth = [rbox(c + 36 * math.cos(a), c + 36 * math.sin(a), 10, 12, 3, a)
             for a in (i * math.pi / 4 for i in range(8))]
    p.shape([circle(c, c, 34)] + teeth, INDIGO, width=6, holes=[circle(c, c, 13)])
    p.save(os.path.join(root, "Gear.png"))


def shirt(root):
    s = 110
    p = Picture(s, s)
    body = polygon([(30, 14), (80, 14), (80, 62), (96, 52), (104, 74), (78, 94), (64, 94), (55, 84), (46, 94),
                    (32, 94), (6, 74), (14, 52), (30, 62)])
    p.shape([body], ORANGE, width=6)
    p.save(os.path.join(root, "Skin.png"))


def coin(root):
    s = 96
    c = s / 2
    p = Picture(s, s)
    p.shape([circle(c, c, 38)], vertical(GOLD_TOP, GOLD_BOTTOM, 10, 86), outline=GOLD_EDGE, width=5)
    inner = p.field([circle(c, c, 25)], 2)
    ring_cut = p.field([circle(c, c, 19)], 2)
    p.paint(inner, (255, 143, 0), alpha=0.8, cut=ring_cut)
    p.shape([rbox(c - 11, c + 12, 8, 5, 5, 0.5)], WHITE)
    p.save(os.path.join(root, "CoinIcon.png"))


def speaker(root):
    s = 110
    p = Picture(s, s)
    body = polygon([(14, 40), (34, 40), (58, 18), (58, 92), (34, 70), (14, 70)])
    p.shape([body], INDIGO, width=6)
    waves = []
    for r in (18, 32):
        pts = [(62 + r * math.cos(a), 55 + r * math.sin(a)) for a in [(-0.9 + 1.8 * i / 6) for i in range(7)]]
        waves += [capsule(*pts[i], *pts[i + 1], 4.5) for i in range(6)]
    p.shape(waves, INDIGO, width=5)
    p.save(os.path.join(root, "Sound.png"))


def vibrate(root):
    s = 110
    p = Picture(s, s)
    p.shape([rbox(55, 55, 22, 38, 9)], INDIGO, width=6, holes=[rbox(55, 57, 13, 27, 3)])
    zig = []
    for side in (-1, 1):
        x = 55 + side * 38
        pts = [(x + side * (4 if i % 2 else -4), 30 + i * 12.5) for i in range(5)]
        zig += [capsule(*pts[i], *pts[i + 1], 3.5) for i in range(4)]
    p.shape(zig, INDIGO, width=4)
    p.save(os.path.join(root, "Vibration.png"))


def finger(root):
    # A pointing hand, fingertip at the top centre (the image's pivot sits there in the template).
    w, h = 200, 280
    p = Picture(w, h)
    parts = [
        capsule(92, 250, 92, 140, 24),           # index finger
        rbox(110, 95, 62, 62, 34),               # palm
        capsule(128, 150, 128, 118, 21),         # middle knuckle
        capsule(160, 140, 160, 104, 19),         # ring knuckle
        capsule(58, 128, 30, 90, 18),            # thumb
        rbox(112, 30, 46, 22, 14),               # wrist
    ]
    p.shape(parts, WHITE, width=8, shadow=8)
    nail = p.field([rbox(92, 248, 11, 14, 9)], 2)
    p.paint(nail, (255, 205, 210))
    p.save(os.path.join(root, "Finger.png"))


# --- Praise words, in a stroke font of rounded capsules ----------------------------------------------
# Letters on a grid 0..4 wide, 0..6 tall (y up); each is a list of polylines.

def arc(cx, cy, rx, ry, a0, a1, n=8):
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


GLYPHS = {
    "A": [[(0, 0), (2, 6), (4, 0)], [(0.8, 2.2), (3.2, 2.2)]],
    "C": [arc(2.2, 3, 2.2, 3, 45, 315, 12)],
    "E": [[(3.6, 6), (0, 6), (0, 0), (3.6, 0)], [(0, 3), (3, 3)]],
    "F": [[(3.6, 6), (0, 6), (0, 0)], [(0, 3), (3, 3)]],
    "G": [arc(2.2, 3, 2.2, 3, 45, 340, 12) + [(4.2, 2.6), (2.4, 2.6)]],
    "I": [[(0.6, 0), (0.6, 6)]],
    "L": [[(0, 6), (0, 0), (3.4, 0)]],
    "M": [[(0, 0), (0, 6), (2.2, 2.4), (4.4, 6), (4.4, 0)]],
    "N": [[(0, 0), (0, 6), (3.8, 0), (3.8, 6)]],
    "O": [arc(2.2, 3, 2.2, 3, 0, 360, 16)],
    "P": [[(0, 0), (0, 6), (2.2, 6)] + arc(2.2, 4.4, 1.6, 1.6, 90, -90, 8) + [(0, 2.8)]],
    "R": [[(0, 0), (0, 6), (2.2, 6)] + arc(2.2, 4.4, 1.6, 1.6, 90, -90, 8) + [(0, 2.8)], [(1.8, 2.8), (3.8, 0)]],
    "S": [arc(2, 4.5, 1.8, 1.5, 20, 270, 8) + arc(2, 1.5, 1.8, 1.5, 90, -160, 8)],
    "T": [[(0, 6), (4, 6)], [(2, 6), (2, 0)]],
    "U": [[(0, 6), (0, 2)] + arc(2, 2, 2, 2, 180, 360, 8) + [(4, 6)]],
    "W": [[(0, 6), (1.2, 0), (2.5, 4.4), (3.8, 0), (5, 6)]],
    "!": [[(0.5, 6), (0.5, 2.2)], [(0.5, 0), (0.5, 0.01)]],
}
ADVANCE = {"I": 1.2, "!": 1.0, "M": 4.4, "W": 5.0}


def word(root, name, text, top, bottom):
    unit, stroke, outline, gap = 22.0, 15.0, 11.0, 1.4
    widths = [ADVANCE.get(ch, 4.0) for ch in text]
    inner_w = (sum(widths) + gap * (len(text) - 1)) * unit
    margin = stroke + outline + 14
    w, h = int(inner_w + 2 * margin), int(6 * unit + 2 * margin + 10)
    p = Picture(w, h)
    prims, x = [], margin
    base = margin + 10
    for ch, adv in zip(text, widths):
        for line in GLYPHS[ch]:
            pts = [(x + gx * unit, base + gy * unit) for gx, gy in line]
            for a, b in zip(pts, pts[1:]):
                prims.append(capsule(a[0], a[1], b[0], b[1], stroke))
        x += (adv + gap) * unit
    p.shape(prims, vertical(top, bottom, base - stroke, base + 6 * unit + stroke), width=outline, shadow=10)
    p.save(os.path.join(root, "words", name + ".png"))


WORDS = [
    ("Nice", "NICE!", (200, 255, 190), (76, 175, 80)),
    ("Great", "GREAT!", (179, 229, 252), (3, 155, 229)),
    ("Super", "SUPER!", (255, 224, 178), (255, 112, 67)),
    ("Awesome", "AWESOME!", (225, 190, 231), (142, 36, 170)),
    ("Perfect", "PERFECT!", GOLD_TOP, GOLD_BOTTOM),
    ("Cool", "COOL!", (178, 235, 242), (0, 172, 193)),
]


def main(assets=None, write_png=None):
    """Writes every picture under assets/textures/ui with write_png (make-textures' own by default)."""
    global WRITE_PNG
    WRITE_PNG = write_png or importlib.import_module("make-textures").write_png
    assets = assets or (sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets"))
    root = os.path.join(assets, "textures", "ui")
    for make in (panel, pill, counter, close_button, round_button, gear, shirt, coin, speaker, vibrate, finger):
        make(root)
    for name, text, top, bottom in WORDS:
        word(root, name, text, top, bottom)


if __name__ == "__main__":
    main()
