# shellcheck shell=sh
# Sourced by the scripts of tests/cli: how a script fails, and how it reads the game's --report.

# fail MESSAGE [FILE...]: says what went wrong, shows each FILE (its last $fail_tail lines when that is
# set) and what the script's own fail_context function adds, if it has one, and exits with 1.
fail() {
    echo "FAIL: $1"
    shift
    for file in "$@"; do
        if [ ! -f "$file" ]; then
            echo "--- $file (not there)"
        elif [ -n "$fail_tail" ]; then
            echo "--- $file (end)"
            tail -n "$fail_tail" "$file"
        else
            echo "--- $file"
            cat "$file"
        fi
    done
    if command -v fail_context >/dev/null 2>&1; then fail_context; fi
    exit 1
}

# value KEY FILE: what follows "KEY: " on the report line that starts with it.
value() { sed -n "s/^$1: //p" "$2"; }
