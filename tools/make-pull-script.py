#!/usr/bin/env python3
"""Writes a --input script for the headless game from a list of pulls.

A pull is FRAME:MOVES:DX:DY[:HOLD[:X:Y]]: press at FRAME (at X, Y; default 540, 700), then MOVES drag
events of (DX, DY) reference pixels on consecutive frames, hold HOLD frames (default 2) and release.
hopline-solve writes its pulls the same way, as [frame, moves, dx, dy, hold, x, y]. DY < 0 pulls the pin down; DX < 0 pulls
it left, which launches the ball up and to the right. Keep |(DX, DY)| at most 50 px: the control pin
ignores longer jumps. The first press (on the lobby) also starts the level.

    tools/make-pull-script.py 30:12:0:-30 150:8:-6:-30 > level_1.json
    tools/make-pull-script.py --json '[[30,12,0,-30],[150,8,-6,-30,4]]' -o level_1.json
"""
import argparse
import json
import sys

START = (540.0, 700.0)  # where the finger goes down, lower middle of the screen


def pulls_to_events(pulls):
    events = []
    last = 0
    for pull in pulls:
        frame, moves, dx, dy = int(pull[0]), int(pull[1]), float(pull[2]), float(pull[3])
        hold = int(pull[4]) if len(pull) > 4 else 2
        if frame <= last:
            raise ValueError(f"pull at frame {frame} starts before the previous one ends (frame {last})")
        if (dx * dx + dy * dy) ** 0.5 > 50:
            raise ValueError(f"pull at frame {frame}: a move of ({dx}, {dy}) px is longer than 50 px")
        x, y = (float(pull[5]), float(pull[6])) if len(pull) > 6 else START
        events.append({"frame": frame, "type": "down", "x": x, "y": y})
        f = frame
        for _ in range(moves):
            f += 1
            x += dx
            y += dy
            events.append({"frame": f, "type": "move", "x": round(x, 3), "y": round(y, 3)})
        f += max(hold, 1)
        events.append({"frame": f, "type": "up", "x": round(x, 3), "y": round(y, 3)})
        last = f
    # The pulls ride along so a committed script says how it was made; the game reads only "events".
    return {"pulls": [list(p) for p in pulls], "events": events}


def parse_spec(text):
    parts = text.split(":")
    if len(parts) not in (4, 5, 7):
        raise argparse.ArgumentTypeError(f"{text!r}: expected FRAME:MOVES:DX:DY[:HOLD[:X:Y]]")
    return [float(p) for p in parts]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("pulls", nargs="*", type=parse_spec, help="FRAME:MOVES:DX:DY[:HOLD]")
    ap.add_argument("--json", help="the pulls as a JSON list of [frame, moves, dx, dy, hold?]")
    ap.add_argument("-o", "--output", help="output file (default: standard output)")
    args = ap.parse_args()
    pulls = list(args.pulls) + (json.loads(args.json) if args.json else [])
    pulls = [[int(v) if float(v).is_integer() else v for v in p] for p in pulls]
    if not pulls:
        ap.error("no pulls given")
    try:
        script = pulls_to_events(pulls)
    except ValueError as e:
        ap.error(str(e))
    text = "{\n" + ",\n".join(f" {json.dumps(k)}: " + (
        "[\n" + ",\n".join("  " + json.dumps(e) for e in v) + "\n ]") for k, v in script.items()) + "\n}\n"
    if args.output:
        with open(args.output, "w") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
