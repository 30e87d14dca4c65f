#!/bin/sh
# A window made larger than the drawable cap by another program (here on a bare X server, which keeps to
# no maximum size) is sized back within the cap and plays on: it is alive seconds later, and a quit still
# saves and reports. 16,500 a side, just over the cap: one frame's driver buffers at that size are harmless
# (32,767 square crashes the driver, and a resize landing mid-frame can still reach it before the game
# sizes the window back, so it is not used here).
# Usage, under run_under_xvfb.sh: window_huge.sh DIGDEEP
digdeep=$1
. "$(dirname "$0")/window_common.sh"

"$digdeep" --report --data-dir "$work/data" >"$work/out" 2>"$work/err" &
pid=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Dig Deep$' | head -n 1)
[ -n "$wid" ] || fail "no window appeared"
sleep 1
rm -f "$work/data/SaveData/GameSave.comp3"  # the fresh start's save: the quit must write it again
xdotool windowsize "$wid" 16500 16500 || fail "xdotool could not size the window"
fits() {
    running || return 0
    eval "$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null)" || return 1
    [ "$WIDTH" -le 16384 ] && [ "$HEIGHT" -le 16384 ]
}
wait_until fits 20 || fail "the window stayed larger than 16384 a side: ${WIDTH}x$HEIGHT"
sleep 3  # frames drawn at the capped size
running || fail "the game ended in the huge window"
kill -TERM "$pid"
wait "$pid"
code=$?
pid=
[ "$code" -eq 0 ] || fail "expected exit code 0 at the quit, got $code"
grep -q '^frames: ' "$work/out" || fail "no report at the quit"
[ -f "$work/data/SaveData/GameSave.comp3" ] || fail "no save at the quit"
exit 0
