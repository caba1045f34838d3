#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# make_packages_outcome_test.sh SOURCE SCRATCH
#
# What make packages makes of targets that cannot be built, three through its
# two lanes: each says why, and the run names every target left out and the
# Debian packages that bring what was missing, exits 1 and leaves nothing of
# them in dist/. It runs in a copy of the tree SOURCE (its files but build/,
# dist/ and .git) whose table of targets names a compiler and an emulator
# that do not exist and a preset that cannot configure.
set -euo pipefail

program=make_packages_outcome_test.sh
if [ $# -ne 2 ]; then
    echo "usage: $program SOURCE SCRATCH" >&2
    exit 2
fi
source=$(cd "$1" && pwd)
rm -rf "$2"
mkdir -p "$2"
scratch=$(cd "$2" && pwd)
fail() { echo "$program: $*" >&2; exit 1; }

tree=$scratch/tree
mkdir "$tree"
tar -C "$source" --exclude=./build --exclude=./dist --exclude=./.git -cf - . | tar -C "$tree" -xf -
# Dated as a source release is, whether SOURCE is one or a checkout.
rm -f "$tree/GIT_COMMIT"
echo 1700000000 >"$tree/SOURCE_DATE_EPOCH"
# amd64's preset, win64's compiler and web's emulator, by column name.
awk -F'\t' -v OFS='\t' '
    /^#/ { print; next }
    !header { for (i = 1; i <= NF; i++) column[$i] = i; header = 1; print; next }
    $1 == "amd64" { $column["preset"] = "tevu-test-no-preset" }
    $1 == "win64" { $column["compiler"] = "tevu-test-no-compiler" }
    $1 == "web" { $column["emulator"] = "tevu-test-no-emulator" }
    { print }' "$source/packaging/targets.tsv" >"$tree/packaging/targets.tsv"

status=0
(cd "$tree" && env -u SOURCE_DATE_EPOCH JOBS=1 PACKAGE_LANES=2 packaging/release/make-packages.sh amd64 win64 web) \
    >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" -eq 1 ] || fail "make packages exited with status $status, not 1: $(cat "$scratch/err")"
for line in \
    "make packages: amd64: failed; nothing of it is released" \
    "make packages: win64: tevu-test-no-compiler is missing or cannot build for it (Debian: apt-get install g++-mingw-w64-x86-64); left out" \
    "make packages: web: tevu-test-no-emulator is missing (Debian: apt-get install qemu-user); left out" \
    "make packages: missing Debian packages: g++-mingw-w64-x86-64 qemu-user " \
    "make packages: not built: amd64 win64 web"; do
    grep -qxF -- "$line" "$scratch/err" || fail "make packages did not say \"$line\"; it said: $(cat "$scratch/err")"
done
[ "$(tail -n 1 "$scratch/err")" = "make packages: not built: amd64 win64 web" ] ||
    fail "make packages' last word is not the targets it left out: $(tail -n 1 "$scratch/err")"
if compgen -G "$tree/dist/*[-_]amd64*" >/dev/null || compgen -G "$tree/dist/*x86_64*" >/dev/null ||
    compgen -G "$tree/dist/*win64*" >/dev/null || compgen -G "$tree/dist/*web*" >/dev/null; then
    fail "dist/ holds files of a target left out: $(ls "$tree/dist")"
fi
echo "$program: the three targets left out, each with its reason, status 1"
