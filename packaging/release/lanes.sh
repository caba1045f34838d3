# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# run_in_lanes LANES COMMAND ITEM...
#
# Runs `COMMAND ITEM` for each ITEM, at most LANES of them at once, in the
# ITEMs' order, and returns when every one has ended. Each runs in a process
# group of its own with /dev/null as its input. An INT, TERM or HUP that
# reaches the caller stops every group whole, processes started by the
# commands included, and then ends the caller with status 130, 143 or 129;
# the caller's own traps of those signals are back when it returns.
# A command's outcome is what it leaves behind (make-packages.sh: a file of
# each target's); its exit status is not read. Sourced by bash scripts that
# run with set -euo pipefail.
run_in_lanes() {
    local lanes=$1 command=$2 item running=0 callers_traps
    shift 2
    callers_traps=$(trap -p INT TERM HUP)
    lane_groups=()
    trap 'stop_lanes; exit 130' INT
    trap 'stop_lanes; exit 143' TERM
    trap 'stop_lanes; exit 129' HUP
    for item in "$@"; do
        if [[ $running -ge $lanes ]]; then
            wait -n || true
            running=$((running - 1))
        fi
        set -m
        "$command" "$item" </dev/null &
        set +m
        lane_groups+=($!)
        running=$((running + 1))
    done
    wait || true
    trap - INT TERM HUP
    eval "$callers_traps"
}

# stop_lanes: every lane's process group, ended.
stop_lanes() {
    local group
    for group in "${lane_groups[@]}"; do
        kill -TERM -- "-$group" 2>/dev/null || true
    done
    wait || true
}
