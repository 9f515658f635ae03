#!/usr/bin/env bash
# Drives the level editor in a real window under Xvfb with xdotool, as a level designer would: a coin
# dragged from the palette into the view, moved, a play-test and back, Ctrl+S; then checks that the
# saved file holds the coin. Works on a copy of the assets. Usage: tools/check-editor.sh [build dir]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="${1:-$top/build}/hopline"
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r "$top/assets" "$work/assets"
export DISPLAY=":${EDITOR_CHECK_DISPLAY:-97}" XDG_DATA_HOME="$work/data"
Xvfb "$DISPLAY" -screen 0 1280x900x24 >/dev/null 2>&1 &
xvfb=$!
sleep 1
# The clicks below are screen positions on this 1280 x 900 server; another server on the display would
# put the window elsewhere.
kill -0 "$xvfb" 2>/dev/null || { echo "check-editor: no Xvfb on $DISPLAY (in use?); set EDITOR_CHECK_DISPLAY" >&2; exit 1; }
"$bin" --edit 90 --assets "$work/assets" --frames 3000 >"$work/log" 2>&1 &
sleep 5
# The palette's Coin picture sits at (46, 530) in the 1280 x 900 window; the view's middle at (640, 450).
xdotool mousemove 46 530 mousedown 1; sleep 0.2
for i in $(seq 1 10); do xdotool mousemove $((46 + i * 59)) $((530 - i * 8)); sleep 0.05; done
sleep 0.2; xdotool mouseup 1; sleep 0.5
xdotool mousemove 636 450 mousedown 1; sleep 0.1
for i in $(seq 1 5); do xdotool mousemove $((636 - i * 10)) $((450 + i * 4)); sleep 0.05; done
xdotool mouseup 1; sleep 0.3
xdotool key F5; sleep 1.5; xdotool key Escape; sleep 0.5
xdotool key ctrl+s; sleep 0.5
file="$work/assets/Levels/Level_90.json"
if grep -q '"uniqueId": "Coin", "position": \[-0.6' "$file"; then
    echo "check-editor: the coin was placed, moved and saved: $(grep Coin "$file")"
else
    echo "check-editor: FAILED; the saved level:" >&2
    cat "$file" >&2 || true
    exit 1
fi
