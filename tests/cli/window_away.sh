#!/bin/sh
# A return after an hour away in a window, played with real X input events (xdotool): the save's time is
# moved back an hour, and the next start shows the "While you were away" panel with the money granted;
# a click on the hire button while it shows buys nothing (the world waits); its button takes the grant,
# after which the hire button buys; the grant is in the save at close, once.
# Usage, under run_under_xvfb.sh: window_away.sh DIGDEEP CLOSE_WINDOW
digdeep=$1
close_window=$2
. "$(dirname "$0")/window_common.sh"

# A fresh game's save, its time moved back an hour.
"$digdeep" --headless --seconds 10 --report --data-dir "$work/data" >"$work/prep" 2>/dev/null ||
    fail "the headless run that prepares the save failed"
money_before=$(value money "$work/prep")
echo "saved_at=$(($(date +%s) - 3600)).000" >"$work/data/SaveData/LastSave.txt"

"$digdeep" --report --data-dir "$work/data" >"$work/out" 2>"$work/err" &
pid=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Dig Deep$' | head -n 1)
[ -n "$wid" ] || fail "no window appeared"
eval "$(xdotool getwindowgeometry --shell "$wid")"  # WIDTH, HEIGHT
wait_until "grep -q '^away panel: shown' '$work/out'" 20 || fail "no away panel"
shown=$(grep -m1 '^away panel: shown' "$work/out")
granted=$(echo "$shown" | sed -n 's/.*money \([0-9]*\),.*/\1/p')
[ "$granted" -gt 100 ] || fail "an hour away granted too little: $shown"
case $shown in *"away 36"[0-9][0-9]" s"*) ;; *) fail "the time away is not an hour: $shown" ;; esac

# Window pixels of a design point (x right, y up from the centre of the 720 x 1280 canvas) and of the
# panel's hire button.
scale() { awk -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN { s = w / 720; if (h / 1280 < s) s = h / 1280; print s }'; }
centre() { awk -v x="$1" -v y="$2" -v w="$WIDTH" -v h="$HEIGHT" -v s="$(scale)" 'BEGIN { printf "%d %d", w / 2 + x * s, h / 2 - y * s }'; }
hire() { awk -v w="$WIDTH" -v h="$HEIGHT" -v s="$(scale)" 'BEGIN { printf "%d %d", w / 2 - 2 * 144 * s, h - 125 * s }'; }
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1 || fail "xdotool could not click at $1 $2"; }

# The hire button under the panel: the world waits, nothing is bought.
click $(hire)
panel_after 1
case $line in *"miners 1;"*) ;; *) fail "a purchase went through while the panel showed: $line" ;; esac

# Collect takes it; then the hire button buys.
click $(centre 0 -190)
wait_until "grep -q '^away panel: taken' '$work/out' || ! running" 10 || fail "the panel's button did not take the grant"
click $(hire)
panel_after 3
case $line in *"miners 2;"*) ;; *) fail "after the grant the hire button bought nothing: $line" ;; esac

"$close_window" "$wid" || fail "the close request could not be sent"
wait_until "! running" 20 || fail "the game did not end on the close request"
wait "$pid"
code=$?
pid=
[ "$code" -eq 0 ] || fail "the game ended with exit code $code"

# The grant is in the save, once; the save's time is now.
"$digdeep" --headless --seconds 0 --report --data-dir "$work/data" >"$work/next" 2>/dev/null ||
    fail "the save written at close does not load"
money_after=$(value money "$work/next")
[ "$money_after" -ge $((money_before + granted - 400)) ] || fail "the grant is not in the save: $money_after"
[ "$money_after" -lt $((money_before + 2 * granted)) ] || fail "the grant was given twice: $money_after"
recorded=$(sed -n 's/^saved_at=\([0-9]*\).*/\1/p' "$work/data/SaveData/LastSave.txt")
[ "$recorded" -ge $(($(date +%s) - 120)) ] || fail "the save's time was not renewed: $recorded"
echo "passed: panel shown after an hour away, purchases wait for it, its button takes the grant, saved once"
