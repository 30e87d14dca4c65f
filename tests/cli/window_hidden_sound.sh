#!/bin/sh
# A minimised window is silent while the game plays on, and its sound comes back with it. SDL's disk
# driver writes what the game plays to a file in real time (16-bit mono samples): the stretch written
# while the window is hidden must be all silence, with sound heard before and after.
# Usage, under run_under_xvfb.sh: window_hidden_sound.sh DIGDEEP
digdeep=$1
. "$(dirname "$0")/window_common.sh"
sound=$work/sound.raw
save=$work/data/SaveData/GameSave.comp3

size() { wc -c <"$sound"; }
# The loudest sample (absolute value) from byte $1 to byte $2 of the recording.
peak() {
    od -An -v -t d2 -j "$1" -N $(($2 - $1)) "$sound" |
        awk 'BEGIN { m = 0 } { for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v } } END { print m }'
}
# Waits up to $2 seconds for a sound after byte $1.
heard_after() { wait_until "[ \$(peak $1 \$(size)) -gt 0 ] || ! running" "$2" && running; }

SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$sound "$digdeep" --report --data-dir "$work/data" >"$work/out" 2>"$work/err" &
pid=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Dig Deep$' | head -n 1)
[ -n "$wid" ] || fail "no window appeared"
wait_until "grep -q '^panel: ' '$work/out' || ! running" 30 || fail "no frame drawn"
wait_until "[ -s '$sound' ]" 10 || fail "the disk sound driver records nothing"
heard_after 0 15 || fail "no sound heard while the window shows"

# Minimised as an iconifying window manager does (see window_play.sh); the pause writes the save, and
# the sound is off from then on.
wait_until "[ -f '$save' ]" 15 || fail "no save written at start"
cp "$save" "$work/before-minimise"
xdotool windowunmap "$wid" || fail "xdotool could not unmap the window"
wait_until "! cmp -s '$save' '$work/before-minimise'" 15 || fail "being minimised did not write the save"
sleep 0.5
from=$(size)
sleep 8
to=$(size)
running || fail "the game ended when minimised"
[ $((to - from)) -gt 44100 ] || fail "the recording stopped while minimised ($from to $to bytes)"
loudest=$(peak "$from" "$to")
[ "$loudest" -eq 0 ] || fail "sound played while minimised: peak $loudest of 32767 over $(((to - from) / 88200)) s"

# Restored: the sound comes back.
xdotool windowmap "$wid" || fail "xdotool could not map the window again"
timeout 15 xdotool search --sync --onlyvisible --name '^Dig Deep$' >/dev/null || fail "the window did not come back"
back=$(size)
heard_after "$back" 15 || fail "no sound after the window came back"
echo "passed: sound while shown, silence over $(((to - from) / 88200)) s minimised, sound again on return"
