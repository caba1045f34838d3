#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# Plants single faults, one at a time, and says which of them a test command
# catches. A test that no fault can make fail shows nothing.
#
#   tools/plant-faults.sh FAULTS [TEST-COMMAND]        (default: make test)
#
# FAULTS holds one fault a line: a path in the tree, a tab, and a perl
# substitution applied to that whole file (perl -0pi -e, so that a pattern
# may span lines). Blank lines and lines starting with # are skipped. Each
# fault is planted in a fresh clone of the last commit (commit first: the
# working tree's changes are not in it), the test command runs there, and one
# line reports the fault as
#   caught       the command failed;
#   SURVIVED     the command passed: a missing test, or a fault that changes
#                nothing a user could see (say which);
#   NOT PLANTED  the substitution changed nothing (fix the pattern).
# The command's output for each fault stays in build/plant-faults/<run>/N.log
# (the Nth fault of the list), one folder a run. The exit status is 0 only when
# every fault was planted and caught.
set -u

if [ $# -lt 1 ] || [ $# -gt 2 ] || [ ! -r "$1" ]; then
    echo "usage: tools/plant-faults.sh FAULTS [TEST-COMMAND]" >&2
    exit 2
fi
faults=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
command=${2:-make test}
top=$(cd "$(dirname "$0")/.." && pwd)
if ! git -C "$top" rev-parse --verify -q HEAD >/dev/null; then
    echo "plant-faults.sh: $top is not a git clone with a commit" >&2
    exit 2
fi
if [ -n "$(git -C "$top" status --porcelain --untracked-files=no)" ]; then
    echo "plant-faults.sh: uncommitted changes are not in the clones; faults go into $(git -C "$top" log -1 --format=%h)" >&2
fi
logs=$top/build/plant-faults/$(date -u +%Y%m%dT%H%M%S)-$$
mkdir -p "$logs"

count=0 caught=0
while IFS=$'\t' read -r path substitution; do
    [[ -z $path || $path == \#* ]] && continue
    count=$((count + 1))
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/plant-fault.XXXXXX")
    git clone -q "$top" "$scratch/tree"
    log=$logs/$count.log
    before=$(sha256sum "$scratch/tree/$path" 2>/dev/null)
    (cd "$scratch/tree" && perl -0pi -e "$substitution" "$path") 2>"$log"
    if [ "$(sha256sum "$scratch/tree/$path" 2>/dev/null)" = "$before" ]; then
        verdict="NOT PLANTED"
    elif (cd "$scratch/tree" && timeout 3600 bash -c "$command") >"$log" 2>&1; then
        verdict="SURVIVED"
    else
        verdict="caught"
        caught=$((caught + 1))
    fi
    printf '%-12s %s\t%s\n' "$verdict" "$path" "$substitution"
    rm -rf "$scratch"
done <"$faults"

echo "plant-faults.sh: $caught of $count faults caught (logs in $logs)"
[ "$caught" -eq "$count" ]
