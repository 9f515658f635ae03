#!/usr/bin/env python3
"""Writes the authored levels, assets/Levels/Level_<n>.json, from the short descriptions below.

Each level is a function of a small builder: place trampolines, elements and the goal; side walls
are added from below the start to above the goal. IdealNumberShoots is kept from the file already
there (tools/solve-levels.sh sets it from the solver's launch count).

    tools/author-levels.py            # all levels
    tools/author-levels.py 3 7        # these
    tools/author-levels.py --table    # the table of docs/levels.md
"""
import json
import math
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LEVELS = os.path.join(ROOT, "assets", "Levels")

# Templates that carry a mover, rotator or shaker get all three records (the builder reads the one
# the template has; a missing one would be reported).
MOVING = {"Platform", "Saw", "Ring", "Star", "Wall", "Cube"}
START_Y = -3.5
GOAL_X = 1.72  # the basket against a side wall (its rim leans out: further in than the wall allows)


# What the lobby covers at the start (world units, the start trampoline at START_Y): the title across
# the top of the first screen and the side buttons at the left. Nothing of a level may lie under them.
LOBBY_BANDS = [(-2.6, 2.6, START_Y + 6.1, START_Y + 8.1), (-3.2, -1.9, START_Y + 3.9, START_Y + 6.3)]
# Rough extents of each item around its position: (left, right, below, above).
EXTENT = {"StartTrampoline": (1.4, 1.4, 0.1, 0.5), "Trampoline": (1.4, 1.4, 0.1, 0.5), "Goal": (0.95, 0.95, 0.1, 1.05),
          "Coin": (0.3, 0.3, 0.3, 0.3), "Saw": (0.55, 0.55, 0.55, 0.55), "Ring": (0.6, 0.6, 0.6, 0.6),
          "Star": (0.42, 0.42, 0.42, 0.42), "Pin": (0.15, 0.15, 0.15, 0.15), "Cube": (0.45, 0.45, 0.45, 0.45),
          "Spring": (0.55, 0.55, 0.0, 0.6)}


def extent(item):
    """Corners of the item's box around both ends of its move (walls and platforms by their length)."""
    x, y = item["position"][:2]
    uid = item["uniqueId"]
    if uid in ("Wall", "Platform"):
        half_len, half_w = (1.5, 0.2) if uid == "Wall" else (1.2, 0.2)
        z, w = item["rotation"][2], item["rotation"][3]
        ang = 2 * math.atan2(z, w)
        if uid == "Wall":
            ang += math.pi / 2
        dx, dy = abs(math.cos(ang)) * half_len + half_w, abs(math.sin(ang)) * half_len + half_w
        if item.get("rotatorData", {}).get("Use"):
            dx = dy = half_len + half_w
        box = (dx, dx, dy, dy)
    else:
        box = EXTENT.get(uid, (0.5, 0.5, 0.5, 0.5))
    ends = [(x, y)]
    if item.get("moverData", {}).get("Use"):
        ends.append(tuple(item["moverData"]["TargetPos"]))
    return [(ex - box[0], ex + box[1], ey - box[2], ey + box[3]) for ex, ey in ends]


def lobby_clashes_item(item):
    if item["uniqueId"] == "StartTrampoline" or (item["uniqueId"] == "Wall" and abs(item["position"][0]) == 3.0):
        return False  # the start and the side walls frame the screen
    return any(x0 < bx1 and x1 > bx0 and y0 < by1 and y1 > by0
               for x0, x1, y0, y1 in extent(item) for bx0, bx1, by0, by1 in LOBBY_BANDS)


def lobby_clashes(level):
    return ["item %d %s at (%g, %g)" % (i, item["uniqueId"], *item["position"][:2])
            for i, item in enumerate(level.items) if lobby_clashes_item(item)]


def quat_z(deg):
    h = math.radians(deg) / 2
    return [0, 0, round(math.sin(h), 6), round(math.cos(h), 6)]


