#!/bin/sh
# Writes docs/levels/contact-sheet.png: every authored level at rest (the lobby over the start, as a
# player first sees it), drawn headless, eight to a row and labelled with the level number.
# Needs build/hopline and imagemagick's montage.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
game="$root/build/hopline"
out="$root/docs/levels"
[ -x "$game" ] || { echo "build first: scripts/build" >&2; exit 1; }
command -v montage >/dev/null || { echo "needs imagemagick (montage)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM
mkdir -p "$out"
n=1
tiles=""
while [ -f "$root/assets/Levels/Level_$n.json" ]; do
    rm -f "$tmp/save.json"
    "$game" --headless --level "$n" --frames 40 --seed 7 --save "$tmp/save.json" \
        --screenshot "$tmp/$n.png" >"$tmp/$n.log" 2>&1 || { cat "$tmp/$n.log" >&2; exit 1; }
    tiles="$tiles -label $n $tmp/$n.png"
    n=$((n + 1))
done
# shellcheck disable=SC2086
montage $tiles -tile 8x -geometry 180x320+6+6 -pointsize 22 -background '#20242c' -fill white \
    "$out/contact-sheet.png"
echo "$out/contact-sheet.png"
