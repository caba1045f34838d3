#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# each_slip.sh 'SLIP...' SCRIPT ARG...
#
# Runs SCRIPT (one of the slip scripts beside this one) once for each SLIP,
# with each @SLIP@ in its ARGs the slip's name, and stops at the first run
# that fails, with its status. The command that tools/plant-faults.sh
# --shadow runs for the checkers' lists: the slips that the fault's note
# (PLANTED_FAULT_NOTE) names go first, so that a caught fault costs about
# one slip.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: each_slip.sh 'SLIP...' SCRIPT ARG..." >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
read -ra slips <<<"$1"
script=$2
shift 2
named=() rest=()
for slip in "${slips[@]}"; do
    if [[ $'\n'${PLANTED_FAULT_NOTE:-}$'\n' =~ [^a-z0-9-]${slip}[^a-z0-9-] ]]; then
        named+=("$slip")
    else
        rest+=("$slip")
    fi
done
for slip in "${named[@]}" "${rest[@]}"; do
    "$here/$script" "${@//@SLIP@/$slip}"
done
