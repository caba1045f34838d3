#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# check-web-zip.sh ZIP WORK
#
# Checks the web page's zip, tevu-VERSION-web.zip: it holds the page's three
# files in one folder named as the zip is (index.html, tevu.js, tevu.wasm)
# and nothing else, and its tevu.wasm, unpacked into the scratch folder
# WORK, runs under node's WASI (cmake/wasi-run.mjs) as the page's worker
# runs it in a browser: tevu's two lines on standard output and nothing on
# standard error. A failed check is one line "web: ..." on standard error and
# status 1; a passed one a line on standard output.
set -uo pipefail

if [ $# -ne 2 ]; then
    echo "usage: check-web-zip.sh ZIP WORK" >&2
    exit 2
fi
zip=$1 work=$2
name=$(basename "$zip" .zip)
runner=$(cd "$(dirname "$0")/../.." && pwd)/cmake/wasi-run.mjs
say() { printf 'web: %s\n' "$*" >&2; }

rm -rf "$work"
mkdir -p "$work"
members=$(/usr/bin/python3 -m zipfile -l "$zip" | awk 'NR > 1 { print $1 }' | sort | tr '\n' ' ')
[[ $members == "$name/index.html $name/tevu.js $name/tevu.wasm " ]] ||
    { say "the zip holds $members"; exit 1; }
/usr/bin/python3 -m zipfile -e "$zip" "$work"
node --no-warnings "$runner" "$work/$name/tevu.wasm" >"$work/stdout" 2>"$work/stderr" ||
    { say "tevu.wasm failed under node: $(cat "$work/stderr")"; exit 1; }
# The two lines exactly: the dot keeps the last line end from the command
# substitution.
report='^tevu estimating\.\.\.'$'\n''time consumption: [0-9]+'$'\n''\.$'
[[ $(cat "$work/stdout"; echo .) =~ $report && ! -s $work/stderr ]] ||
    { say "tevu.wasm wrote: $(cat "$work/stdout" "$work/stderr")"; exit 1; }
echo "web: the zip holds the page's three files; tevu.wasm under node: $(tail -n 1 "$work/stdout")"
rm -rf "$work"
