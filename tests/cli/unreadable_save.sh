#!/bin/sh
# A save file that cannot be read (garbage bytes, a valid save cut short, an empty file): the log tells it as
# an error, the file is kept aside under a new name with its bytes intact, and a fresh game starts and saves.
# Usage: unreadable_save.sh DIGDEEP SAVEDUMP
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/common.sh"

# A valid save of a game with progress in it, to cut short.
"$1" --headless --seconds 90 --data-dir "$work/valid" >/dev/null 2>"$work/valid.log" || fail "making a save failed" "$work/valid.log"
valid="$work/valid/SaveData/GameSave.comp3"
size=$(wc -c <"$valid")
head -c $((size / 2)) "$valid" >"$work/truncated"
head -c 4096 /dev/zero | tr '\0' 'x' >"$work/garbage"
printf '\000\001\002\003\377\376garbage' >>"$work/garbage"
: >"$work/empty"

for case in garbage truncated empty; do
    data="$work/$case.data"
    save="$data/SaveData/GameSave.comp3"
    mkdir -p "$data/SaveData"
    cp "$work/$case" "$save"
    "$1" --headless --seconds 0 --report --data-dir "$data" >"$work/$case.report" 2>"$work/$case.log" ||
        fail "$case: the start failed" "$work/$case.log"
    grep -qx '\[error\] Filed to load save file!' "$work/$case.log" || fail "$case: no error in the log:" "$work/$case.log"
    grep -qx '\[error\] Filed to load save file!' "$data/digdeep.log" || fail "$case: no error in the log file:" "$data/digdeep.log"
    grep -qx '\[info\] Save not found, create new empty save!' "$data/digdeep.log" ||
        fail "$case: no fresh start in the log file:" "$data/digdeep.log"
    set -- "$1" "$2" "$save".unreadable-*
    aside=$3
    [ $# -eq 3 ] && [ -f "$aside" ] || fail "$case: not one file kept aside beside $save"
    cmp "$work/$case" "$aside" || fail "$case: the file kept aside is not the unreadable file"
    grep -Fq "kept as $aside" "$data/digdeep.log" || fail "$case: the log does not say where the file went:" "$work/$case.log"
    "$2" "$save" >"$work/$case.dump" || fail "$case: the fresh save does not read back"
    [ "$(sed -n 2,4p "$work/$case.dump" | tr '\n' ' ')" = "Money 0 Level 1 levels 6 " ] ||
        fail "$case: the new save is not a fresh game:" "$work/$case.dump"
    [ "$(value levels "$work/$case.report")" = "hire 1, minecart 1, conveyor 1, merge 1, income 1" ] &&
        [ "$(value 'miner levels' "$work/$case.report")" = "0" ] || fail "$case: not a fresh game:" "$work/$case.report"
done
exit 0
