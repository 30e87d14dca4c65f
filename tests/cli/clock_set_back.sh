#!/bin/sh
# A clock set back (the time file an hour ahead of it) leaves the later time in LastSave.txt, in a headless
# run that claims no time away as in one that does.
# Usage: clock_set_back.sh DIGDEEP
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail_context() { [ -f "$work/err" ] && tail -n 15 "$work/err"; }
. "$(dirname "$0")/common.sh"
recorded() { sed -n 's/^saved_at=\([0-9]*\).*/\1/p' "$1/SaveData/LastSave.txt"; }

"$1" --headless --seconds 0 --data-dir "$work/fresh" >/dev/null 2>&1 || fail "no fresh save"
ahead=$(( $(date +%s) + 3600 ))
for args in "--seconds 0" "--seconds 2" "--seconds 2 --bot" "--seconds 0 --away 600"; do
    rm -rf "$work/d"; cp -r "$work/fresh" "$work/d"
    printf 'saved_at=%s.000\n' "$ahead" >"$work/d/SaveData/LastSave.txt"
    # shellcheck disable=SC2086
    "$1" --headless $args --data-dir "$work/d" >/dev/null 2>"$work/err" || fail "$args: the run failed"
    kept=$(recorded "$work/d")
    [ "$kept" = "$ahead" ] || fail "$args: the time of the save moved from $ahead to $kept"
done
exit 0
