#!/bin/sh
# Runs a program under a virtual X display (Xvfb); skips (exit 77) where xvfb-run is not installed.
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run not found: skipped (scripts/install-deps test installs it)"
    exit 77
fi
# No real sound device in tests: SDL's dummy driver takes the sound and plays nothing (unless the caller
# chose a driver, as the disk driver to record it).
SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export SDL_AUDIODRIVER
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
