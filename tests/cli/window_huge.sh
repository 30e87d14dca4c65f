#!/bin/sh
# A window made 32,767 pixels square (the largest X allows; its buffers crashed the GL driver) is sized back
# within the drawable cap and plays on: it is alive seconds later, and a quit still saves and reports.
# Usage, under run_under_xvfb.sh: window_huge.sh DIGDEEP
digdeep=$1
. "$(dirname "$0")/window_common.sh"

"$digdeep" --report --data-dir "$work/data" >"$work/out" 2>"$work/err" &
pid=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Dig Deep$' | head -n 1)
[ -n "$wid" ] || fail "no window appeared"
sleep 1
rm -f "$work/data/SaveData/GameSave.comp3"  # the fresh start's save: the quit must write it again
xdotool windowsize "$wid" 32767 32767 || fail "xdotool could not size the window"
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
