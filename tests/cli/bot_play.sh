#!/bin/sh
# The bot plays a fresh game for MINUTES simulated minutes with the pieces' road audited after every frame:
# it earns and spends, the floors go by, the wallet adds up, the timeline agrees with the report, and the
# run quits and saves. From 30 minutes on every kind of upgrade must have been bought.
# Then the game restarts on that save and quits at once: everything comes back as it was saved.
# Usage: bot_play.sh DIGDEEP SAVEDUMP MINUTES   (DIGDEEP_BOT_MINUTES in the environment overrides MINUTES)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/common.sh"
minutes=${DIGDEEP_BOT_MINUTES:-$3}
save="$work/data/SaveData/GameSave.comp3"

"$1" --headless --bot --check --report --seconds $((minutes * 60)) --timeline "$work/timeline.csv" \
    --data-dir "$work/data" >"$work/first" 2>"$work/first.log" || fail "the bot's run failed" "$work/first" "$work/first.log"
[ "$(value check "$work/first")" = "passed" ] || fail "the pieces' road check failed:" "$work/first"

# Earned, spent, and the wallet adds up: start + income - what the purchases took = the balance at quit.
income=$(value income "$work/first")
money=$(value money "$work/first")
bot=$(value bot "$work/first")  # taps T, purchases P, paid X
taps=$(echo "$bot" | sed 's/^taps \([0-9]*\),.*/\1/')
purchases=$(echo "$bot" | sed 's/.* purchases \([0-9]*\),.*/\1/')
paid=$(echo "$bot" | sed 's/.* paid \([0-9]*\)$/\1/')
[ "$taps" -eq $((minutes * 20)) ] || fail "the bot tapped $taps times in $minutes minutes, not every 3 s:" "$work/first"
[ "$income" -gt 0 ] && [ "$purchases" -gt 0 ] && [ "$paid" -gt 0 ] || fail "nothing earned or spent:" "$work/first"
[ $(($(value 'money at start' "$work/first") + income - paid)) -eq "$money" ] || fail "the wallet does not add up:" "$work/first"
bought=0
for kind in hire minecart conveyor merge income; do
    times=$(value "$kind bought at minutes" "$work/first")
    [ "$times" != none ] || { [ "$minutes" -lt 30 ] || fail "no $kind bought in $minutes minutes:" "$work/first"; continue; }
    bought=$((bought + $(echo "$times" | tr ',' '\n' | wc -l)))
done
[ "$bought" -eq "$purchases" ] || fail "$purchases purchases but $bought levels bought:" "$work/first"
[ "$(value 'floors taken' "$work/first")" -ge 5 ] || fail "hardly any floors dug:" "$work/first"

# The timeline: a header and a row per minute from 0; its income adds up to the report's, its last row is
# the state at quit, and every row names the stage that holds the mine back.
[ "$(head -n 1 "$work/timeline.csv")" = "minute,money,income_per_minute,depth,floors,miners,hire,minecart,conveyor,merge,income,loose,stack,slowest" ] ||
    fail "wrong timeline header:" "$work/timeline.csv"
[ "$(tail -n +2 "$work/timeline.csv" | cut -d, -f1 | tr '\n' ' ')" = "$(seq -s ' ' 0 "$minutes") " ] ||
    fail "not a row per minute:" "$work/timeline.csv"
[ "$(tail -n +2 "$work/timeline.csv" | awk -F, '{ s += $3 } END { print s }')" -eq "$income" ] ||
    fail "the timeline's income is not the report's:" "$work/timeline.csv" "$work/first"
last=$(tail -n 1 "$work/timeline.csv")
levels=$(value levels "$work/first" | sed 's/[a-z]* //g; s/, /,/g')
[ "$last" = "$minutes,$money,$(echo "$last" | cut -d, -f3),$(value depth "$work/first"),$(value 'floors taken' "$work/first"),$(value miners "$work/first"),$levels,$(value 'loose pieces' "$work/first"),$(value stack "$work/first"),$(echo "$last" | cut -d, -f14)" ] ||
    fail "the timeline's last row is not the state at quit:" "$work/timeline.csv" "$work/first"
tail -n +2 "$work/timeline.csv" | cut -d, -f14 | grep -vqxE 'crew|minecart|conveyor' &&
    fail "a row names no stage:" "$work/timeline.csv"

# The save at quit holds what the report shows.
"$2" "$save" >"$work/first.dump" || fail "the save does not read back" "$work/first.log"
grep -qx "Money $money" "$work/first.dump" || fail "the save holds another balance" "$work/first"

# Restart on that save, and quit at once.
"$1" --headless --report --seconds 0 --data-dir "$work/data" >"$work/second" 2>"$work/second.log" ||
    fail "the restart failed" "$work/second.log"
! grep -q 'Save not found' "$work/data/digdeep.log" || fail "the restart did not find the save:" "$work/data/digdeep.log"
for key in money depth 'camera height' levels miners 'miner levels' 'floor cells' 'cells waiting'; do
    [ "$(value "$key" "$work/first")" = "$(value "$key" "$work/second")" ] ||
        fail "$key did not come back: $(value "$key" "$work/first") at quit, $(value "$key" "$work/second") after the restart"
done
# Loose pieces and the stack come back as saved; the minecart's load and a piece flying into a bucket
# were saved on top of the stack.
[ "$(value 'loose pieces' "$work/second"), stack $(value stack "$work/second")" = "$(value 'saved pieces' "$work/first" | sed 's/^loose //')" ] ||
    fail "loose pieces or the stack did not come back:" "$work/first" "$work/second"
# The restart saves again at quit: the same save, to the bit, but for what a restore makes anew. The rails'
# next height and the bucket loop's height are written but never read (the conveyor starts from its scene
# values each time). The layers below the floor are generated again from the depth, so their heights may
# differ in the last bit from the ones the mine reached layer by layer: their number, places across and
# kinds come back exactly, and the floor's cells entirely.
"$2" "$save" >"$work/second.dump" || fail "the second save does not read back" "$work/second.log"
kept() {
    grep -v '^conveyorRailsPosition \|^conveyorCheckPositionsY ' "$1" |
        awk '/^remainingCellsOnFloor /{ floor = $2 } /^cells /{ left = $2; i = 0; print; next }
             left > 0 && /^MineCellData /{ if (i >= floor) $3 = "-"; i++; left-- } { print }'
}
kept "$work/first.dump" >"$work/first.kept"
kept "$work/second.dump" >"$work/second.kept"
# A loose piece the restore finds outside the mine, or on another's place, is put back on its floor as a
# fallen one is (at the floor's height): the only pieces that may have moved, and few of them.
[ "$(wc -l <"$work/first.kept")" = "$(wc -l <"$work/second.kept")" ] ||
    fail "the restored game saved another number of records:" "$work/first.kept" "$work/second.kept"
paste -d '|' "$work/first.kept" "$work/second.kept" | awk -F'|' '
    { split($2, after, " ") }
    after[1] == "currentY" { floor = after[2] }
    $1 != $2 {
        split($1, before, " ")
        if (before[1] != "MineResourceData" || after[1] != "MineResourceData" || before[5] != after[5] ||
            after[3] != floor) { print "< " $1; print "> " $2; bad = 1; next }
        moved++
    }
    END { if (moved > 3) print moved " pieces moved"; exit bad || moved > 3 }' >"$work/dump.diff" ||
    fail "the restored game saved something else:" "$work/dump.diff"
exit 0
