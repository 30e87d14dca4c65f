#!/bin/sh
# A fresh game ten seconds in, in a landscape window and on a tall 9:21 phone: the floor, the pile on
# the conveyor, the money and the panel's button names are all on screen, and in landscape the mine stands
# in the middle with the surface beside it. Usage: window_shapes.sh DIGDEEP SHOTCHECK
digdeep=$1
shotcheck=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shoot() {
    "$digdeep" --screenshot "$work/$1.png" --window-size "$1" --frames 600 --seed 1 --data-dir "$work/$1" \
        >/dev/null || { echo "the $1 screenshot run failed"; exit 1; }
}
shoot 1600x900
shoot 450x1050
# Regions: X Y W H KIND from the picture's top-left: floor, pile, money, the Conveyor button's name, the surface at the sides.
"$shotcheck" "$work/1600x900.png" \
    780 500 40 30 warm \
    925 145 40 25 warm \
    740 20 120 60 bright \
    780 826 80 16 lit \
    60 150 300 300 green \
    1240 150 300 300 green || { echo "in landscape"; exit 1; }
"$shotcheck" "$work/450x1050.png" \
    200 570 50 30 warm \
    335 290 20 20 warm \
    170 15 110 60 bright \
    195 982 60 16 lit || { echo "on a 9:21 phone"; exit 1; }
exit 0
