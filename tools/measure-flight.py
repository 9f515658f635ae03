#!/usr/bin/env python3
"""Measures straight-up launches in the headless game: launch speed, apex height, time to the apex and
back to the launch height, for pulls of several strengths. The figures in docs/tuning.md come from here.

The flights run on an open level (the start trampoline alone, in a copy of the assets), so nothing but
gravity acts on the ball. Each pull is MOVES drag events of DY px straight down; the ball's state is
sampled by running the game once per frame of the flight (--dump-state at exit).

    tools/measure-flight.py                 # the default table of pulls
    tools/measure-flight.py 10:-20 14:-30   # MOVES:DY pulls
"""
import argparse
import importlib.util
import json
import os
import shutil
import subprocess
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
module_spec = importlib.util.spec_from_file_location("make_pull_script", os.path.join(HERE, "make-pull-script.py"))
mps = importlib.util.module_from_spec(module_spec)
module_spec.loader.exec_module(mps)

PRESS = 30
OPEN_LEVEL = {"Id": "Open", "backgroundData": "backgrounds/Dawn", "IdealNumberShoots": 1, "ItemDataList": [
    {"prefabType": 1, "uniqueId": "StartTrampoline", "position": [0, -3.5, 0]},
    {"prefabType": 2, "uniqueId": "Goal", "position": [0, 60, 0]}]}


def run(binary, assets, inp, frames):
    with tempfile.TemporaryDirectory() as d:
        trace, dump = os.path.join(d, "trace.jsonl"), os.path.join(d, "dump.json")
        subprocess.run([binary, "--headless", "--level", "1", "--frames", str(frames), "--assets", assets,
                        "--save", os.path.join(d, "save.json"), "--input", inp, "--trace", trace,
                        "--dump-state", dump], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(trace) as f:
            launch = [json.loads(l)["frame"] for l in f if '"ControlPin.Launch"' in l]
        with open(dump) as f:
            ball = json.load(f)["ball"]
    return launch, ball


def measure(binary, assets, work, moves, dy):
    inp = os.path.join(work, f"pull_{moves}_{int(dy)}.json")
    with open(inp, "w") as f:
        json.dump(mps.pulls_to_events([[PRESS, moves, 0, dy]]), f)
    launch, _ = run(binary, assets, inp, PRESS + moves + 5)
    lf = launch[0]
    rest_y = run(binary, assets, inp, PRESS - 1)[1]["position"][1]
    frames = range(lf - 1, lf + 150)
    with ThreadPoolExecutor(4) as ex:
        samples = dict(zip(frames, (ball for _, ball in ex.map(lambda f: run(binary, assets, inp, f), frames))))
    launch_y = samples[lf - 1]["position"][1]
    # The step that launches also applies its 0.02 s of gravity before the frame ends.
    speed = max(samples[f]["velocity"][1] for f in frames) + 25 * 0.02
    apex_f = max(samples, key=lambda f: samples[f]["position"][1])
    apex = samples[apex_f]["position"][1]
    back = next((f for f in samples if f > apex_f and samples[f]["position"][1] <= rest_y), None)
    return {"moves": moves, "dy": dy, "speed": speed, "fraction": speed / 26, "pin": rest_y - launch_y,
            "apex": apex - rest_y, "apex_launch": apex - launch_y,
            "t_apex": (apex_f - lf) / 60, "t_back": (back - lf) / 60 if back else None}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("pulls", nargs="*", help="MOVES:DY (default: a table from a short hop to a full pull)")
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "hopline"))
    ap.add_argument("--assets", default=os.path.join(ROOT, "assets"))
    args = ap.parse_args()
    pulls = [(int(p.split(":")[0]), float(p.split(":")[1])) for p in args.pulls] or \
        [(9, -20), (10, -21), (10, -25), (11, -25), (12, -25), (12, -30), (16, -30)]
    with tempfile.TemporaryDirectory() as work:
        assets = os.path.join(work, "assets")
        shutil.copytree(args.assets, assets)
        with open(os.path.join(assets, "Levels", "Level_1.json"), "w") as f:
            json.dump(OPEN_LEVEL, f)
        print("moves  dy  | launch u/s  pull | ball pulled down u | apex above rest u  above launch u"
              " | apex at s  back at rest height s")
        for moves, dy in pulls:
            m = measure(args.binary, assets, work, moves, dy)
            back = f"{m['t_back']:.2f}" if m["t_back"] is not None else "-"
            print(f"{m['moves']:5d} {m['dy']:4.0f} | {m['speed']:8.2f}   {m['fraction']:4.2f} | {m['pin']:8.2f}"
                  f"           | {m['apex']:8.2f}          {m['apex_launch']:8.2f}      | {m['t_apex']:6.2f}"
                  f"     {back}")


if __name__ == "__main__":
    main()
