#!/usr/bin/env bash
# Builds the save-file test peer from tests/interop/*.cs with Mono into the given folder, unless it is up
# to date. Usage: tests/interop/build.sh <output-folder>
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 <output-folder>" >&2
    exit 2
fi
src=$(cd "$(dirname "$0")" && pwd)
out=$1

for tool in mcs mono flock; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool not found: the save interop test needs Mono (Debian packages mono-mcs, mono-runtime)." >&2
        echo "Run scripts/install-deps test." >&2
        exit 1
    fi
done

mkdir -p "$out"
# Test processes run in parallel and all call this; the lock lets one compile while the others wait.
exec 9>"$out/.build.lock"
flock 9

records=$out/Assembly-CSharp.dll
peer=$out/SavePeer.exe
if [ -f "$peer" ] && [ "$records" -nt "$src/SaveRecords.cs" ] && [ "$peer" -nt "$src/SavePeer.cs" ] &&
    [ "$peer" -nt "$records" ] && [ "$peer" -nt "$src/build.sh" ]; then
    exit 0
fi

# Compiled in a scratch folder and moved in, so an interrupted build never looks up to date.
scratch=$(mktemp -d "$out/build.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# The assembly name follows the output file name, and save files name the assembly.
mcs -nologo -warnaserror -target:library -out:"$scratch/Assembly-CSharp.dll" "$src/SaveRecords.cs"
mcs -nologo -warnaserror -target:exe -r:"$scratch/Assembly-CSharp.dll" -out:"$scratch/SavePeer.exe" \
    "$src/SavePeer.cs"
mv -f "$scratch/Assembly-CSharp.dll" "$records"
mv -f "$scratch/SavePeer.exe" "$peer"
