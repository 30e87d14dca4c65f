#!/bin/sh
# SIGTERM, SIGINT and SIGHUP to a headless run are a quit: the game saves, the report is printed, the exit
# code is 0, and the save holds the money of the report. A signal ignored from the start (nohup) stays
# ignored.
# Usage: quit_signals.sh DIGDEEP SAVEDUMP
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/common.sh"
# Start-up has saved a fresh game: the run is in its frames soon after.
wait_for_start() {
    for _ in $(seq 300); do
        [ -f "$1" ] && sleep 1 && return 0
        sleep 0.1
    done
    return 1
}

for signal in TERM INT HUP; do
    data="$work/$signal"
    save="$data/SaveData/GameSave.comp3"
    # A shell's background job ignores SIGINT: the game gets it as from a terminal.
    env --default-signal=INT "$1" --headless --seconds 100000 --report --data-dir "$data" \
        >"$work/$signal.report" 2>"$work/$signal.log" &
    pid=$!
    wait_for_start "$save" || fail "$signal: the run did not start" "$work/$signal.log"
    kill -"$signal" "$pid"
    wait "$pid"
    code=$?
    pid=
    [ "$code" -eq 0 ] || fail "$signal: expected exit code 0, got $code" "$work/$signal.log"
    [ "$(value 'stopped by' "$work/$signal.report")" = "SIG$signal" ] || fail "$signal: no report of the stop" "$work/$signal.report"
    frames=$(value frames "$work/$signal.report")
    [ "$frames" -gt 0 ] && [ "$frames" -lt 6000000 ] || fail "$signal: not stopped in its frames" "$work/$signal.report"
    grep -q "^\[info\] Quitting on SIG$signal" "$data/digdeep.log" || fail "$signal: the log does not say why it quit" "$data/digdeep.log"
    ! grep -q '^\[error\]' "$work/$signal.log" || fail "$signal: errors in the log" "$work/$signal.log"
    "$2" "$save" >"$work/$signal.dump" || fail "$signal: the save does not read back"
    [ "$(sed -n 's/^Money //p' "$work/$signal.dump")" = "$(value money "$work/$signal.report")" ] ||
        fail "$signal: the save is not the game at quit" "$work/$signal.report" "$work/$signal.dump"
done

# Under nohup a hang-up does not end the run; SIGTERM still does.
data="$work/nohup"
env --ignore-signal=HUP "$1" --headless --seconds 100000 --report --data-dir "$data" >"$work/nohup.report" 2>"$work/nohup.log" &
pid=$!
wait_for_start "$data/SaveData/GameSave.comp3" || fail "nohup: the run did not start" "$work/nohup.log"
kill -HUP "$pid"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "nohup: a hang-up ended the run" "$work/nohup.log"
kill -TERM "$pid"
wait "$pid"
code=$?
pid=
[ "$code" -eq 0 ] && [ "$(value 'stopped by' "$work/nohup.report")" = "SIGTERM" ] ||
    fail "nohup: SIGTERM did not quit (exit code $code)" "$work/nohup.log" "$work/nohup.report"
exit 0
