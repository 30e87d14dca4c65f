#!/bin/sh
# Without a display, play says so in one line, suggests --headless and fails. Usage: no_display.sh DIGDEEP
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$1" --data-dir "$work" >"$work/out" 2>"$work/err"
code=$?
[ "$code" -eq 3 ] || { echo "expected exit code 3, got $code"; cat "$work/err"; exit 1; }
lines=$(grep -c . "$work/err")
[ "$lines" -eq 1 ] || { echo "expected one line, got:"; cat "$work/err"; exit 1; }
grep -q -- "--headless" "$work/err" || { echo "no hint at --headless in:"; cat "$work/err"; exit 1; }