class Level:
    def __init__(self, background):
        self.background = background
        self.items = []
        self.top = START_Y

    def add(self, kind, uid, x, y, rot=0.0, scale=None, rotator=None, mover=None, shaker=None):
        item = {"prefabType": kind, "uniqueId": uid, "position": [x, y, 0], "rotation": quat_z(rot),
                "scale": scale or [1, 1, 1]}
        if uid in MOVING:
            item["rotatorData"] = rotator or {"Angle": [0, 0, 360], "Duration": 2, "Use": False}
            item["moverData"] = mover or {"TargetPos": [x, y], "Duration": 2, "Use": False}
            item["shakerData"] = shaker or {"Vector3": [0.15, 0.15, 0], "Duration": 0.4, "Vibration": 8,
                                            "Elasticity": 0.5, "Use": False}
        self.items.append(item)
        self.top = max(self.top, y)
        return self

    def start(self, x, rot=0.0):
        return self.add(1, "StartTrampoline", x, START_Y, rot)

    def tramp(self, x, y, rot=0.0):
        return self.add(1, "Trampoline", x, y, rot)

    def goal(self, x, y):
        self.goal_y = y
        return self.add(2, "Goal", x, y)

    def coin(self, x, y):
        # A coin is not put where it would touch another item.
        for i in self.items:
            ix, iy = i["position"][:2]
            reach = 1.9 if i["uniqueId"] in ("Wall", "Platform") else 1.3
            if i["uniqueId"] != "Coin" and math.hypot(ix - x, iy - y) < reach:
                return self
        return self.add(2, "Coin", x, y)

    def coins(self, x0, y0, x1, y1, n):
        for i in range(n):
            t = i / (n - 1) if n > 1 else 0
            self.coin(round(x0 + (x1 - x0) * t, 2), round(y0 + (y1 - y0) * t, 2))
        return self

    def spin(self, duration, clockwise=True):
        return {"Angle": [0, 0, -360 if clockwise else 360], "Duration": duration, "Use": True}

    def swing(self, angle, duration):
        return {"Angle": [0, 0, angle], "Duration": duration, "Use": True}

    def move(self, x, y, duration):
        return {"TargetPos": [x, y], "Duration": duration, "Use": True}

    def shake(self):
        return {"Vector3": [0.2, 0.2, 0], "Duration": 0.4, "Vibration": 8, "Elasticity": 0.5, "Use": True}

    def element(self, uid, x, y, rot=0.0, **kw):
        return self.add(2, uid, x, y, rot, **kw)

    def platform(self, x, y, rot=0.0, **kw):
        return self.add(3, "Platform", x, y, rot, **kw)

    def wall(self, x, y, rot=0.0, **kw):
        return self.add(3, "Wall", x, y, rot, **kw)

    def clear_lobby(self):
        """Lifts the items the lobby would cover, and everything above them, to just above its title."""
        self.items = [i for i in self.items if not (i["uniqueId"] == "Coin" and lobby_clashes_item(i))]
        while True:
            clashing = [i for i in self.items if lobby_clashes_item(i)]
            if not clashing:
                return
            cut = min(i["position"][1] for i in clashing)
            lifted = [i for i in self.items if i["position"][1] >= cut - 1e-6 and i["uniqueId"] != "StartTrampoline"]
            bottom = min(b[2] for i in lifted for b in extent(i))
            dy = round(LOBBY_BANDS[0][3] + 0.1 - bottom, 2)
            for i in lifted:
                i["position"][1] = round(i["position"][1] + dy, 2)
                if i.get("moverData", {}).get("Use"):
                    i["moverData"]["TargetPos"][1] = round(i["moverData"]["TargetPos"][1] + dy, 2)
            self.top += dy
            if hasattr(self, "goal_y"):
                self.goal_y += dy

    def json(self, n, ideal):
        self.clear_lobby()
        walls = []
        y = -4.5
        while y - 1.5 < self.top + 2.5:
            walls.append((-3.0, y))
            walls.append((3.0, y))
            y += 3
        for x, wy in walls:
            self.wall(x, wy)
        lines = ['    ' + json.dumps(i) for i in self.items]
        return ('{\n  "Id": "Level_%d",\n  "backgroundData": "backgrounds/%s",\n  "IdealNumberShoots": %d,\n'
                '  "ItemDataList": [\n%s\n  ]\n}\n') % (n, self.background, ideal, ",\n".join(lines))


