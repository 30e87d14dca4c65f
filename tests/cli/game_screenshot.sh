#!/bin/sh
# A fresh game, a few seconds in: the mine's column stands in the middle of the screen with the grass of
# the surface around it, and the money shows at the top. Usage: game_screenshot.sh DIGDEEP SHOTCHECK
digdeep=$1
shotcheck=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$digdeep" --screenshot "$work/fresh.png" --frames 300 --seed 1 --data-dir "$work/data" >/dev/null ||
    { echo "the screenshot run failed"; exit 1; }
# Regions: X Y W H, from the top-left of the 540 x 960 picture.
"$shotcheck" "$work/fresh.png" \
    230 560 80 80 warm \
    280 650 40 40 warm \
    10 150 100 120 green \
    430 150 100 120 green \
    200 15 140 70 bright
