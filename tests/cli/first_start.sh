#!/bin/sh
# The first start in an empty data folder: the log file says no save was found (the terminal, which shows
# only warnings and errors, does not), and start-up and quit leave a save of six fresh records with mine 1
# current, its first miner in it.
# Usage: first_start.sh DIGDEEP SAVEDUMP
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/common.sh"
save="$work/data/SaveData/GameSave.comp3"
mkdir "$work/data"

"$1" --headless --seconds 0 --report --data-dir "$work/data" >"$work/report" 2>"$work/log" ||
    fail "the first start failed" "$work/log"
log="$work/data/digdeep.log"
grep -qx '\[info\] Save not found, create new empty save!' "$log" || fail "no 'Save not found' in the log file:" "$log"
! grep -q '^\[error\]' "$log" || fail "errors in the log of a first start:" "$log"
! grep -q '^\[info\]' "$work/log" || fail "information on the terminal without --verbose:" "$work/log"
[ -f "$save" ] || fail "no save file at $save"
"$2" "$save" >"$work/dump" || fail "the save does not read back"

# Mine 1 current, the starting balance, six records numbered 1 to 6, every level and count at 1.
[ "$(sed -n 2,4p "$work/dump" | tr '\n' ' ')" = "Money 0 Level 1 levels 6 " ] || fail "wrong save header:" "$work/dump"
[ "$(grep -c '^LevelData$' "$work/dump")" -eq 6 ] || fail "not six records:" "$work/dump"
[ "$(sed -n 's/^mineIndex //p' "$work/dump" | tr '\n' ' ')" = "1 2 3 4 5 6 " ] || fail "records not numbered 1 to 6:" "$work/dump"
for field in mergeLevel incomeLevel addMinerLevel trolleyLevel conveyorLevel minersCount; do
    [ "$(grep -c "^$field 1$" "$work/dump")" -eq 6 ] || fail "$field is not 1 in every record:" "$work/dump"
done
# The first miner is hired at start-up and saved at quit; the other mines were never played.
[ "$(sed -n 's/^miners //p' "$work/dump" | tr '\n' ' ')" = "1 0 0 0 0 0 " ] || fail "wrong crews:" "$work/dump"
grep -qx 'MinerData 0' "$work/dump" || fail "mine 1's miner is not of level 0:" "$work/dump"
grep -qx 'miner levels: 0' "$work/report" || fail "the report shows another crew:" "$work/report"
exit 0
