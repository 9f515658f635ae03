#!/usr/bin/env python3
"""Searches for the next pull of a level's winning line with the headless game.

Given the pulls found so far (a JSON list of [frame, moves, dx, dy, hold?], see make-pull-script.py),
tries a grid of next pulls at FRAME and prints the outcomes best first: the level finished, or else the
ball at rest highest up. Each candidate is one run of the real binary.

    tools/search-pulls.py --level 2 --prefix '[[30,12,0,-30]]' --frame 160
    tools/search-pulls.py --level 2 --prefix '[[30,12,0,-30]]' --frame 160:200:20 --moves 6-14 --dx=-20:20:4 \\
        --target 1.3,2.1
"""
import argparse
import importlib.util
import json
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
module_spec = importlib.util.spec_from_file_location("make_pull_script", os.path.join(HERE, "make-pull-script.py"))
mps = importlib.util.module_from_spec(module_spec)
module_spec.loader.exec_module(mps)


def run(binary, assets, level, pulls, frames):
    """Runs the game on the pulls; returns a summary of the trace and the final state."""
    with tempfile.TemporaryDirectory() as d:
        inp, trace, dump = (os.path.join(d, n) for n in ("in.json", "trace.jsonl", "dump.json"))
        with open(inp, "w") as f:
            json.dump(mps.pulls_to_events(pulls), f)
        subprocess.run([binary, "--headless", "--level", str(level), "--frames", str(frames), "--assets", assets,
                        "--save", os.path.join(d, "save.json"), "--input", inp, "--trace", trace,
                        "--dump-state", dump], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        states, launches = [], 0
        with open(trace) as f:
            for line in f:
                e = json.loads(line)
                if e["event"] == "Player.StateChanged":
                    states.append((e["frame"], e["args"][0]))
                elif e["event"] == "ControlPin.Launch":
                    launches += 1
        with open(dump) as f:
            ball = json.load(f)["ball"]
    return {"states": states, "launches": launches, "ball": ball}


def score(r, target=None):
    names = [s for _, s in r["states"]]
    if "Complete" in names or "Finish" in names:
        return (2, 0)
    if "Destroy" in names or "Failed" in names:
        return (0, 0)
    v = r["ball"]["velocity"]
    resting = (v[0] ** 2 + v[1] ** 2) ** 0.5 < 0.3
    p = r["ball"]["position"]
    if target:  # rather the ball at rest nearest the target (a trampoline's rope)
        return (1 if resting else 0, -((p[0] - target[0]) ** 2 + (p[1] - target[1]) ** 2))
    return (1 if resting else 0, p[1])


def frange(text):
    a, b, step = (float(x) for x in text.split(":"))
    out, x = [], a
    while x <= b + 1e-9:
        out.append(round(x, 3))
        x += step
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--level", type=int, required=True)
    ap.add_argument("--prefix", default="[]", help="pulls found so far, JSON")
    ap.add_argument("--frame", required=True, help="frame of the press of the new pull, or A:B:STEP")
    ap.add_argument("--moves", default="3-16", help="range of move counts, A-B")
    ap.add_argument("--dx", default="-30:30:5", help="sideways px per move, A:B:STEP")
    ap.add_argument("--dy", default="-30", help="down px per move (negative), A:B:STEP or one value")
    ap.add_argument("--hold", type=int, help="frames the finger holds still before the release (default 2)")
    ap.add_argument("--after", type=int, default=300, help="frames to run after the press")
    ap.add_argument("--target", help="X,Y: rank balls at rest by their distance to this point")
    ap.add_argument("--top", type=int, default=15)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "hopline"))
    ap.add_argument("--assets", default=os.path.join(ROOT, "assets"))
    args = ap.parse_args()

    prefix = json.loads(args.prefix)
    lo, hi = (int(x) for x in args.moves.split("-"))
    dys = frange(args.dy) if ":" in args.dy else [float(args.dy)]
    presses = [int(f) for f in frange(args.frame)] if ":" in args.frame else [int(args.frame)]
    cands = [[f, m, dx, dy] for f in presses for m in range(lo, hi + 1) for dx in frange(args.dx) for dy in dys
             if (dx * dx + dy * dy) ** 0.5 <= 50]
    if args.hold is not None:
        cands = [c + [args.hold] for c in cands]
    frames = max(presses) + args.after

    def one(c):
        return c, run(args.binary, args.assets, args.level, prefix + [c], frames)

    with ThreadPoolExecutor(args.jobs) as ex:
        results = list(ex.map(one, cands))
    target = [float(v) for v in args.target.split(",")] if args.target else None
    results.sort(key=lambda cr: score(cr[1], target), reverse=True)
    for c, r in results[: args.top]:
        p = r["ball"]["position"]
        last = r["states"][-1] if r["states"] else None
        print(json.dumps(c), f"launches={r['launches']} last={last} ball=({p[0]:.2f}, {p[1]:.2f})",
              f"v=({r['ball']['velocity'][0]:.2f}, {r['ball']['velocity'][1]:.2f})")
    sys.stdout.flush()


if __name__ == "__main__":
    main()
