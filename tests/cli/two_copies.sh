#!/bin/sh
# Two copies of the game on one data folder: the second says so, plays, leaves the first one's save alone
# and exits with an error. The first saves at its quit as usual; once it has ended, crashed or not, the
# next copy saves again.
# Usage: two_copies.sh DIGDEEP SAVEDUMP
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/common.sh"
data="$work/data"
save="$data/SaveData/GameSave.comp3"
lock="$data/SaveData/GameSave.lock"
# Until the first copy plays (its start-up, which takes the lock, is over) and holds the lock beside the save.
# The probe takes the lock for a moment itself, so it must not run while the copy may still be taking it.
start_first() {
    rm -f "$data/digdeep.log"  # a previous copy's log must not pass for this one's
    "$1" --headless --seconds 100000 --report --data-dir "$data" >"$work/first.report" 2>"$work/first.log" &
    pid=$!
    for _ in $(seq 600); do
        [ -f "$save" ] && grep -q 'Reset unload state' "$data/digdeep.log" 2>/dev/null && ! flock -n "$lock" true && return 0
        sleep 0.1
    done
    fail "the first copy did not start" "$work/first.log"
}

start_first "$1"
cp "$save" "$work/first-save"
cp "$data/SaveData/LastSave.txt" "$work/first-time"
"$1" --headless --bot --seconds 120 --report --data-dir "$data" >"$work/second.report" 2>"$work/second.log"
code=$?
[ "$code" -eq 1 ] || fail "second copy: expected exit code 1, got $code" "$work/second.log"
grep -q '^\[error\] Another copy of the game is running on this save' "$work/second.log" ||
    fail "second copy: the log does not say another copy runs" "$work/second.log"
[ "$(value frames "$work/second.report")" = 7200 ] || fail "second copy: it did not play" "$work/second.report"
cmp -s "$save" "$work/first-save" || fail "second copy: it wrote the save"
cmp -s "$data/SaveData/LastSave.txt" "$work/first-time" || fail "second copy: it wrote the time of a save"
[ "$(ls "$data/SaveData")" = "$(printf 'GameSave.comp3\nGameSave.lock\nLastSave.txt')" ] ||
    fail "second copy: files left beside the save: $(ls "$data/SaveData")"

kill -TERM "$pid"
wait "$pid"
code=$?
pid=
[ "$code" -eq 0 ] || fail "first copy: expected exit code 0, got $code" "$work/first.log"
"$2" "$save" >"$work/dump" || fail "first copy: its save does not read back"
[ "$(sed -n 's/^Money //p' "$work/dump")" = "$(value money "$work/first.report")" ] ||
    fail "first copy: the save is not its game at quit" "$work/first.report" "$work/dump"

# A copy that crashed holds nothing: the next one saves.
start_first "$1"
kill -KILL "$pid"
wait "$pid" 2>/dev/null
pid=
"$1" --headless --seconds 1 --data-dir "$data" >/dev/null 2>"$work/next.log" ||
    fail "after a crashed copy: the next one could not save" "$work/next.log"
! grep -q 'Another copy' "$work/next.log" || fail "after a crashed copy: the lock is still held" "$work/next.log"
exit 0
