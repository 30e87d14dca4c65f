#!/bin/sh
# With no sound device the game says so in one line of its own, and the sound driver's own chatter
# ("ALSA lib ...") stays out of the terminal. Usage: quiet_sound.sh DIGDEEP (under a display)
digdeep=$1
[ -n "$DISPLAY" ] || { echo "no X display: skipped (run it under tests/window/run_under_xvfb.sh)"; exit 77; }
work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
# ALSA itself (the test runner's dummy driver would always open): where it finds no card, its library
# prints its lines as it looks.
SDL_AUDIODRIVER=alsa "$digdeep" --data-dir "$work/data" >/dev/null 2>"$work/err" &
pid=$!
# The sound opens once, before the first frame: the warning comes within seconds, or a device was found.
tries=0
until grep -q "without sound" "$work/err" || [ $tries -ge 150 ]; do
    tries=$((tries + 1))
    kill -0 "$pid" 2>/dev/null || { echo "the game ended:"; cat "$work/err"; exit 1; }
    sleep 0.1
done
sleep 0.5
if grep -q "ALSA lib\|snd_" "$work/err"; then
    echo "the sound driver's lines reached the terminal:"
    cat "$work/err"
    exit 1
fi
if ! grep -q "without sound" "$work/err"; then
    echo "a sound device was found here: nothing to keep quiet"
    exit 0
fi
count=$(grep -c "without sound" "$work/err")
[ "$count" = 1 ] || { echo "the game said $count times that it plays without sound:"; cat "$work/err"; exit 1; }
