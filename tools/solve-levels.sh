#!/bin/sh
# Re-finds the winning line of every authored level (or of the levels given) with hopline-solve,
# writes it to tests/play/scripts/level_<n>_win.json and sets the level's IdealNumberShoots to its
# launch count. A level not won keeps its old script and is listed at the end.
#
#   tools/solve-levels.sh              # all levels
#   tools/solve-levels.sh 3 9 12       # these
#   SOLVE_ARGS="--budget 120 --jobs 4" tools/solve-levels.sh
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
solver="$root/build/hopline-solve"
[ -x "$solver" ] || { echo "no $solver: build first (scripts/build)" >&2; exit 2; }
levels="$*"
if [ -z "$levels" ]; then
    n=1
    while [ -f "$root/assets/Levels/Level_$n.json" ]; do levels="$levels $n"; n=$((n + 1)); done
fi
failed=""
for n in $levels; do
    out="$root/tests/play/scripts/level_${n}_win.json"
    tmp="$out.new"
    # shellcheck disable=SC2086
    if "$solver" --level "$n" --assets "$root/assets" --out "$tmp" ${SOLVE_ARGS:-} 2> "$tmp.log"; then
        mv "$tmp" "$out"
        launches=$(sed -n 's/^launches: //p' "$tmp.log")
        sed -i "s/\"IdealNumberShoots\": [0-9]*/\"IdealNumberShoots\": $launches/" "$root/assets/Levels/Level_$n.json"
        grep -v '^\[' "$tmp.log" | sed -n '2,$p'
    else
        failed="$failed $n"
        grep -v '^\[' "$tmp.log" >&2
        rm -f "$tmp"
    fi
    rm -f "$tmp.log"
done
if [ -n "$failed" ]; then
    echo "not won:$failed" >&2
    exit 1
fi
