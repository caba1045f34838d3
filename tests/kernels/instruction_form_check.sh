#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# Reads the integer kernels' machine code in an optimised x86 tevu and checks
# the form of their element accesses, which the access counts cannot see:
#
#   - every access to memory is a load or a store of its own (a mov): no
#     load is fused with its operation (`imul (%rdi),%eax`, `div (%rdi)`) and
#     no load, operation and store with each other (`add %esi,(%rdi)`). The
#     register hand-over in loadElem is what keeps each compiler from doing
#     so; without it clang fuses the steps that g++ leaves apart, and the two
#     builds no longer issue the same instructions for the same accesses;
#   - the int16 kernels sign-extend each element in its load (movswl) and
#     never in an instruction of their own (cwtl, movswl %ax,%eax): on some
#     cores a zero-extending load of a just-stored element, then an
#     extension, costs several times the sign-extending load.
#
# Stack accesses (a counter spilled beside the loop) are not the kernels'
# element accesses and are left out.
#
#   instruction_form_check.sh OBJDUMP TEVU
set -euo pipefail

objdump=$1
binary=$2

"$objdump" -d --no-show-raw-insn -C "$binary" | awk '
    # A function header: "0000000000001c00 <void tevu::...::arithArray<(tevu::Slot)0>()>:"
    /^[0-9a-f]+ <.*>:$/ {
        kernel = ""
        if (match($0, /(shift|store|arith)Array<\(tevu::Slot\)[0-3]>/)) {
            kernel = substr($0, RSTART, RLENGTH)
            seen[kernel] = 1
        }
        next
    }
    kernel == "" { next }
    /^ *[0-9a-f]+:\t/ {
        split($0, field, "\t")
        instruction = field[2]
        mnemonic = instruction
        sub(/ .*/, "", mnemonic)
        operands = substr(instruction, length(mnemonic) + 1)
        gsub(/^ +| +$/, "", operands)

        touchesMemory = (operands ~ /\(/ && operands !~ /%[re]sp/ &&
                         mnemonic !~ /^(lea|nop|call|j|data16|cs|xchg|ret)/)
        if (touchesMemory && mnemonic !~ /^mov/) {
            printf "%s: an access fused with its operation: %s\n", kernel, instruction
            faults++
        }

        int16 = (kernel ~ /^(shift|arith)Array<\(tevu::Slot\)0>$/)
        ownExtension = (mnemonic ~ /^(cwtl|cwde|cbtw|cbw)$/ ||
                        (mnemonic ~ /^movs[bw]/ && operands ~ /^%/))
        if (int16 && ownExtension) {
            printf "%s: an element sign-extended after its load: %s\n", kernel, instruction
            faults++
        }
    }
    END {
        expected = 12
        found = 0
        for (k in seen) found++
        if (found != expected) {
            printf "found %d of the %d integer kernel functions (shiftArray, storeArray, arithArray of slots 0 to 3)\n", found, expected
            faults++
        }
        exit (faults > 0 ? 1 : 0)
    }
'
