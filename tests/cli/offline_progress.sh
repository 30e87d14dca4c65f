#!/bin/sh
# The time away in the headless runner (--away): the clock's cases, the setting that turns it off, the
# time file beside the save, and a granted world that holds every check for a further minute.
# Usage: offline_progress.sh DIGDEEP BOT10_SAVE (the bot's save after 10 minutes)
bot_save=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/common.sh"
fail_context() { if [ -f "$work/out" ]; then cat "$work/out"; fi; }

"$1" --headless --seconds 0 --data-dir "$work/fresh" >/dev/null 2>&1 || fail "no fresh save"
grep -q '^saved_at=[0-9]' "$work/fresh/SaveData/LastSave.txt" || fail "no time of the save beside it"

# away, granted seconds, whether capped
for case in "-3600 0 no" "30 0 no" "60 60 no" "28800 28800 no" "40000 28800 yes"; do
    set -- "$1" $case
    rm -rf "$work/d"; cp -r "$work/fresh" "$work/d"
    "$1" --headless --report --seconds 0 --away "$2" --data-dir "$work/d" >"$work/out" 2>/dev/null || fail "away $2: the run failed"
    line=$(value away "$work/out")
    case "$line" in "$2 s, granted $3 s"*) ;; *) fail "away $2: expected $3 s granted" ;; esac
    case "$4:$line" in yes:*capped*|no:*) ;; *) fail "away $2: expected capped" ;; esac
    case "$4:$line" in no:*capped*) fail "away $2: not capped" ;; esac
    money=$(value money "$work/out")
    if [ "$3" = 0 ]; then
        [ "$money" = 0 ] || fail "away $2: money without a grant"
        grep -q '^grant:' "$work/out" && fail "away $2: a grant"
    else
        [ "$money" -gt 0 ] || fail "away $2: no money granted"
    fi
done
set -- "$1"

# A clock set back does not move the record: the save's time stays an hour ahead of the clock.
rm -rf "$work/d"; cp -r "$work/fresh" "$work/d"
"$1" --headless --seconds 0 --away -3600 --data-dir "$work/d" >/dev/null 2>&1 || fail "set back: the run failed"
recorded=$(sed -n 's/^saved_at=\([0-9]*\).*/\1/p' "$work/d/SaveData/LastSave.txt")
[ "$recorded" -ge $(( $(date +%s) + 3000 )) ] || fail "set back: the record moved back to $recorded"

# The setting turns it off.
rm -rf "$work/d"; cp -r "$work/fresh" "$work/d"
printf 'sound=on\noffline=off\n' >"$work/d/SaveData/Settings.txt"
"$1" --headless --report --seconds 0 --away 3600 --data-dir "$work/d" >"$work/out" 2>/dev/null || fail "off: the run failed"
[ "$(value money "$work/out")" = 0 ] || fail "offline progress off, yet money was granted"
case "$(value away "$work/out")" in
    "3600 s, nothing granted (offline progress is off)") ;;
    *) fail "offline progress off, yet the report tells of a grant" ;;
esac

# A granted world is a valid game: every check holds for a further minute, and the grant was saved.
rm -rf "$work/d"; cp -r "$work/fresh" "$work/d"
"$1" --headless --report --check --seconds 60 --away 1800 --data-dir "$work/d" >"$work/out" 2>/dev/null || fail "the granted world failed its checks"
grep -q '^check: passed' "$work/out" || fail "no check"
granted=$(value 'money at start' "$work/out")
[ "$granted" -gt 0 ] || fail "nothing granted for half an hour"
"$1" --headless --report --seconds 0 --data-dir "$work/d" >"$work/out" 2>/dev/null || fail "the next start failed"
[ "$(value money "$work/out")" -ge "$granted" ] || fail "the granted money was not saved"

# A played mine, a pile on its floor, eight hours away: as valid.
rm -rf "$work/d"; mkdir -p "$work/d/SaveData"; cp "$bot_save" "$work/d/SaveData/GameSave.comp3"
"$1" --headless --report --check --seconds 30 --away 28800 --data-dir "$work/d" >"$work/out" 2>/dev/null ||
    fail "the played mine's granted world failed its checks"
grep -q '^check: passed' "$work/out" || fail "no check"
[ "$(value 'floors taken' "$work/out")" -gt 100 ] || fail "eight hours dug few floors"
# The camera went down with the floors (it looks at the floor, a layer or so above it, never at the surface).
awk -v c="$(value 'camera height' "$work/out")" -v d="$(value depth "$work/out")" \
    'BEGIN { exit !(c - d < 5 && d - c < 5) }' || fail "the camera was left above the granted floors"
exit 0
