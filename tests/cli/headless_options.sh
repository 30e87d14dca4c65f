#!/bin/sh
# The bot and the timeline are the headless runner's: without --headless they are refused with the usage. A
# timeline that cannot be written stops the run before it starts, with a message, and leaves the data alone.
# The bot takes an optional strategy name.
# Usage: headless_options.sh DIGDEEP
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/common.sh"

for option in --bot "--timeline $work/t.csv"; do
    # shellcheck disable=SC2086
    "$1" $option --data-dir "$work/data" >"$work/out" 2>&1
    code=$?
    [ "$code" -eq 2 ] || fail "$option without --headless: expected exit code 2, got $code" "$work/out"
    grep -q "Usage" "$work/out" || fail "$option without --headless: no usage message" "$work/out"
done

# The bot's strategies are named; another name is refused with the usage, and both named ones play.
"$1" --headless --bot sometimes --seconds 1 --data-dir "$work/data" >"$work/out" 2>&1
code=$?
[ "$code" -eq 2 ] || fail "--bot sometimes: expected exit code 2, got $code" "$work/out"
grep -q "Usage" "$work/out" || fail "--bot sometimes: no usage message" "$work/out"
[ ! -e "$work/data/SaveData" ] || fail "--bot sometimes: the run went ahead and saved"
for strategy in "" cheapest hire-merge; do
    # shellcheck disable=SC2086
    "$1" --headless --bot $strategy --seconds 1 --report --data-dir "$work/bot-$strategy" >"$work/out" 2>&1 ||
        fail "--bot $strategy: the run failed" "$work/out"
    grep -q "^bot: taps 1," "$work/out" || fail "--bot $strategy: the bot did not play" "$work/out"
done

for target in "$work/no-such-folder/t.csv" "$work"; do
    "$1" --headless --bot --seconds 5 --timeline "$target" --data-dir "$work/data" >"$work/out" 2>"$work/err"
    code=$?
    [ "$code" -eq 1 ] || fail "timeline $target: expected exit code 1, got $code" "$work/err"
    grep -Fq "cannot write the timeline $target" "$work/err" || fail "timeline $target: no clear message" "$work/err"
    [ ! -e "$work/data/SaveData" ] || fail "timeline $target: the run went ahead and saved"
done
exit 0
