#!/bin/bash
# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# Screens the nodes of one Slurm job for a slow one:
#
#   sbatch --nodes=N [--partition=P] tevu-screen.sbatch DIR [SCREEN-OPTION...]
#
# One task on each node runs tevu-rate on every CPU that Slurm gives it, with
# its report in DIR/<node>.json, the node named as Slurm names it
# (SLURMD_NODENAME); then `tevu-fleet screen DIR SCREEN-OPTION...` judges the
# reports. Its output is the job's output and its status the job's: 0 when no
# node is out, 1 when some node is, 2 when the screen could not judge every
# node (a program missing, a node without a report, a report that is none).
# DIR must be a folder that every node sees at the same path, and hold no
# report yet.
#
# The programs come from PATH as the tevu and tevu-plot packages install
# them: tevu-rate on every node, tevu-fleet where the batch script runs.

#SBATCH --job-name=tevu-screen
#SBATCH --ntasks-per-node=1
#SBATCH --exclusive

program=tevu-screen
fail() {
    echo "$program: $*" >&2
    exit 2
}

if [ $# -lt 1 ] || [ -z "$1" ]; then
    fail "usage: sbatch --nodes=N [--partition=P] tevu-screen.sbatch DIR [SCREEN-OPTION...]"
fi
if [ -z "${SLURM_JOB_ID:-}" ]; then
    fail "not in a Slurm job: submit this script with sbatch"
fi
dir=$1
shift

# A missing program is named before any node spends time measuring.
for needed in tevu-rate:tevu tevu-fleet:tevu-plot; do
    if ! command -v "${needed%%:*}" >/dev/null 2>&1; then
        fail "${needed%%:*} not found on PATH (${PATH}): install the ${needed#*:} package"
    fi
done

mkdir -p -- "$dir" || fail "cannot make the report folder $dir"
dir=$(cd -- "$dir" && pwd) || fail "cannot enter the report folder $dir"
shopt -s nullglob
old=("$dir"/*.json)
if [ ${#old[@]} -gt 0 ]; then
    fail "$dir already holds reports (${old[0]##*/}...): give an empty or new folder"
fi

# Each task runs tevu-rate alone on its node, every CPU of its affinity mask
# its copies' (tevu-rate's default); --whole gives the step every CPU that
# the job holds on the node. Its messages go out with the node's name.
# shellcheck disable=SC2016 # expanded by each task's own shell
srun --whole --ntasks-per-node=1 --kill-on-bad-exit=0 bash -c '
    node=${SLURMD_NODENAME:?}
    if ! command -v tevu-rate >/dev/null 2>&1; then
        echo "'"$program"': $node: tevu-rate not found on PATH ($PATH): install the tevu package" >&2
        exit 2
    fi
    tevu-rate --json "$1/$node.json" >/dev/null 2> >(sed "s/^/$node: /" >&2)
' tevu-screen-task "$dir"

# Every node of the job has its report, or the screen would judge fewer nodes
# than were asked for without saying so.
missing=()
while read -r node; do
    if [ ! -s "$dir/$node.json" ]; then
        missing+=("$node")
    fi
done < <(scontrol show hostnames "$SLURM_JOB_NODELIST")

tevu-fleet screen "$dir" "$@"
status=$?
if [ ${#missing[@]} -gt 0 ]; then
    echo "$program: no report from ${missing[*]}: not screened" >&2
    status=2
fi
exit "$status"
