#!/bin/sh
# An unknown option is refused with exit code 2 and a usage message.
out=$("$1" --headless --no-such-option 2>&1)
code=$?
[ "$code" -eq 2 ] || { echo "expected exit code 2, got $code"; exit 1; }
echo "$out" | grep -q "Usage" || { echo "no usage message in: $out"; exit 1; }
