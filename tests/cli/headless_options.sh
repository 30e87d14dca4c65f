#!/bin/sh
# The bot and the timeline are the headless runner's: without --headless they are refused with the usage. A
# timeline that cannot be written stops the run before it starts, with a message, and leaves the data alone.
# Usage: headless_options.sh DIGDEEP
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$1"; shift; for f in "$@"; do echo "--- $f"; cat "$f"; done; exit 1; }

for option in --bot "--timeline $work/t.csv"; do
    # shellcheck disable=SC2086
    "$1" $option --data-dir "$work/data" >"$work/out" 2>&1
    code=$?
    [ "$code" -eq 2 ] || fail "$option without --headless: expected exit code 2, got $code" "$work/out"
    grep -q "Usage" "$work/out" || fail "$option without --headless: no usage message" "$work/out"
done

for target in "$work/no-such-folder/t.csv" "$work"; do
    "$1" --headless --bot --seconds 5 --timeline "$target" --data-dir "$work/data" >"$work/out" 2>"$work/err"
    code=$?
    [ "$code" -eq 1 ] || fail "timeline $target: expected exit code 1, got $code" "$work/err"
    grep -Fq "cannot write the timeline $target" "$work/err" || fail "timeline $target: no clear message" "$work/err"
    [ ! -e "$work/data/SaveData" ] || fail "timeline $target: the run went ahead and saved"
done
exit 0
