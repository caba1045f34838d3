#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# test_packages.sh CPACK BUILD OUTPUT [plot]: makes this build's .deb and
# .rpm packages (with "plot", tevu-plot's too) with cpack into the empty
# folder OUTPUT and checks every one of them with check-package.sh. The test of the packages, as ctest runs it.

set -euo pipefail

program=test_packages.sh
if [ $# -ne 3 ] && { [ $# -ne 4 ] || [ "$4" != plot ]; }; then
    echo "usage: $program CPACK BUILD OUTPUT [plot]" >&2
    exit 2
fi
cpack=$1 build=$2 output=$3 plot=${4:-}
here=$(cd "$(dirname "$0")" && pwd)

# cpack's own messages on a missing tool name no package.
for tool in dpkg-shlibdeps:dpkg-dev rpmbuild:rpm; do
    if ! command -v "${tool%%:*}" >/dev/null 2>&1; then
        echo "$program: ${tool%%:*} not found: install the Debian package ${tool#*:}" >&2
        exit 2
    fi
done

rm -rf "$output"
mkdir -p "$output"
for generator in DEB RPM; do
    if ! "$cpack" -G "$generator" -B "$output" --config "$build/CPackConfig.cmake" \
            > "$output/cpack-$generator.log" 2>&1; then
        cat "$output/cpack-$generator.log" >&2
        echo "$program: cpack -G $generator failed" >&2
        exit 1
    fi
done

# tevu-plot's package, the same on every processor, which a release makes
# once, from one target's build.
for generator in ${plot:+DEB RPM}; do
    if ! "$cpack" -G "$generator" -D CPACK_COMPONENTS_ALL=plot -B "$output" \
            --config "$build/CPackConfig.cmake" > "$output/cpack-plot-$generator.log" 2>&1; then
        cat "$output/cpack-plot-$generator.log" >&2
        echo "$program: cpack -G $generator -D CPACK_COMPONENTS_ALL=plot failed" >&2
        exit 1
    fi
done

shopt -s nullglob
packages=("$output"/*.deb "$output"/*.rpm)
if [ ${#packages[@]} -eq 0 ]; then
    echo "$program: cpack made no package in $output" >&2
    exit 1
fi
# The sums of the tevu programs that ran and passed, which the slips' checks
# of copies of these packages need not run again.
export TEVU_PASSED_RUNS=$output/passed-runs
exec "$here/../../packaging/checks/check-package.sh" "${packages[@]}"
