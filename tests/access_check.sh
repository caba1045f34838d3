#!/usr/bin/env bash
# Runs tevu under cachegrind and checks that its own functions (everything
# outside the C library) make at least the data reads and writes that the
# battery lists:
#   reads:  arithmetic 7 x 10000 x 5000 x 4 + shifts 10000 x 18 x 2 = 1400360000
#   writes: the same, plus the stores 4 x 10000 x 10000          = 1800360000
# An optimiser that merges, hoists or drops element accesses brings the counts
# below these totals.
set -euo pipefail

binary=$1
listedReads=1400360000
listedWrites=1800360000

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! valgrind --tool=cachegrind --cache-sim=yes --cachegrind-out-file="$work/counts" \
        "$binary" >"$work/stdout" 2>"$work/valgrind.log"; then
    echo "access check: tevu failed under cachegrind" >&2
    cat "$work/valgrind.log" >&2
    exit 1
fi

# cachegrind's file: an "events:" line naming the columns, then "fn=" lines,
# each followed by lines of "<line number> <count per event>...".
read -r reads writes < <(awk '
    /^events:/ { for (k = 2; k <= NF; ++k) column[$k] = k; next }
    /^fn=/     { name = substr($0, 4); own = (name ~ /(^| )tevu::/ || name == "main"); next }
    /^[0-9]/   { if (own) { reads += $column["Dr"]; writes += $column["Dw"] } }
    END        { printf "%.0f %.0f\n", reads, writes }
' "$work/counts")

echo "data reads by tevu's functions:  $reads (listed: $listedReads)"
echo "data writes by tevu's functions: $writes (listed: $listedWrites)"

status=0
if (( reads < listedReads )); then
    echo "access check: fewer reads than the battery lists" >&2
    status=1
fi
if (( writes < listedWrites )); then
    echo "access check: fewer writes than the battery lists" >&2
    status=1
fi
exit $status
