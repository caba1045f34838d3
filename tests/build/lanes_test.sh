#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# lanes_test.sh LANES-SH SCRATCH
#
# How make-packages.sh runs its targets side by side (run_in_lanes, from
# packaging/release/lanes.sh): two at once, never three, each with /dev/null
# as its input, a failing one no stop to the rest, and an interrupted run
# that leaves none of their processes behind.
set -euo pipefail

program=lanes_test.sh
if [ $# -ne 2 ]; then
    echo "usage: $program LANES-SH SCRATCH" >&2
    exit 2
fi
lanes_sh=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
rm -rf "$2"
mkdir -p "$2"
scratch=$(cd "$2" && pwd)
fail() { echo "$program: $*" >&2; exit 1; }
# A runner still running when the test ends, as after a failure, is ended
# with its lanes.
runner_pid=""
trap '[ -z "$runner_pid" ] || kill -TERM "$runner_pid" 2>/dev/null || true' EXIT

# wait_for FILE: up to a minute, however busy the machine.
wait_for() {
    local tries=0
    until [ -e "$1" ]; do
        tries=$((tries + 1))
        [ "$tries" -le 600 ] || return 1
        sleep 0.1
    done
}
export -f wait_for

# A runner: a script that sources lanes.sh and runs its ITEMs through `item`
# (the body given), in SCRATCH/N, then says "ran".
runner() { # NAME LANES BODY ITEM...
    local name=$1 lanes=$2 body=$3
    shift 3
    mkdir -p "$scratch/$name"
    cat >"$scratch/$name/run.sh" <<SCRIPT
#!/usr/bin/env bash
set -euo pipefail
cd "$scratch/$name"
source "$lanes_sh"
item() {
$body
}
trap 'echo "the caller trap"' TERM
run_in_lanes $lanes item $*
kill -TERM \$\$
echo ran
SCRIPT
    chmod 755 "$scratch/$name/run.sh"
}

# 1. Two at once, never three, in order: a waits until b has started, so the
# two must run at once; b waits until a has ended, and c, the third, finds a
# ended, since it cannot start while a and b both run. d fails and e still
# runs. Each reads its input: /dev/null, at once, though the runner's own is
# a pipe that stays open. The runner's own trap of TERM is back afterwards.
runner order 2 '
    touch "started-$1"
    read -r line || touch "no-input-$1"
    case $1 in
    a) wait_for started-b || exit 1 ;;
    b) wait_for ended-a || exit 1 ;;
    c) [ -e ended-a ] || touch "c-beside-a-and-b" ;;
    d) exit 3 ;;
    esac
    touch "ended-$1"' a b c d e
mkfifo "$scratch/order/input"
exec 3<>"$scratch/order/input"
"$scratch/order/run.sh" <&3 >"$scratch/order/out" 2>&1 &
runner_pid=$!
wait_for "$scratch/order/ended-e" || fail "the items did not all run; a and b never ran at once, or e did not run after d failed"
wait "$runner_pid" || fail "run_in_lanes returned a failure: $(cat "$scratch/order/out")"
exec 3>&-
grep -qx ran "$scratch/order/out" || fail "the runner did not go on after run_in_lanes: $(cat "$scratch/order/out")"
grep -qx "the caller trap" "$scratch/order/out" ||
    fail "the runner's own trap of TERM was not back after run_in_lanes"
[ ! -e "$scratch/order/c-beside-a-and-b" ] || fail "a third item started while two ran"
for item in a b c d e; do
    [ -e "$scratch/order/no-input-$item" ] || fail "item $item read input other than /dev/null"
done

# 2. A TERM or an INT to the runner ends every lane and what it started, and
# the runner with 143 or 130.
for signal in TERM INT; do
    runner "$signal" 2 '
    sleep 1000 &
    echo $! >"sleeper-$1"
    wait' x y z
    # In a group of its own, as a command at a terminal: a script's
    # background commands ignore INT otherwise, and a trap cannot undo that.
    set -m
    "$scratch/$signal/run.sh" >"$scratch/$signal/out" 2>&1 &
    runner_pid=$!
    set +m
    wait_for "$scratch/$signal/sleeper-x" && wait_for "$scratch/$signal/sleeper-y" ||
        fail "the first two lanes did not start"
    kill "-$signal" "$runner_pid"
    status=0
    wait "$runner_pid" || status=$?
    expected=143
    [ "$signal" = TERM ] || expected=130
    [ "$status" -eq "$expected" ] || fail "a $signal ended the runner with status $status, not $expected"
    [ ! -e "$scratch/$signal/sleeper-z" ] || fail "the third lane started after a $signal"
    for lane in x y; do
        sleeper=$(cat "$scratch/$signal/sleeper-$lane")
        tries=0
        while kill -0 "$sleeper" 2>/dev/null; do
            tries=$((tries + 1))
            if [ "$tries" -gt 100 ]; then
                kill "$sleeper" 2>/dev/null || true
                fail "after a $signal, lane $lane's process $sleeper was left running"
            fi
            sleep 0.1
        done
    done
done
echo "$program: two lanes at once, input /dev/null, a failure no stop, TERM and INT stop every lane"
