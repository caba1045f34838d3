#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# each_slip.sh SCRIPT PACKAGES BUILD SCRATCH 'SLIP...' [ARG...]
#
# Runs SCRIPT (check_package_faults.sh or check_release_faults.sh, beside
# this one) for each SLIP, as SCRIPT SLIP PACKAGES BUILD SCRATCH/SLIP ARG...,
# and stops at the first that fails, with its status. The command that
# tools/plant-faults.sh --shadow runs for the checkers' lists: the slips that
# the fault's note (PLANTED_FAULT_NOTE) names go first, so that a caught
# fault costs about one slip.
set -euo pipefail

if [ $# -lt 5 ]; then
    echo "usage: each_slip.sh SCRIPT PACKAGES BUILD SCRATCH 'SLIP...' [ARG...]" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
script=$1 packages=$2 build=$3 scratch=$4
read -ra slips <<<"$5"
shift 5
named=() rest=()
for slip in "${slips[@]}"; do
    if [[ $'\n'${PLANTED_FAULT_NOTE:-}$'\n' =~ [^a-z0-9-]$slip[^a-z0-9-] ]]; then
        named+=("$slip")
    else
        rest+=("$slip")
    fi
done
for slip in "${named[@]}" "${rest[@]}"; do
    "$here/$script" "$slip" "$packages" "$build" "$scratch/$slip" "$@"
done
