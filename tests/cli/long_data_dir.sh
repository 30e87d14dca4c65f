#!/bin/sh
# A data folder whose path is so long that the save beside it cannot be opened (the system takes paths of
# up to 4095 characters): the game plays, says that the path is too long and that nothing can be saved,
# claims no save kept or unreadable, and exits with an error.
# Usage: long_data_dir.sh DIGDEEP
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/common.sh"

# A folder path of exactly $1 characters under $work.
deep_path() {
    path="$work"
    while [ $((${#path} + 201)) -lt "$1" ]; do path="$path/$(printf '%0200d' 0)"; done
    printf '%s/%s' "$path" "$(printf "%0$(($1 - ${#path} - 1))d" 0)"
}

# 4070: the save's path fits, its temporary file's does not. 4072: the first too long for the save. 4087:
# its folder too. 4095: the longest folder there can be.
for length in 4070 4072 4080 4087 4095; do
    data=$(deep_path "$length")
    [ ${#data} -eq "$length" ] || fail "the test made a path of ${#data} characters, not $length"
    # --verbose: the folder may be too deep for the log file too, and every line must be looked at.
    "$1" --headless --seconds 2 --report --verbose --data-dir "$data" >"$work/report" 2>"$work/log"
    code=$?
    [ "$code" -eq 1 ] || fail "$length: expected exit code 1, got $code" "$work/log"
    grep -q '^\[error\] Cannot save: the save file.s path is too long' "$work/log" ||
        fail "$length: the log does not say the path is too long" "$work/log"
    grep -q "^frames: 120$" "$work/report" || fail "$length: the game did not play" "$work/report"
    ! grep -Eiq 'could not be read|left in place|unreadable|kept|Filed to load' "$work/log" ||
        fail "$length: the log tells of a save that does not exist" "$work/log"
done
exit 0
