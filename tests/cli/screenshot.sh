#!/bin/sh
# --screenshot writes a 540 x 960 PNG of the game, and a second run from a fresh start with the same seed
# writes the same bytes. Usage: screenshot.sh DIGDEEP
digdeep=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for run in a b; do
    "$digdeep" --screenshot "$work/$run.png" --frames 120 --seed 5 --data-dir "$work/$run" >/dev/null ||
        { echo "run $run failed"; exit 1; }
done
# The PNG header's width and height: big-endian 540 and 960.
size=$(od -An -tu1 -j16 -N8 "$work/a.png" | tr -s ' ')
[ "$size" = " 0 0 2 28 0 0 3 192" ] || { echo "not 540 x 960: $size"; exit 1; }
cmp "$work/a.png" "$work/b.png" || { echo "the two runs differ"; exit 1; }
