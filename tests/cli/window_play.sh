#!/bin/sh
# The real program in a window, played with real X input events (xdotool) on a save that can afford a hire
# and then a minecart:
# - clicks on disabled buttons (merge shows MAX with one miner; income costs more than the money) change
#   nothing; a click on the hire button buys a miner: the roster grows and the price label changes;
# - being minimised writes the save while the game goes on; the restored window plays on (a minecart);
# - closing the window as a window manager does (WM_DELETE_WINDOW) writes the save, and the next start
#   restores the crew and the levels.
# The window's --report prints a "panel:" line whenever the panel, the roster or the count of pointer
# releases changes: each click is followed by its line, so the script waits for lines, not for time.
# Usage, under run_under_xvfb.sh: window_play.sh DIGDEEP CLOSE_WINDOW
digdeep=$1
close_window=$2
. "$(dirname "$0")/window_common.sh"
save=$work/data/SaveData/GameSave.comp3

# What a purchase changes: the roster's size, the levels and the price labels (not the taps, and not what
# the money alone enables).
bought() { echo "$1" | sed 's/^panel: taps [0-9]*, //; s/ enabled//g; s/ disabled//g'; }

# A save with money for a hire (30) and then a minecart (60), less than the income upgrade (100) after the
# hire: one to two minutes of play with nothing bought.
"$digdeep" --headless --seconds 45 --report --data-dir "$work/data" >"$work/prep" 2>/dev/null ||
    fail "the headless run that prepares the save failed"
rounds=0
while [ "$(value money "$work/prep")" -lt 90 ]; do
    rounds=$((rounds + 1))
    [ "$rounds" -le 40 ] || fail "the headless game earns no money: $(value money "$work/prep")"
    "$digdeep" --headless --seconds 5 --report --data-dir "$work/data" >"$work/prep" 2>/dev/null ||
        fail "the headless run that prepares the save failed"
done
[ "$(value money "$work/prep")" -lt 130 ] || fail "the prepared save has too much money: $(value money "$work/prep")"

"$digdeep" --report --data-dir "$work/data" >"$work/out" 2>"$work/err" &
pid=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Dig Deep$' | head -n 1)
[ -n "$wid" ] || fail "no window appeared"
eval "$(xdotool getwindowgeometry --shell "$wid")"  # WIDTH, HEIGHT
# The panel's buttons, in window pixels from the top-left: centres 144 design units apart around the
# middle, 125 above the bottom, on the 720 x 1280 canvas scaled to fit the window.
at() {
    awk -v i="$1" -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN {
        s = w / 720; if (h / 1280 < s) s = h / 1280
        printf "%d %d", w / 2 + (i - 2) * 144 * s, h - 125 * s }'
}
# Clicks button I (0 hire, 1 minecart, 2 conveyor, 3 merge, 4 income), or a point X Y of the window.
click() {
    if [ $# -eq 1 ]; then set -- $(at "$1"); fi
    xdotool mousemove --window "$wid" "$1" "$2" click 1 || fail "xdotool could not click at $1 $2"
}

panel_after 0
start=$line
[ "$(button hire "$start")" = 'level 1 "30" enabled' ] || fail "hire should show 30, enabled: $start"
[ "$(button merge "$start")" = 'level 1 "MAX" disabled' ] || fail "merge should show MAX, disabled: $start"
case $start in *"taps 0, miners 1;"*) ;; *) fail "expected one miner at start: $start" ;; esac

# Merge, disabled: nothing bought, and it stays MAX.
click 3
panel_after 1
[ "$(bought "$line")" = "$(bought "$start")" ] || fail "a click on the disabled merge button changed: $line"
[ "$(button merge "$line")" = 'level 1 "MAX" disabled' ] || fail "merge after its click: $line"

# Hire: one more miner, the next price on the label.
click 0
panel_after 2
hired=$line
case $hired in *"taps 2, miners 2;"*) ;; *) fail "the hire click did not add a miner: $hired" ;; esac
case $(button hire "$hired") in 'level 2 "30"'*) fail "the hire price label did not change: $hired" ;;
    'level 2 '*) ;; *) fail "the hire click did not raise the hire level: $hired" ;; esac
[ "$(button minecart "$hired")" = "$(button minecart "$start" | sed 's/ [a-z]*$//') enabled" ] ||
    fail "after the hire the minecart should still be affordable: $hired"

# Income, disabled for want of money: nothing bought.
before=$(grep '^panel: ' "$work/out" | tail -n 1)
case $(button income "$before") in *disabled) ;; *) fail "income should be disabled before its click: $before" ;; esac
click 4
panel_after 3
[ "$(bought "$line")" = "$(bought "$hired")" ] || fail "a click on the disabled income button changed: $line"

# Minimised: without a window manager nobody carries out an iconify request (xdotool windowminimize), so
# the window is unmapped as an iconifying window manager does; SDL reports it hidden and minimised.
cp "$save" "$work/before-minimise" || fail "no save to compare with"
xdotool windowunmap "$wid" || fail "xdotool could not unmap the window"
wait_until "! cmp -s '$save' '$work/before-minimise'" 15 || fail "being minimised did not write the save"
running || fail "the game ended when minimised"
cp -R "$work/data" "$work/minimised"
"$digdeep" --headless --seconds 0 --report --data-dir "$work/minimised" >"$work/at-minimise" 2>/dev/null ||
    fail "the save written when minimised does not load"
[ "$(value miners "$work/at-minimise")" = 2 ] || fail "the minimised save lacks the hire: $(cat "$work/at-minimise")"
[ "$(value levels "$work/at-minimise")" = "hire 2, minecart 1, conveyor 1, merge 1, income 1" ] ||
    fail "the minimised save has other levels: $(cat "$work/at-minimise")"

# Restored, the game plays on: a minecart.
xdotool windowmap "$wid" || fail "xdotool could not map the window again"
timeout 15 xdotool search --sync --onlyvisible --name '^Dig Deep$' >/dev/null || fail "the window did not come back"
click 1
panel_after 4
case $(button minecart "$line") in 'level 2 "60"'*) fail "the minecart price label did not change: $line" ;;
    'level 2 '*) ;; *) fail "the minecart click after the restore bought nothing: $line" ;; esac

# Closed as a window manager closes it: the program saves and ends.
"$close_window" "$wid" || fail "the close request could not be sent"
wait_until "! running" 20 || fail "the game did not end on the close request"
wait "$pid"
code=$?
pid=
[ "$code" -eq 0 ] || fail "the game ended with exit code $code"
grep -q '^frames: ' "$work/out" || fail "no report at close"

# The next start restores what was played.
"$digdeep" --headless --seconds 0 --report --data-dir "$work/data" >"$work/next" 2>/dev/null ||
    fail "the save written at close does not load"
[ "$(value levels "$work/next")" = "hire 2, minecart 2, conveyor 1, merge 1, income 1" ] ||
    fail "the next start has other levels: $(cat "$work/next")"
[ "$(value miners "$work/next")" = 2 ] || fail "the next start has another crew: $(cat "$work/next")"
[ "$(value 'miner levels' "$work/next")" = "0, 0" ] || fail "the next start's miners: $(cat "$work/next")"
echo "passed: hire bought, disabled clicks ignored, saved when minimised and at close, restored"
