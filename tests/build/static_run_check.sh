#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# Runs a statically linked tevu where nothing else is, as on a machine whose C
# library it has never seen: natively in a chroot holding only the program,
# or under the target's qemu-user with an empty folder as the root in which
# qemu looks for the program's interpreter and libraries (-L). A program that
# still needs a dynamic loader or a shared library cannot start there.
# tevu-rate, which must sit beside tevu, is run there too: natively one copy
# of the battery, under an emulator (where a battery takes most of a minute)
# its --version.
#
#   static_run_check.sh TEVU [EMULATOR]
#
# Without an emulator the chroot needs root: another user changes root as root
# of a user namespace of its own (unshare -r); where the kernel allows none,
# the check says so on a line starting "SKIPPED:" (the test's skip
# expression) and stops.
set -euo pipefail

program=$1
emulator=${2:-}

fail() {
    echo "static run check: $*" >&2
    exit 1
}

# What the program asks of the system before its first instruction: a
# dynamic linker (the INTERP header) and shared libraries (NEEDED entries).
static_only() { # PROGRAM
    local headers needed
    headers=$(readelf -lW "$1") || fail "$1 is not an ELF program"
    if grep -q 'INTERP' <<<"$headers"; then
        fail "$1 asks for a dynamic linker: $(grep -o '\[Requesting[^]]*\]' <<<"$headers")"
    fi
    needed=$(readelf -dW "$1" | grep '(NEEDED)' || true)
    if [[ -n $needed ]]; then
        fail "$1 needs shared libraries:"$'\n'"$needed"
    fi
}
# The release's static programs are tevu and tevu-rate, side by side.
rate=$(dirname "$program")/tevu-rate
[[ -f $rate ]] || fail "$rate is missing: the static programs are tevu and tevu-rate, side by side"
static_only "$program"
static_only "$rate"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/root" "$work/empty"
cp "$program" "$work/root/tevu"
cp "$rate" "$work/root/tevu-rate"

if [[ -n $emulator ]]; then
    "$emulator" -L "$work/empty" "$work/root/tevu" >"$work/stdout" 2>"$work/stderr" ||
        fail "tevu failed under $emulator -L (an empty folder): $(cat "$work/stderr")"
    "$emulator" -L "$work/empty" "$work/root/tevu-rate" --version >"$work/rate" 2>&1 ||
        fail "tevu-rate --version failed under $emulator -L (an empty folder): $(cat "$work/rate")"
else
    # Debian keeps chroot in /usr/sbin, which an ordinary user's PATH leaves
    # out; unshare execs whatever name it is given.
    chroot=$(PATH=$PATH:/usr/sbin:/sbin command -v chroot) ||
        fail "no chroot program on PATH, in /usr/sbin or in /sbin (Debian: coreutils)"
    as_root=()
    if [[ $(id -u) -ne 0 ]]; then
        if ! unshare -r true 2>/dev/null; then
            echo "SKIPPED: a chroot needs root or a user namespace (unshare -r), and neither is to be had here"
            exit 0
        fi
        as_root=(unshare -r)
    fi
    "${as_root[@]}" "$chroot" "$work/root" /tevu >"$work/stdout" 2>"$work/stderr" ||
        fail "tevu failed in a chroot holding only itself: $(cat "$work/stderr")"
    "${as_root[@]}" "$chroot" "$work/root" /tevu-rate -n 1 >"$work/rate" 2>&1 ||
        fail "tevu-rate -n 1 failed in a chroot holding only itself: $(cat "$work/rate")"
    grep -qE '^1 copy on CPU [0-9]+: slowest [0-9]+ us' "$work/rate" ||
        fail "tevu-rate -n 1 in a chroot wrote no step:"$'\n'"$(cat "$work/rate")"
fi

# Its two lines and nothing else: the banner, then the figure in microseconds.
if ! printf 'tevu estimating...\n' | cmp -s - <(head -n 1 "$work/stdout") ||
   [[ $(wc -l <"$work/stdout") -ne 2 ]] ||
   ! sed -n 2p "$work/stdout" | grep -qxE 'time consumption: [0-9]+'; then
    fail "tevu wrote something other than its two lines:"$'\n'"$(cat "$work/stdout")"
fi
if [[ -s $work/stderr ]]; then
    fail "tevu wrote to standard error: $(cat "$work/stderr")"
fi
echo "tevu ran on its own and wrote: $(sed -n 2p "$work/stdout")"
echo "tevu-rate ran on its own and wrote: $(tail -n 1 "$work/rate")"
