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

# Now and then, with other programs starting beside it, a new wine process
# loses its server before the program's first thread exists: wine then
# writes "wine client error:0: ..." (0: the program has no thread yet) and
# exits with the program never started. That start, and only that one, is
# made again, at most twice. The program's standard error is held until it
# ends to be read for that line; its standard output passes straight
# through. The program ends with this script, whatever ends it (ctest kills
# a test that runs out of time with SIGKILL, which no trap sees): setpriv
# gives it SIGKILL when its parent dies.
errors=$(mktemp)
child=
trap 'rm -f "$errors"' EXIT
trap '[ -z "$child" ] || kill -TERM "$child" 2>/dev/null' HUP INT TERM
# The program keeps this script's standard input (a program started in the
# background would otherwise read /dev/null).
exec 3<&0
attempt=1
while :; do
    setpriv --pdeathsig KILL wine "$@" 2>"$errors" <&3 3<&- &
    child=$!
    status=0
    wait "$child" || status=$?
    # A signal to this script ends wait early: wait for the program itself.
    while kill -0 "$child" 2>/dev/null; do
        status=0
        wait "$child" || status=$?
    done
    child=
    if [ "$status" -ne 0 ] && [ "$attempt" -lt 3 ] &&
       head -n 1 "$errors" | grep -q '^wine client error:0: '; then
        echo "wine-run.sh: wine lost its server before $1 started ($(head -n 1 "$errors")): starting it again" >&2
        attempt=$((attempt + 1))
        continue
    fi
    cat "$errors" >&2
    exit "$status"
done
