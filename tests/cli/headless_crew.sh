#!/bin/sh
# A minute of a fresh game in the headless runner: its one miner breaks the first floor's one-hit cells and
# the report lists the crew, cells broken and hits; a second run on that save digs on below.
# Usage: headless_crew.sh DIGDEEP
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/common.sh"

"$1" --headless --report --seconds 60 --data-dir "$work" >"$work/first" 2>/dev/null || { echo "first run failed"; exit 1; }
[ "$(value 'miner levels' "$work/first")" = "0" ] || { echo "expected one miner of level 0:"; cat "$work/first"; exit 1; }
broken=$(value 'cells broken' "$work/first")
hits=$(value 'hits' "$work/first")
[ "$broken" -ge 25 ] || { echo "expected the first floor's 25 cells broken in a minute:"; cat "$work/first"; exit 1; }
[ "$hits" -ge "$broken" ] || { echo "fewer hits than cells broken:"; cat "$work/first"; exit 1; }

"$1" --headless --report --seconds 30 --data-dir "$work" >"$work/second" 2>/dev/null || { echo "second run failed"; exit 1; }
[ "$(value 'miner levels' "$work/second")" = "0" ] || { echo "the crew did not come back:"; cat "$work/second"; exit 1; }
[ "$(value 'cells broken' "$work/second")" -gt 0 ] || { echo "the restored miner broke nothing:"; cat "$work/second"; exit 1; }
[ "$(value 'floors taken' "$work/second")" -ge "$(value 'floors taken' "$work/first")" ] ||
    { echo "the second run started over:"; cat "$work/first" "$work/second"; exit 1; }
