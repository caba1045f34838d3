#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# Plants single faults, one at a time, and says which of them a test command
# catches. A test that no fault can make fail shows nothing.
#
#   tools/plant-faults.sh [--shadow] FAULTS [TEST-COMMAND]   (default: make test)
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
# With --shadow, for scripts whose tests need no build, each fault is planted
# in a shadow of the working tree instead: a scratch folder of links to the
# tree's files, but for a planted copy of the one file and real folders on
# its path, so that a script that finds its siblings through its own path
# (as cd resolves it, "$(cd "$here/../.." && pwd)", not the kernel) finds the
# planted copy; no clone, no rebuild. The command runs in the
# shadow's root, given the comment lines just above the fault in
# PLANTED_FAULT_NOTE (a command may run first the tests that the note names).
# The command's output for each fault stays in build/plant-faults/<run>/N.log
# (the Nth fault of the list; PLANT_FAULTS_LOGS=FOLDER for another folder than
# build/plant-faults), one folder a run. The exit status is 0 only when every
# fault was planted and caught.
set -u

shadow=no
if [ "${1:-}" = --shadow ]; then
    shadow=yes
    shift
fi
if [ $# -lt 1 ] || [ $# -gt 2 ] || [ ! -r "$1" ]; then
    echo "usage: tools/plant-faults.sh [--shadow] FAULTS [TEST-COMMAND]" >&2
    exit 2
fi
faults=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
command=${2:-make test}
top=$(cd "$(dirname "$0")/.." && pwd)
if [ $shadow = no ]; then
    if ! git -C "$top" rev-parse --verify -q HEAD >/dev/null; then
        echo "plant-faults.sh: $top is not a git clone with a commit" >&2
        exit 2
    fi
    if [ -n "$(git -C "$top" status --porcelain --untracked-files=no)" ]; then
        echo "plant-faults.sh: uncommitted changes are not in the clones; faults go into $(git -C "$top" log -1 --format=%h)" >&2
    fi
fi
logs=${PLANT_FAULTS_LOGS:-$top/build/plant-faults}/$(date -u +%Y%m%dT%H%M%S)-$$
mkdir -p "$logs"

# shadow_tree PATH TREE: TREE as links to the top's entries, PATH a copy and
# each folder above it a folder of links.
shadow_tree() {
    local path=$1 tree=$2 folder="" part entry
    local -a parts
    IFS=/ read -ra parts <<<"$path"
    mkdir -p "$tree"
    for part in "${parts[@]}"; do
        for entry in "$top$folder"/* "$top$folder"/.[!.]*; do
            [ -e "$entry" ] || [ -L "$entry" ] || continue
            [ "${entry##*/}" = "$part" ] || ln -s "$entry" "$tree$folder/${entry##*/}"
        done
        folder=$folder/$part
        if [ -d "$top$folder" ]; then
            mkdir "$tree$folder"
        else
            cp -p "$top$folder" "$tree$folder"
        fi
    done
}

count=0 caught=0 note=""
while IFS=$'\t' read -r path substitution; do
    if [[ $path == \#* ]]; then
        note+=${note:+$'\n'}$path
        continue
    fi
    if [[ -z $path ]]; then
        note=""
        continue
    fi
    count=$((count + 1))
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/plant-fault.XXXXXX")
    if [ $shadow = yes ]; then
        shadow_tree "$path" "$scratch/tree"
    else
        git clone -q "$top" "$scratch/tree"
    fi
    log=$logs/$count.log
    before=$(sha256sum "$scratch/tree/$path" 2>/dev/null)
    (cd "$scratch/tree" && perl -0pi -e "$substitution" "$path") 2>"$log"
    if [ "$(sha256sum "$scratch/tree/$path" 2>/dev/null)" = "$before" ]; then
        verdict="NOT PLANTED"
    elif (cd "$scratch/tree" && PLANTED_FAULT_NOTE=$note timeout 3600 bash -c "$command") >"$log" 2>&1; then
        verdict="SURVIVED"
    else
        verdict="caught"
        caught=$((caught + 1))
    fi
    printf '%-12s %s\t%s\n' "$verdict" "$path" "$substitution"
    rm -rf "$scratch"
    note=""
done <"$faults"

echo "plant-faults.sh: $caught of $count faults caught (logs in $logs)"
[ "$caught" -eq "$count" ]
