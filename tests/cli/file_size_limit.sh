#!/bin/sh
# A file-size limit (ulimit -f) smaller than the save fails the save as a full disk does: the run plays to
# its end and reports, says the save could not be written, exits with an error and leaves the previous save
# and its time as they were, with no temporary file beside them. A limit smaller than the log too: the log
# stops with a warning on the terminal and the rest goes the same way.
# Usage: file_size_limit.sh DIGDEEP
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/common.sh"
data="$work/data"
"$1" --headless --bot --seconds 600 --data-dir "$data" >/dev/null 2>"$work/first.log" ||
    fail "the first run did not save" "$work/first.log"
cp "$data/SaveData/GameSave.comp3" "$work/save"
cp "$data/SaveData/LastSave.txt" "$work/time"
[ "$(wc -c <"$work/save")" -gt 30000 ] || fail "the first run's save is smaller than the limits below"

# Blocks of 512 or 1024 bytes, as the shell counts them: under the save either way, over the log or not.
for blocks in 28 2; do
    (ulimit -f "$blocks" && exec "$1" --headless --bot --seconds 600 --report --data-dir "$data") \
        >"$work/report" 2>"$work/log"
    code=$?
    [ "$code" -eq 1 ] || fail "limit $blocks: expected exit code 1, got $code" "$work/log"
    grep -q '^frames: 36000$' "$work/report" || fail "limit $blocks: no report of the whole run" "$work/report"
    grep -q "^\[error\] Could not write the save file .*: File too large; the previous save is kept\.$" \
        "$work/log" || fail "limit $blocks: the failed save is not told" "$work/log"
    cmp -s "$data/SaveData/GameSave.comp3" "$work/save" || fail "limit $blocks: the previous save changed"
    cmp -s "$data/SaveData/LastSave.txt" "$work/time" || fail "limit $blocks: the time of the save changed"
    [ "$(ls "$data/SaveData")" = "$(printf 'GameSave.comp3\nGameSave.lock\nLastSave.txt')" ] ||
        fail "limit $blocks: files left beside the save: $(ls "$data/SaveData")"
done
grep -q '^\[warning\] The log file could not be written (File too large)' "$work/log" ||
    fail "a limit under the log's size: the log's failure is not told" "$work/log"

# Without the limit the same folder saves again.
"$1" --headless --seconds 1 --data-dir "$data" >/dev/null 2>"$work/log" || fail "no save after the limit" "$work/log"
exit 0