def chain(level, xs, ys, goal_side, goal_dy=0.0, coins=True):
    """Trampolines at (xs[i], ys[i]) after the start, the goal beside the last one."""
    prev = (level.items[0]["position"][0], START_Y)
    for x, y in zip(xs, ys):
        if coins:
            level.coin(round((prev[0] + x) / 2, 2), round((prev[1] + y) / 2 + 0.6, 2))
        level.tramp(x, y)
        prev = (x, y)
    level.goal(goal_side * GOAL_X, prev[1] + goal_dy)
    return level


# The levels: each element alone first, then together; movers and rotators time the later ones;
# taller levels (more trampolines) later. Each entry: (level, elements, what it teaches).
def levels():
    S = Level  # settings helpers (spin, swing, move, shake) take no level
    spin = lambda d, cw=True: S.spin(None, d, cw)
    swing = lambda a, d: S.swing(None, a, d)
    move = lambda x, y, d: S.move(None, x, y, d)
    shake = lambda: S.shake(None)
    L = {}
    # Side trampolines stand at x = +-1.5 (the outer pin against the wall) or within +-0.7 (a gap to
    # the wall wider than the ball): anything between leaves a gap that wedges a falling ball.
    # 1-10: short and forgiving, one idea each.
    # (its coins lie along the line the solver found, so the first play picks some up)
    L[1] = (Level("Dawn").start(0).coin(-0.77, -1.5).coin(-1.08, -0.69).coin(0, 1.0).tramp(-1.5, 4.8)
            .coin(0.21, 6.6).coin(0.84, 6.84).goal(GOAL_X, 4.8), "coins",
            "pull, let go; the trampoline the ball lands on takes over")
    L[2] = (Level("Meadow").start(-0.7).coins(-0.1, -2.0, 1.1, -2.0, 3).goal(GOAL_X, -3.5), "coins",
            "aim: a pull to one side throws the ball the other way, a short lob")
    L[3] = (chain(Level("Lagoon").start(0.7), [-1.5, 1.5], [0.8, 5.0], -1), "coins",
            "two hand-overs, left and right")
    L[4] = (chain(Level("DawnRose").start(-0.6).wall(1.3, -0.6, -20), [1.5], [2.4], -1), "wall",
            "a wall in the way: go round it or bounce off it")
    L[5] = (chain(Level("Candy").start(0).element("Cube", -1.7, -0.2), [1.5], [2.0], -1), "cube",
            "a cube pushes the ball away from itself")
    L[6] = (Level("Dusk").start(-0.7).element("Spring", 1.6, -4.0).coins(0.2, -1.5, 1.2, -1.0, 2)
            .tramp(1.5, 1.2).goal(-GOAL_X, 1.2), "spring", "a spring throws the ball along its own up")
    L[7] = (chain(Level("Night").start(0).element("Saw", 0, 0.4, rotator=spin(1.5)), [1.5], [2.6], -1),
            "saw", "a saw breaks the ball: fly round it")
    L[8] = (chain(Level("Meadow").start(-0.6).element("Pin", 0.4, -0.4).element("Pin", -1.4, 0.6), [1.5], [2.2], -1),
            "pins", "pins deflect the ball")
    L[9] = (Level("Lagoon").start(0.7).coins(0.2, -1.0, -0.8, 0.5, 3).goal(-GOAL_X, -1.2), "basket high",
            "the basket up high: a stronger pull")
    L[10] = (chain(Level("DawnRose").start(0), [-1.5, 1.5, -1.5], [0.8, 5.0, 9.2], 1), "coins",
             "three hand-overs up a taller level")
    # 11-20: one new element each, on taller levels.
    L[11] = (chain(Level("Dusk").start(-0.6).platform(1.5, -0.3, mover=move(-1.5, -0.3, 1.1)), [1.5], [2.8], -1),
             "moving platform", "a platform slides to and fro: wait for it")
    L[12] = (chain(Level("Candy").start(0.6).element("Ring", -1.3, 0.3, rotator=spin(3)), [-1.5], [2.2], 1),
             "ring", "a ring bumper bounces the ball")
    L[13] = (chain(Level("Night").start(-0.6).element("Star", 1.4, 0.0, rotator=spin(4)), [1.5], [2.4], -1),
             "star", "a star bumper")
    L[14] = (chain(Level("Dawn").start(0).wall(1.0, 0.3, 0, rotator=swing(60, 1.5)), [-1.5], [2.4], 1),
             "rotator", "a wall that swings: time the throw")
    L[15] = (chain(Level("Meadow").start(-0.6).platform(1.2, 0.0, -15, shaker=shake()), [-1.5, 1.5],
                   [2.2, 6.4], -1), "shaker", "a ledge that wobbles when hit")
    L[16] = (Level("Lagoon").start(-0.6).tramp(1.5, 1.0).coins(0.6, 2.4, -0.6, 2.8, 3).goal(-GOAL_X, -0.8),
             "basket low", "the basket below the last trampoline: a soft lob down")
    L[17] = (chain(Level("DawnRose").start(0.0).wall(1.2, 4.6, 90), [1.5, -1.5], [1.6, 6.4], 1), "wall ledge",
             "a wall laid flat is a ledge to fly under")
    L[18] = (chain(Level("Candy").start(-0.6).element("Cube", 1.6, -1.0, shaker=shake()), [1.5, -1.5],
                   [1.6, 5.8], 1), "cube", "a cube beside the way up")
    L[19] = (chain(Level("Dusk").start(0.6).element("Saw", -1.0, 1.0, mover=move(1.0, 1.0, 2.5), rotator=spin(1.2)),
                   [-1.5], [3.4], 1), "moving saw", "a saw that slides: wait for the gap")
    L[20] = (chain(Level("Night").start(0), [1.5, -1.5, 1.5, -1.5], [0.8, 5.0, 9.2, 13.4], 1), "coins",
             "a tall climb, four hand-overs")
    # 21-30: two elements together.
    L[21] = (chain(Level("Dawn").start(0.6).element("Pin", -0.4, 0.0).element("Saw", -1.6, 4.6, rotator=spin(1.5)),
                   [-1.5, 1.5], [1.8, 6.2], -1), "pin, saw", "a pin beside the way, a saw at the top")
    L[22] = (chain(Level("Meadow").start(-0.6).element("Ring", 1.3, 0.2, rotator=spin(3))
                   .element("Cube", -1.6, 4.4), [1.5, -1.5], [2.0, 6.4], 1), "ring, cube",
             "bumpers on both sides")
    L[23] = (chain(Level("Lagoon").start(0).platform(-1.5, -0.4, mover=move(1.5, -0.4, 1.2))
                   .element("Star", 1.5, 4.2, rotator=spin(4)), [-1.5, 1.5], [2.6, 7.0], -1),
             "moving platform, star", "wait for the platform, then round the star")
    L[24] = (chain(Level("DawnRose").start(0.6).element("Spring", -1.5, -0.6).wall(0.9, 4.6, 90), [-1.5, 1.5],
                   [2.4, 6.8], -1), "spring, ledge", "a spring and a ledge")
    L[25] = (chain(Level("Candy").start(0).element("Saw", 1.2, 0.6, rotator=spin(1.2))
                   .element("Saw", -1.2, 5.0, rotator=spin(1.2, False)), [-1.5, 1.5], [2.2, 6.6], -1),
             "two saws", "saws on alternate sides")
    L[26] = (chain(Level("Dusk").start(-0.6).wall(0.8, 0.6, 30, rotator=swing(-60, 2.0))
                   .element("Pin", -0.2, 4.6).element("Pin", 0.8, 4.0), [1.5, -1.5], [2.6, 6.8], 1),
             "rotator, pins", "a swinging bar, then pins")
    L[27] = (chain(Level("Night").start(0.6).platform(-1.3, -0.3, -20, shaker=shake())
                   .element("Ring", 1.2, 4.8, rotator=spin(2.5)), [-1.5, 1.5, -1.5], [2.4, 6.6, 10.8], 1),
             "shaker, ring", "a wobbling ledge and a ring, three hops")
    L[28] = (Level("Dawn").start(-0.6).element("Cube", 1.6, -0.6).tramp(1.5, 1.6).element("Saw", 0.4, 8.2, rotator=spin(1.5))
             .tramp(-1.5, 5.8).coins(-0.6, 7.8, 0.6, 7.8, 2).goal(GOAL_X, 4.6), "cube, saw, basket low",
             "a cube, a saw above and the basket below the top")
    L[29] = (chain(Level("Meadow").start(0).element("Saw", -1.3, 1.2, mover=move(0.4, 1.2, 1.2), rotator=spin(1.0))
                   .element("Star", -1.4, 6.0, rotator=spin(4)), [1.5, -1.5], [3.0, 7.2], 1),
             "moving saw, star", "time the saw, then the star")
    L[30] = (chain(Level("Lagoon").start(0), [-1.5, 1.5, -1.5, 1.5, -1.5], [0.8, 5.0, 9.2, 13.4, 17.6], 1),
             "coins", "the tallest climb yet: five hand-overs")
    # 31-40: everything, movers and rotators timing the throws, tall.
    L[31] = (chain(Level("DawnRose").start(-0.6).platform(1.5, -0.4, mover=move(0.4, -0.4, 1.0))
                   .element("Saw", 1.0, 5.4, mover=move(-1.0, 5.4, 2.2), rotator=spin(1.0)),
                   [-1.5, 1.5, -1.5], [2.8, 7.6, 11.8], 1), "moving platform, moving saw",
             "two movers to time")
    L[32] = (chain(Level("Candy").start(-0.6).wall(0.9, 0.4, 0, rotator=swing(70, 1.6))
                   .element("Ring", -1.3, 5.0, rotator=spin(3)).element("Pin", 0.8, 9.0),
                   [1.5, -1.5, 1.5], [2.4, 6.8, 11.0], -1), "rotator, ring, pin", "swing, bumper, pin")
    L[33] = (chain(Level("Dusk").start(0).element("Spring", 1.6, -0.4).element("Cube", -1.6, 4.0)
                   .element("Saw", 1.4, 8.6, rotator=spin(1.5)), [-1.5, 1.5, -1.5], [2.0, 6.4, 10.6], 1),
             "spring, cube, saw", "spring and cube on the way, a saw at the top")
    L[34] = (Level("Night").start(0.6).tramp(-1.5, 2.2).element("Star", 1.3, 4.4, rotator=spin(3))
             .tramp(1.5, 6.6).platform(-0.9, 9.0, 0, shaker=shake()).tramp(-1.5, 10.8)
             .coins(-0.4, 12.6, 0.8, 12.6, 2).goal(GOAL_X, 9.8), "star, shaker, basket low",
             "three hops, the basket below the last")
    L[35] = (chain(Level("Dawn").start(0).element("Saw", 0.0, 0.8, rotator=spin(1.2))
                   .element("Saw", 0.0, 5.2, mover=move(0.0, 6.2, 1.5), rotator=spin(1.2)),
                   [1.5, -1.5, 1.5], [2.4, 6.6, 10.8], -1), "saws", "saws up the middle, one bobbing")
    L[36] = (chain(Level("Meadow").start(-0.6).platform(1.5, -0.4, mover=move(-1.5, -0.4, 1.1))
                   .wall(-0.4, 5.0, 90, rotator=spin(3.0)).element("Ring", 1.2, 9.6, rotator=spin(3)),
                   [1.5, -1.5, 1.5, -1.5], [2.8, 7.2, 11.4, 15.6], 1),
             "moving platform, spinning bar, ring", "four hops past three movers")
    L[37] = (chain(Level("Lagoon").start(0.6).element("Pin", -0.6, 0.2).element("Pin", 0.4, 4.6)
                   .element("Cube", -1.6, 8.6, shaker=shake()).element("Saw", 1.4, 12.8, rotator=spin(1.4)),
                   [-1.5, 1.5, -1.5, 1.5], [2.0, 6.2, 10.4, 14.6], -1), "pins, cube, saw",
             "bumpers all the way up")
    L[38] = (chain(Level("DawnRose").start(0).element("Saw", -1.3, 1.0, mover=move(0.4, 1.0, 1.2), rotator=spin(1.0))
                   .wall(0.8, 5.6, 0, rotator=swing(60, 1.4)).element("Star", -1.3, 9.6, rotator=spin(3))
                   .platform(1.5, 13.8, 0, mover=move(-1.5, 13.8, 1.2)),
                   [1.5, -1.5, 1.5, -1.5], [3.0, 7.4, 11.6, 16.0], 1),
             "moving saw, rotator, star, moving platform", "every mover, timed in turn")
    L[39] = (chain(Level("Candy").start(-0.6).element("Spring", 1.6, -0.2).element("Ring", -1.3, 4.6, rotator=spin(3))
                   .element("Saw", 1.3, 9.0, rotator=spin(1.2)).element("Pin", -0.6, 13.0)
                   .element("Cube", 1.6, 17.0), [1.5, -1.5, 1.5, -1.5, 1.5], [2.2, 6.4, 10.6, 14.8, 19.0], -1),
             "spring, ring, saw, pin, cube", "a long climb past every bumper")
    L[40] = (chain(Level("Night").start(0).element("Saw", 1.1, 0.8, mover=move(-1.1, 0.8, 2.2), rotator=spin(1.0))
                   .wall(0.8, 9.6, 0, rotator=swing(-60, 1.6))
                   .element("Saw", -1.2, 14.0, rotator=spin(1.2)).element("Star", 1.3, 18.2, rotator=spin(3)),
                   [-1.5, 1.5, -1.5, 1.5, -1.5], [3.0, 7.4, 11.8, 16.0, 20.2], 1),
             "moving saw, rotator, saw, star", "the last climb: saws, a swinging bar and a star")
    return L


