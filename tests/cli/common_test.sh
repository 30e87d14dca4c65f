#!/bin/sh
# The helpers every script here sources (common.sh): value reads one report line by its whole key, and fail
# exits with 1, its message first, then the files it names, in full or their ends, then the script's own
# context. Usage: common_test.sh
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
problem() { echo "$1"; [ -n "$2" ] && printf '%s\n' "--- got:" "$2"; exit 1; }

printf 'money: 17\nmoney at start: 5\ncells broken: 21\nhits: 9: odd\n' >"$work/report"
for case in "money|17" "money at start|5" "cells broken|21" "hits|9: odd" "miners|" "cells|"; do
    key=${case%%|*}
    expected=${case#*|}
    got=$(. "$here/common.sh"; value "$key" "$work/report")
    [ "$got" = "$expected" ] || problem "value '$key': expected '$expected'" "$got"
done

seq 1 40 >"$work/long"
# script | expected output (the lines fail prints)
run() {
    out=$(sh -c ". '$here/common.sh'; $1; echo 'went on'" 2>&1)
    code=$?
    [ "$code" -eq 1 ] || problem "'$1': expected exit code 1, got $code" "$out"
    [ "$out" = "$2" ] || problem "'$1': expected:
$2" "$out"
}
run 'fail "the run failed"' 'FAIL: the run failed'
run "fail 'two files' '$work/report' '$work/missing'" "FAIL: two files
--- $work/report
money: 17
money at start: 5
cells broken: 21
hits: 9: odd
--- $work/missing (not there)"
run "fail_tail=2; fail 'the end only' '$work/long'" "FAIL: the end only
--- $work/long (end)
39
40"
run "fail_context() { echo 'and the context'; }; fail_tail=1; fail 'context last' '$work/long'" "FAIL: context last
--- $work/long (end)
40
and the context"
echo "common.sh: all cases as expected"
