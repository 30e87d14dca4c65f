#!/bin/sh
# The log goes to a file in the data folder; the terminal shows only warnings and errors, or everything with
# --verbose. Each start keeps the run before as digdeep.old.log: never more than two logs in the folder.
# Usage: log_file.sh DIGDEEP
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/common.sh"
data="$work/data"
log="$data/digdeep.log"

"$1" --headless --seconds 1 --report --data-dir "$data" >"$work/quiet.report" 2>"$work/quiet.err" ||
    fail "the first run failed" "$work/quiet.err"
grep -qx '\[info\] Save not found, create new empty save!' "$log" || fail "the log file lacks the start-up:" "$log"
[ ! -s "$work/quiet.err" ] || fail "a run without problems printed on the terminal:" "$work/quiet.err"
cp "$log" "$work/first.log"
cp -r "$data" "$work/twin"

"$1" --headless --seconds 1 --report --verbose --data-dir "$data" >"$work/verbose.report" 2>"$work/verbose.err" ||
    fail "the --verbose run failed" "$work/verbose.err"
grep -q '^\[info\] ' "$work/verbose.err" || fail "--verbose printed no information:" "$work/verbose.err"
cmp -s "$work/verbose.err" "$log" || fail "--verbose printed other lines than the log file has" "$work/verbose.err" "$log"
cmp -s "$work/first.log" "$data/digdeep.old.log" || fail "the first run's log was not kept" "$data/digdeep.old.log"
# The report on stdout is the same with and without --verbose, but for what the machine's speed decides.
"$1" --headless --seconds 1 --report --data-dir "$work/twin" >"$work/twin.report" 2>/dev/null || fail "the twin run failed"
timing='^(wall seconds|frame cost|worst frame|resident memory)'
grep -Ev "$timing" "$work/twin.report" >"$work/a"
grep -Ev "$timing" "$work/verbose.report" >"$work/b"
grep -q '^frames: 60$' "$work/a" || fail "no report" "$work/a"
cmp -s "$work/a" "$work/b" || fail "--verbose changed the report" "$work/a" "$work/b"

"$1" --headless --seconds 0 --data-dir "$data" >/dev/null 2>&1 || fail "the third run failed"
cmp -s "$work/verbose.err" "$data/digdeep.old.log" || fail "the second run's log was not kept" "$data/digdeep.old.log"
[ "$(ls "$data" | grep -c log)" -eq 2 ] || fail "not two logs in the folder: $(ls "$data")"
exit 0
