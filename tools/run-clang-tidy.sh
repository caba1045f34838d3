#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# Runs clang-tidy (.clang-tidy) over every C++ source of src/ and bench/, each
# with the compile database of a preset that builds it, and exits non-zero on
# any finding. Run from anywhere in the tree:
#   tools/run-clang-tidy.sh [PRESET...]
# The presets default to release, soft-ext80, then every other target's of
# packaging/targets.tsv in the table's order: the cross targets with a
# platform unit of their own, windows, and wasm (its unit and the WASI stack
# guard). Each is configured (not built) into
# build/tidy-<preset>, with the tests left out. A file is checked with the
# first preset whose database holds it: release has the x86 unit, the
# kernels, the software unit and the benchmarks; soft-ext80 checks the
# kernels and the x86 unit again with the software ext80 backend
# (software_ext80.hpp); each cross preset its own
# processor's unit, parsed by clang for that target (clang reads the target
# from the cross compiler's name in the database, and finds that compiler's
# headers and C library itself). windows checks the Windows units, parsed
# for mingw-w64 with the search list its g++ gives, which clang does not find
# by itself. src/platform/generic.cpp is built by no preset: it is checked
# with release's flags.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
program=run-clang-tidy.sh
source packaging/targets.sh

tidy=${CLANG_TIDY:-clang-tidy-14}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
if ! command -v "$tidy" >/dev/null; then
    echo "run-clang-tidy.sh: $tidy not found (Debian, Ubuntu: clang-tidy-14)" >&2
    exit 1
fi
if [ $# -gt 0 ]; then
    presets=("$@")
else
    presets=(release soft-ext80)
    for target in $(target_names); do
        preset=$(target_field "$target" preset)
        [ "$preset" = release ] || presets+=("$preset")
    done
fi

declare -A checkedWith=()
# Files a preset checks again although an earlier one has: soft-ext80 builds
# the kernels and the x86 unit with the software ext80 backend, so their
# headers take the other branch (platform/software_ext80.hpp); i386 builds
# the x86 unit without SSE, so without MXCSR.
declare -A recheck=([soft-ext80]='^src/(kernels/|platform/x86\.cpp$)'
                    [i386]='^src/platform/x86\.cpp$')
# What clang needs to be told to parse a preset's files, beyond its database.
declare -A extraArgs=()
windows_compiler=$(target_field win64 compiler)
if command -v "$windows_compiler" >/dev/null; then
    extraArgs[build/tidy-$(target_field win64 preset)]="--extra-arg=--target=$(target_field win64 triplet)$(
        "$windows_compiler" -xc++ -E -v /dev/null 2>&1 |
        sed -n '/#include <...> search starts here:/,/End of search list./s/^ \(\/.*\)/\1/p' |
        grep -vE '/include(-fixed)?$' | sed 's/^/ --extra-arg=-isystem/' |
        tr -d '\n')"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for preset in "${presets[@]}"; do
    build=build/tidy-$preset
    if ! cmake --preset "$preset" -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
            -DTEVU_BUILD_TESTS=OFF >"$work/configure.log" 2>&1; then
        cat "$work/configure.log" >&2
        echo "run-clang-tidy.sh: cannot configure the preset $preset" >&2
        exit 1
    fi
    # The database's sources under src/ and bench/, relative to the root.
    python3 - "$build/compile_commands.json" "$root" >"$work/files" <<'EOF'
import json, os, sys
root = sys.argv[2] + os.sep
for entry in json.load(open(sys.argv[1])):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(root) and path[len(root):].split(os.sep)[0] in ("src", "bench"):
        print(path[len(root):])
EOF
    while read -r file; do
        if [ -n "${checkedWith[$file]:-}" ]; then
            pattern=${recheck[$preset]:-}
            [ -n "$pattern" ] && [[ $file =~ $pattern ]] || continue
            checkedWith[$file]+=", $preset"
        else
            checkedWith[$file]=$preset
        fi
        printf '%s\t%s\n' "$build" "$file" >>"$work/jobs"
    done < <(sort -u "$work/files")
done

# A source that no preset builds gets the flags of the first preset's
# neighbouring file: clang-tidy infers them from the database. Only on a
# whole run: a run of chosen presets checks what they build.
[ $# -eq 0 ] && while read -r file; do
    if [ -z "${checkedWith[$file]:-}" ]; then
        checkedWith[$file]="${presets[0]} (inferred flags)"
        printf '%s\t%s\n' "build/tidy-${presets[0]}" "$file" >>"$work/jobs"
    fi
done < <(git ls-files 'src/*.cpp' 'bench/*.cpp' 2>/dev/null || find src bench -name '*.cpp' | sort)

for file in $(printf '%s\n' "${!checkedWith[@]}" | sort); do
    printf '  %-40s %s\n' "$file" "${checkedWith[$file]}"
done

# One clang-tidy per file, side by side; the findings in file order.
checkOne() {
    local log extra
    log="$work/$(echo "$2" | tr / _).log"
    read -r -a extra <<<"$(grep -F "$1"$'\t' "$work/extra" | cut -f2)"
    if ! "$tidy" --quiet -p "$1" "${extra[@]}" "$2" >"$log" 2>&1; then
        echo "$2" >>"$work/failed"
    fi
}
for build in "${!extraArgs[@]}"; do
    printf '%s\t%s\n' "$build" "${extraArgs[$build]}" >>"$work/extra"
done
touch "$work/extra"
export -f checkOne
export tidy work
tr '\t' '\n' <"$work/jobs" | xargs -d '\n' -n 2 -P "$jobs" bash -c 'checkOne "$@"' _

if [ -s "$work/failed" ]; then
    for file in $(sort "$work/failed"); do
        grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' \
            "$work/$(echo "$file" | tr / _).log" || true
    done
    # The files that hold the findings: a header's finding shows in every
    # source that includes it.
    where=$(cat "$work"/*.log | sed -n -E 's#^([^ :]+):[0-9]+:[0-9]+: (warning|error):.*#\1#p' |
            sed "s#^$root/##; s#/[^/]*/\.\./#/#g" | sort -u | tr '\n' ' ')
    echo "run-clang-tidy.sh: findings in ${where:-the sources $(sort "$work/failed" | tr '\n' ' ')}" >&2
    exit 1
fi
echo "run-clang-tidy.sh: ${#checkedWith[@]} files, no finding"