def table():
    """The docs/levels.md table: level, elements, trampolines, ideal shots, what it teaches."""
    rows = ["| level | elements | trampolines | ideal shots | teaches |", "|---|---|---|---|---|"]
    for n, (level, elements, teaches) in sorted(levels().items(), key=lambda kv: kv[0]):
        text = open(os.path.join(LEVELS, "Level_%d.json" % n)).read()
        m = re.search(r'"IdealNumberShoots": (\d+)', text)
        tramps = sum(1 for i in level.items if i["uniqueId"] in ("Trampoline", "StartTrampoline"))
        rows.append("| %d | %s | %d | %s | %s |" % (n, elements, tramps, m.group(1) if m else "?", teaches))
    return "\n".join(rows) + "\n"


def main():
    if sys.argv[1:] == ["--table"]:
        sys.stdout.write(table())
        return
    if sys.argv[1:] == ["--lobby"]:
        for n, (level, _, _) in sorted(levels().items(), key=lambda kv: kv[0]):
            level.clear_lobby()
            for c in lobby_clashes(level):
                print("level %d: under the lobby: %s" % (n, c))
        return
    wanted = [int(a) for a in sys.argv[1:]]
    for n, (level, _, _) in sorted(levels().items(), key=lambda kv: kv[0]):
        if wanted and n not in wanted:
            continue
        path = os.path.join(LEVELS, "Level_%d.json" % n)
        ideal = 1
        if os.path.exists(path):
            m = re.search(r'"IdealNumberShoots": (\d+)', open(path).read())
            ideal = int(m.group(1)) if m else 1
        with open(path, "w") as f:
            f.write(level.json(n, ideal))


if __name__ == "__main__":
    main()
