#!/bin/sh
# The report's resident memory: a sample at every minute it names, and a peak no lower than any of them
# (the system's peak is counted apart from the samples and read lower than a minute's sample).
# Usage: report_memory.sh DIGDEEP
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for seconds in 60 120 660; do
    "$1" --headless --bot --seconds "$seconds" --report --data-dir "$work/$seconds" >"$work/report" 2>"$work/log" ||
        { echo "the $seconds s run failed"; cat "$work/log"; exit 1; }
    line=$(sed -n 's/^resident memory (MiB): //p' "$work/report")
    [ -n "$line" ] || { echo "$seconds s: no memory line"; cat "$work/report"; exit 1; }
    echo "$line" | awk -F', ' -v s="$seconds" '
        { for (i = 1; i <= NF; ++i) { n = split($i, w, " "); v = w[n] + 0; if ($i ~ /^peak /) peak = v; else { ++samples; if (v > most) most = v } } }
        END {
            if (samples < 1 || peak == "") { print s " s: samples or peak missing: " $0; exit 1 }
            if (peak < most) { print s " s: the peak " peak " is lower than a sample " most; exit 1 }
        }' || exit 1
done
exit 0
