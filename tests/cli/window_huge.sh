#!/bin/sh
# A window made larger than the drawable cap by another program (here on a bare X server, which keeps to
# no maximum size) is sized back within the cap and plays on: it is alive seconds later, and a quit still
# saves and reports. First 16,500 a side, just over the cap; then 32,767 square again and again, at every
# moment of a frame: buffers of that size are past what the driver can address, and one resize landing
# between the game's size check and the driver's own look at the size crashed it (about a run in ten).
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
# Resizes at no fixed phase of the frames: some land mid-frame.
i=0
while [ $i -lt 40 ] && running; do
    xdotool windowsize "$wid" 32767 32767 2>/dev/null
    sleep 0.0$((i % 7 + 1))
    xdotool windowsize "$wid" 720 1280 2>/dev/null
    sleep 0.0$((i % 5 + 2))
    i=$((i + 1))
done
running || fail "the game ended after $i resizes to 32767 square"
wait_until fits 20 || fail "the window stayed larger than 16384 a side: ${WIDTH}x$HEIGHT"
sleep 1
running || fail "the game ended after the resizes to 32767 square"
kill -TERM "$pid"
wait "$pid"
code=$?
pid=
[ "$code" -eq 0 ] || fail "expected exit code 0 at the quit, got $code"
grep -q '^frames: ' "$work/out" || fail "no report at the quit"
[ -f "$work/data/SaveData/GameSave.comp3" ] || fail "no save at the quit"
exit 0
