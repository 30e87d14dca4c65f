#!/bin/sh
# Runs a program under a virtual X display (Xvfb); skips (exit 77) where xvfb-run is not installed.
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run not found: skipped (scripts/install-deps test installs it)"
    exit 77
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
