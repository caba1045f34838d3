#!/bin/sh
# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# Runs a Windows program under wine, for the Windows build's tests:
#   wine-run.sh PREFIX PROGRAM [ARGUMENT...]
# PREFIX is the build tree's own wine prefix, created on first use. wine runs
# quiet and headless, and is told that the .NET and HTML engines are absent
# so that creating the prefix never waits on a prompt to install them.
set -eu
prefix=$1
shift
WINEPREFIX=$prefix
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$prefix/system.reg" ]; then
    # Tests run in parallel: the first to get here creates the prefix, the
    # others wait for it.
    mkdir -p "$prefix"
    flock "$prefix/.creating" sh -c \
        'test -f "$WINEPREFIX/system.reg" || { wineboot --init && wineserver --wait; }' \
        >/dev/null 2>&1
fi
exec wine "$@"
