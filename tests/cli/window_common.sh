# Sourced by the scripts that play the game in a window with xdotool: the skips without xdotool or a
# display, a work folder that goes with the game's process at exit, and the helpers that wait on the
# window's --report ($work/out) rather than on time.
if ! command -v xdotool >/dev/null 2>&1; then
    echo "xdotool not found: skipped (scripts/install-deps test installs it)"
    exit 77
fi
[ -n "$DISPLAY" ] || { echo "no X display: skipped (run it under tests/window/run_under_xvfb.sh)"; exit 77; }

work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/common.sh"
# What a failure shows besides its message: the window's report and the end of its log.
fail_context() {
    if [ -f "$work/out" ]; then echo "--- the window's report:"; cat "$work/out"; fi
    if [ -f "$work/err" ]; then echo "--- the window's log (end):"; tail -n 15 "$work/err"; fi
}
# Polls (every 0.1 s, up to $2 seconds) until the shell command $1 succeeds.
wait_until() {
    tries=0
    until eval "$1"; do
        tries=$((tries + 1))
        [ "$tries" -le $(($2 * 10)) ] || return 1
        sleep 0.1
    done
}
running() { kill -0 "$pid" 2>/dev/null; }
# The first panel line after the Nth pointer release, into $line.
panel_after() {
    wait_until "grep -q '^panel: taps $1,' '$work/out' || ! running" 30 || fail "no panel line after click $1"
    line=$(grep -m1 "^panel: taps $1," "$work/out") || fail "the game ended before click $1 was seen"
}
# A button's part of a panel line: level N "PRICE" enabled|disabled.
button() { echo "$2" | sed -n "s/.*; $1 \(level [0-9]* \"[^\"]*\" [a-z]*\).*/\1/p"; }
