#!/bin/sh
# The bot's play, hashed: after SECONDS of simulated play from a fresh game the game's state (money, levels,
# depth, every miner, cell and piece to the last bit of its floats) hashes to the value tests/data/
# state_hashes.txt gives for SECONDS, in every build.
# Usage: state_hash.sh DIGDEEP SECONDS
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/common.sh"

table="$(dirname "$0")/../data/state_hashes.txt"
expected=$(awk -v s="$2" '$1 == s { print $2 }' "$table")
[ -n "$expected" ] || fail "no expected hash for $2 s in $table"
"$1" --headless --bot --report --seconds "$2" --data-dir "$work/data" >"$work/report" 2>"$work/log" ||
    fail "the run failed" "$work/log"
# The run must have bought, dug and paid, or the hash would vouch for little.
bot=$(value 'bot' "$work/report")
[ "${bot#*purchases }" != "$bot" ] && [ "$(echo "${bot#*purchases }" | cut -d, -f1)" -ge 1 ] ||
    fail "the bot bought nothing" "$work/report"
[ "$(value 'floors taken' "$work/report")" -ge 1 ] || fail "no floor taken" "$work/report"
[ "$(value 'pieces' "$work/report" | sed 's/.*paid //')" -ge 1 ] || fail "no piece paid" "$work/report"
hash=$(value 'state hash' "$work/report")
[ "$hash" = "$expected" ] || fail "state hash $hash after $2 s, expected $expected" "$work/report"
echo "state hash after $2 s: $hash"
