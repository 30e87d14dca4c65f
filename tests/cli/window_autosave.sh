#!/bin/sh
# A game in a window killed with SIGKILL after more than a minute of play loses at most one autosave
# interval: the next start has the money of the last autosave (not the start's), and shows no time away
# for the player's own minute. And a clock set back keeps the later time of the save, as in a headless run.
# Usage, under run_under_xvfb.sh: window_autosave.sh DIGDEEP PLAYED_SAVE
digdeep=$1
. "$(dirname "$0")/window_common.sh"

# A played mine whose crew earns while the window plays.
mkdir -p "$work/data/SaveData"
cp "$2" "$work/data/SaveData/GameSave.comp3"
"$digdeep" --headless --seconds 0 --report --data-dir "$work/data" >"$work/prep" 2>/dev/null ||
    fail "the played save does not load"
money_start=$(value money "$work/prep")

"$digdeep" --report --data-dir "$work/data" >"$work/out" 2>"$work/err" &
pid=$!
timeout 30 xdotool search --sync --onlyvisible --name '^Dig Deep$' >/dev/null || fail "no window appeared"
started=$(date +%s)
# More than a minute of play (the least time away that counts), then killed at once after an autosave.
wait_until "grep -q '^autosave: ' '$work/out' && [ \$((\$(date +%s) - started)) -ge 65 ] || ! running" 120 ||
    fail "no autosave after a minute of play"
lines=$(grep -c '^autosave: ' "$work/out")
wait_until "[ \$(grep -c '^autosave: ' '$work/out') -gt $lines ] || ! running" 40 || fail "no further autosave"
kill -KILL "$pid"
wait "$pid" 2>/dev/null
pid=
killed=$(date +%s)
last=$(grep '^autosave: ' "$work/out" | tail -n 1)
saved_money=$(echo "$last" | sed -n 's/.*money \([0-9]*\).*/\1/p')
[ "$saved_money" -gt "$money_start" ] || fail "the crew earned nothing in a minute: $last (start $money_start)"
recorded=$(sed -n 's/^saved_at=\([0-9]*\).*/\1/p' "$work/data/SaveData/LastSave.txt")
[ "$recorded" -ge $((killed - 11)) ] || fail "the time of the save is $((killed - recorded)) s before the kill"
cp -r "$work/data" "$work/copy"

# The next start in a window: no time away for the minute just played.
"$digdeep" --report --data-dir "$work/data" >"$work/out" 2>"$work/err" &
pid=$!
wait_until "grep -q '^panel: ' '$work/out' || ! running" 30 || fail "the next start shows no frame"
grep '^away panel: shown' "$work/out" && fail "the next start counts the minute played as time away"
kill -TERM "$pid"
wait "$pid"
pid=
# And the game it starts from is the last autosave's.
"$digdeep" --headless --seconds 0 --report --data-dir "$work/copy" >"$work/next" 2>/dev/null ||
    fail "the autosave does not load"
[ "$(value 'money at start' "$work/next")" = "$saved_money" ] ||
    fail "the next start has money $(value 'money at start' "$work/next"), the last autosave $saved_money"

# A purchase is saved at once: a kill as soon as the autosave after a click on hire is written keeps the
# miner bought. (A save is written a step a frame and its line comes once it is on disk; one that was under
# way at the click ends first, and the purchase's follows within frames.)
rm -rf "$work/data2"; mkdir -p "$work/data2/SaveData"
cp "$2" "$work/data2/SaveData/GameSave.comp3"
hire_before=$(value levels "$work/prep" | sed -n 's/^hire \([0-9]*\).*/\1/p')
"$digdeep" --report --data-dir "$work/data2" >"$work/out" 2>"$work/err" &
pid=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Dig Deep$' | head -n 1)
[ -n "$wid" ] || fail "no window appeared"
eval "$(xdotool getwindowgeometry --shell "$wid")"  # WIDTH, HEIGHT
panel_after 0
case $line in *"hire level $hire_before "*enabled*) ;; *) fail "hire cannot be bought: $line" ;; esac
hire=$(awk -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN { s = w / 720; if (h / 1280 < s) s = h / 1280; printf "%d %d", w / 2 - 2 * 144 * s, h - 125 * s }')
# shellcheck disable=SC2086
xdotool mousemove --window "$wid" $hire click 1 || fail "xdotool could not click"
wait_until "grep -q 'hire level $((hire_before + 1)) ' '$work/out' || ! running" 20 || fail "the click bought no miner"
# The autosaves written since the purchase showed: its own is the first, or the second when one under way
# at the click ended first (then it follows within frames).
saves_since_hire() {
    awk -v h="hire level $((hire_before + 1)) " 'index($0, h) && !seen { seen = 1; next }
        seen && /^autosave: / { n++ } END { print n + 0 }' "$work/out"
}
wait_until "[ \$(saves_since_hire) -ge 1 ] || ! running" 5 || fail "no autosave after the purchase"
wait_until "[ \$(saves_since_hire) -ge 2 ] || ! running" 2
kill -KILL "$pid"
wait "$pid" 2>/dev/null
pid=
"$digdeep" --headless --seconds 0 --report --data-dir "$work/data2" >"$work/next" 2>/dev/null ||
    fail "the save after the purchase does not load"
case $(value levels "$work/next") in "hire $((hire_before + 1)),"*) ;;
    *) fail "the miner bought before the kill is not in the save: $(value levels "$work/next")" ;; esac

# A clock set back: the window keeps the later time too.
ahead=$(($(date +%s) + 3600))
echo "saved_at=$ahead.000" >"$work/data/SaveData/LastSave.txt"
"$digdeep" --report --data-dir "$work/data" >"$work/out" 2>"$work/err" &
pid=$!
wait_until "[ \$(grep -c '^autosave: ' '$work/out') -ge 1 ] || ! running" 30 || fail "no autosave"
kill -TERM "$pid"
wait "$pid"
pid=
kept=$(sed -n 's/^saved_at=\([0-9]*\).*/\1/p' "$work/data/SaveData/LastSave.txt")
[ "$kept" = "$ahead" ] || fail "the clock set back moved the time of the save from $ahead to $kept"
echo "passed: killed after $((killed - started)) s, the next start has the last autosave's money $saved_money (start $money_start), no time away"
