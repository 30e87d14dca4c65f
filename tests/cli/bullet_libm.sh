#!/bin/sh
# The Bullet the game links calls none of the C library's sines, cosines, inverses, exponentials or powers:
# their last bits differ between glibc and musl (and glibc's between CPUs), so every such call must have
# gone to the game's portable ones (src/engine/physics/BulletLibm.h). sqrtf and fmodf are exact and may stay.
# Usage: bullet_libm.sh LIBRARY...   (NM names the symbol lister: emnm for the browser build's; default nm)
. "$(dirname "$0")/common.sh"

[ $# -ge 1 ] || fail "usage: bullet_libm.sh LIBRARY..."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail_tail=40
for library in "$@"; do
    case "$library" in
        *.so*) "${NM:-nm}" -u -D "$library" ;;
        *) "${NM:-nm}" -u "$library" ;;
    esac || fail "nm cannot read $library"
done >"$work/undefined"
awk '{ print $NF }' "$work/undefined" | sed 's/@.*//' |
    grep -E '^(sin|cos|tan|sincos|asin|acos|atan|atan2|sinh|cosh|tanh|exp|exp2|expm1|log|log2|log10|log1p|pow|cbrt|hypot)[fl]?$' |
    sort -u >"$work/leaked"
[ ! -s "$work/leaked" ] || fail "Bullet calls the C library's $(tr '\n' ' ' <"$work/leaked")" "$work/undefined"
grep -q 'digdeep_bullet_sinf' "$work/undefined" || fail "Bullet does not call the portable sine" "$work/undefined"
echo "Bullet's trigonometry and powers are the game's own"
