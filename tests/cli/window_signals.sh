#!/bin/sh
# SIGTERM, SIGINT and SIGHUP to the game in a window are a quit, as closing the window is: the game saves,
# prints its report and exits with 0.
# Usage, under run_under_xvfb.sh: window_signals.sh DIGDEEP
if ! command -v xdotool >/dev/null 2>&1; then
    echo "xdotool not found: skipped (scripts/install-deps test installs it)"
    exit 77
fi
[ -n "$DISPLAY" ] || { echo "no X display: skipped (run it under tests/window/run_under_xvfb.sh)"; exit 77; }
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/common.sh"
fail_tail=15

for signal in TERM INT HUP; do
    data="$work/$signal"
    save="$data/SaveData/GameSave.comp3"
    env --default-signal=INT "$1" --report --data-dir "$data" >"$work/$signal.out" 2>"$work/$signal.err" &
    pid=$!
    timeout 30 xdotool search --sync --onlyvisible --name '^Dig Deep$' >/dev/null || fail "$signal: no window appeared" "$work/$signal.err"
    sleep 1
    rm -f "$save"  # the fresh start's save: the quit must write it again
    kill -"$signal" "$pid"
    wait "$pid"
    code=$?
    pid=
    [ "$code" -eq 0 ] || fail "$signal: expected exit code 0, got $code" "$work/$signal.err"
    grep -q '^frames: ' "$work/$signal.out" || fail "$signal: no report at the quit" "$work/$signal.out"
    [ -f "$save" ] || fail "$signal: no save at the quit" "$work/$signal.err"
done
exit 0
