#!/bin/sh
# The bot's play, hashed: after SECONDS of simulated play the game's state (money, levels, depth, every
# miner, cell and piece to the last bit of its floats) hashes to EXPECTED, the same in every build.
# Usage: state_hash.sh DIGDEEP SECONDS EXPECTED
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/common.sh"

"$1" --headless --bot --report --seconds "$2" --data-dir "$work/data" >"$work/report" 2>"$work/log" ||
    fail "the run failed" "$work/log"
# The run must have bought, dug and paid, or the hash would vouch for little.
[ "$(value 'floors taken' "$work/report")" -ge 10 ] || fail "fewer than 10 floors taken" "$work/report"
[ "$(value 'miner levels' "$work/report" | tr -d ' ')" != "0" ] || fail "no miner merged" "$work/report"
hash=$(value 'state hash' "$work/report")
[ "$hash" = "$3" ] || fail "state hash $hash, expected $3 (see the README on determinism)" "$work/report"
echo "state hash after $2 s: $hash"
