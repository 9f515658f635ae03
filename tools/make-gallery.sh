#!/bin/sh
# Regenerates docs/gallery/*.png: level 1 played from the input scripts in docs/gallery/inputs,
# drawn in a real window under Xvfb (started here when DISPLAY is unset). Needs build/hopline.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
game="$root/build/hopline"
out="$root/docs/gallery"
inputs="$out/inputs"
[ -x "$game" ] || { echo "build first: scripts/build" >&2; exit 1; }
tmp=$(mktemp -d)
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT INT TERM
if [ -z "${DISPLAY:-}" ]; then
    display=:$((90 + $$ % 100))
    Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
    xvfb=$!
    sleep 1
    DISPLAY=$display
    export DISPLAY
fi
# shot NAME FRAMES [INPUT]: a fresh profile each time, so every shot starts at level 1.
shot() {
    name=$1 frames=$2 input=${3:-}
    rm -f "$tmp/save.json"
    set -- --level 1 --frames "$frames" --seed 7 --save "$tmp/save.json" --screenshot "$out/$name.png"
    [ -n "$input" ] && set -- "$@" --input "$inputs/$input"
    "$game" "$@" >"$tmp/$name.log" 2>&1 || { cat "$tmp/$name.log" >&2; exit 1; }
    echo "$out/$name.png"
}
shot level1-rest 40
shot level1-pull 50 pull.json
shot level1-flight 72 pull.json
shot level1-coin 66 pull.json
# The win needs the exact physics of fixed 1/60 s frames, so the goal is drawn headless (offscreen,
# through the same renderer) from the committed winning script.
# headless NAME LEVEL FRAMES INPUT: drawn offscreen, fresh profile so the level is LEVEL.
headless() {
    rm -f "$tmp/save.json"
    "$game" --headless --level "$2" --frames "$3" --seed 7 --save "$tmp/save.json" --input "$4" \
        --screenshot "$out/$1.png" >"$tmp/$1.log" 2>&1 || { cat "$tmp/$1.log" >&2; exit 1; }
    echo "$out/$1.png"
}
scripts="$root/tests/play/scripts"
headless level1-goal 1 236 "$inputs/win.json"
headless level1-pull-dots 1 43 "$inputs/win.json"
headless level7-saw 7 60 "$scripts/level_7_saw.json"
# The HUD: the settings popup opened by its side button, both toggles tapped off, the tutorial hand
# half-way down its pull, and a praise word over the goal (headless, the winning line).
shot hud-settings 60 settings.json
shot hud-settings-off 80 settings-off.json
shot hud-tutorial 70
headless hud-praise 1 244 "$inputs/win.json"
# The lobby of every authored level (the first of a run: title and hint on their cards), and pulls
# held sideways: the ball stays in the V (level 1 full left, level 3 right and a little down).
n=1
while [ -f "$root/assets/Levels/Level_$n.json" ]; do
    rm -f "$tmp/save.json"
    "$game" --headless --level "$n" --frames 60 --seed 7 --save "$tmp/save.json" \
        --screenshot "$out/lobby-level$n.png" >"$tmp/lobby$n.log" 2>&1 || { cat "$tmp/lobby$n.log" >&2; exit 1; }
    echo "$out/lobby-level$n.png"
    n=$((n + 1))
done
headless level1-sideways 1 150 "$inputs/sideways-left.json"
headless level3-sideways 3 150 "$inputs/sideways-right.json"
# The result screens, headless from the committed lines, with taps added where the buttons are.
# with_taps SCRIPT OUT FRAME,X,Y...: the script plus a press and release at each point.
with_taps() {
    python3 - "$@" <<'PY'
import json, sys
script = json.load(open(sys.argv[1]))
for tap in sys.argv[3:]:
    f, x, y = tap.split(",")
    script["events"] += [{"frame": int(f), "type": "down", "x": float(x), "y": float(y)},
                         {"frame": int(f) + 1, "type": "up", "x": float(x), "y": float(y)}]
json.dump(script, open(sys.argv[2], "w"))
PY
}
# result NAME LEVEL FRAMES INPUT [FLAGS...]
result() {
    name=$1 level=$2 frames=$3 input=$4
    shift 4
    rm -f "$tmp/save.json"
    "$game" --headless --level "$level" --frames "$frames" --seed 7 --save "$tmp/save.json" --input "$input" "$@" \
        --screenshot "$out/$name.png" >"$tmp/$name.log" 2>&1 || { cat "$tmp/$name.log" >&2; exit 1; }
    echo "$out/$name.png"
}
result result-complete 1 545 "$scripts/level_1_win.json" --offline
with_taps "$scripts/level_1_win.json" "$tmp/collect.json" 530,540,537
result result-collect 1 546 "$tmp/collect.json" --offline
result result-unlock 4 410 "$scripts/level_4_win.json" --offline
result result-failed 7 240 "$scripts/level_7_saw.json" --offline
# With the house ads and the probe answered by a local page, the buttons that lead to an ad show.
port=$((20000 + $$ % 20000))
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$tmp" >/dev/null 2>&1 &
web=$!
sleep 1
result result-multiplier 1 545 "$scripts/level_1_win.json" --ads house --probe-url "http://127.0.0.1:$port/"
result result-skip 7 240 "$scripts/level_7_saw.json" --ads house --probe-url "http://127.0.0.1:$port/"
# Five short pulls on level 1 (ideal: two shots) bring the in-level skip offer, top right.
"$root/tools/make-pull-script.py" 30:5:0:-30 120:5:0:-30 210:5:0:-30 300:5:0:-30 390:5:0:-30 >"$tmp/weak.json"
result result-inlevel-skip 1 440 "$tmp/weak.json" --ads house --probe-url "http://127.0.0.1:$port/"
kill "$web" 2>/dev/null || true
