#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# Runs tevu once under cachegrind and checks, kernel by kernel, that each of
# the 15 array kernels makes at least the data reads and writes that it lists
# and at most those plus what its loop control can add. Each kernel's rows are
# compiled into a function of their own (shiftArray<S>, storeArray<S>,
# arithArray<S>, kept out of line), so each kernel's counts are its own.
#
#   access_check.sh TEVU [--software-ext80]
#
# Listed work per kernel (10000 rows each; every read-modify-write is one read
# and one write):
#   shift on an s-byte slot: s inner iterations x 2 elements       -> 10000 x 2s reads and writes
#   store:                   10000 writes per row                    -> 0 reads, 100000000 writes
#   arithmetic:              5000 inner iterations x 4 steps         -> 200000000 reads and writes
#
# What a kernel's function may add, from its loop control and state:
#   once per kernel: the return address and the callee-saved registers pushed
#     at entry and popped at exit (at most 8 on x86-64), and the calls to
#     acquire and release the test array: at most 32 reads and 32 writes;
#   per row: the front index, back index, array pointer and inner counter fit
#     in registers; a compiler may spill one of them across the row: at most
#     1 read and 1 write per row, 10000 of each;
#   per inner iteration: nothing, since the counter and divisor are in
#     registers, except on the x87 ext80 row: the x87 takes no immediate
#     operand, so the step of 2 of its real counter may be read from memory:
#     at most 1 read per inner iteration, 50000000 reads.
# With the software ext80 unit (--software-ext80) the ext80 row's arithmetic
# is ordinary code that keeps its state where it likes: that row gets no
# upper bound.
#
# An optimiser that merges, hoists or drops an access brings a kernel below
# its listed counts; one that adds an access per inner iteration (a spilled
# element or counter) brings it above its bound. The whole battery's totals
# are checked too: at least 1400360000 reads and 1800360000 writes by tevu's
# own functions.
set -euo pipefail

binary=$1
softwareExt80=0
if [[ ${2:-} == --software-ext80 ]]; then
    softwareExt80=1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! valgrind --tool=cachegrind --cache-sim=yes --cachegrind-out-file="$work/counts" \
        "$binary" >"$work/stdout" 2>"$work/valgrind.log"; then
    echo "access check: tevu failed under cachegrind" >&2
    cat "$work/valgrind.log" >&2
    exit 1
fi

# cachegrind's file: an "events:" line naming the columns, then "fn=" lines,
# each followed by lines of "<line number> <count per event>...". Prints one
# line per kernel function, "<family> <slot number> <reads> <writes>", and
# last "total <reads> <writes>" over tevu's own functions.
awk '
    /^events:/ { for (k = 2; k <= NF; ++k) column[$k] = k; next }
    /^fn=/ {
        name = substr($0, 4)
        own = (name ~ /(^| )tevu::/ || name == "main")
        kernel = ""
        if (match(name, /(shift|store|arith)Array<\(tevu::Slot\)[0-9]>/)) {
            kernel = substr(name, RSTART, RLENGTH)
            sub(/Array<\(tevu::Slot\)/, " ", kernel)
            sub(/>/, "", kernel)
        }
        next
    }
    /^[0-9]/ {
        if (own) { reads += $column["Dr"]; writes += $column["Dw"] }
        if (kernel != "") { kr[kernel] += $column["Dr"]; kw[kernel] += $column["Dw"] }
    }
    END {
        for (k in kr) printf "%s %.0f %.0f\n", k, kr[k], kw[k]
        printf "total %.0f %.0f\n", reads, writes
    }
' "$work/counts" >"$work/kernels"

# The battery's array kernels: family, slot number (the order of tevu::Slot:
# int16 0, int32 1, long32 2, int64 3, float32 4, float64 5, ext80 6), name,
# listed reads, listed writes, extra reads allowed per inner iteration.
kernels=(
    "shift 0 int16   40000     40000     0"
    "shift 1 int32   80000     80000     0"
    "shift 2 long32  80000     80000     0"
    "shift 3 int64   160000    160000    0"
    "store 0 int16   0         100000000 0"
    "store 1 int32   0         100000000 0"
    "store 2 long32  0         100000000 0"
    "store 3 int64   0         100000000 0"
    "arith 0 int16   200000000 200000000 0"
    "arith 1 int32   200000000 200000000 0"
    "arith 2 long32  200000000 200000000 0"
    "arith 3 int64   200000000 200000000 0"
    "arith 4 float32 200000000 200000000 0"
    "arith 5 float64 200000000 200000000 0"
    "arith 6 ext80   200000000 200000000 50000000"
)
perKernel=32
perRow=10000

status=0
printf '%-14s %12s %12s   %s\n' kernel reads writes "(listed reads, writes)"
for entry in "${kernels[@]}"; do
    read -r family slot name listedReads listedWrites innerReads <<<"$entry"
    counts=$(awk -v f="$family" -v s="$slot" '$1 == f && $2 == s { print $3, $4 }' "$work/kernels")
    if [[ -z $counts ]]; then
        echo "access check: no function ${family}Array for slot $name: inlined or renamed" >&2
        status=1
        continue
    fi
    read -r reads writes <<<"$counts"
    printf '%-14s %12s %12s   (%s, %s)\n' "$family/$name" "$reads" "$writes" "$listedReads" "$listedWrites"
    maxReads=$((listedReads + perKernel + perRow + innerReads))
    maxWrites=$((listedWrites + perKernel + perRow))
    if [[ $softwareExt80 == 1 && $name == ext80 ]]; then
        maxReads=-1
        maxWrites=-1
    fi
    if (( reads < listedReads || writes < listedWrites )); then
        echo "access check: $family/$name makes fewer accesses than it lists" >&2
        status=1
    fi
    if (( maxReads >= 0 && (reads > maxReads || writes > maxWrites) )); then
        echo "access check: $family/$name makes more accesses than its loop control allows" \
             "(at most $maxReads reads, $maxWrites writes)" >&2
        status=1
    fi
done

read -r _ reads writes < <(grep '^total ' "$work/kernels")
echo "data reads by tevu's functions:  $reads (listed: 1400360000)"
echo "data writes by tevu's functions: $writes (listed: 1800360000)"
# reads:  arithmetic 7 x 10000 x 5000 x 4 + shifts 10000 x (2 + 4 + 4 + 8) x 2 = 1400360000
# writes: the same, plus the stores 4 x 10000 x 10000                          = 1800360000
if (( reads < 1400360000 || writes < 1800360000 )); then
    echo "access check: the battery makes fewer accesses than it lists" >&2
    status=1
fi
exit $status
