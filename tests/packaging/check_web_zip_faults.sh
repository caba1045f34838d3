#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# check_web_zip_faults.sh FAULT SCRATCH
#
# Makes a web zip as make-packages.sh makes one (reproducible_zip.py --files),
# its tevu.wasm a WASI module of a few bytes that writes tevu's two lines as
# the real one does, plants FAULT and checks that
# packaging/checks/check-web-zip.sh refuses the zip and says why; FAULT
# "none" plants nothing, and the zip must pass. FAULT is one of:
#   none              nothing: the zip passes
#   extra-member      the zip holds a fourth file
#   missing-member    the zip without tevu.js
#   other-folder      the three files in a folder named otherwise than the zip
#   not-a-module      tevu.wasm not a WebAssembly module
#   other-lines       tevu.wasm writing its report line otherwise
#   standard-error    tevu.wasm writing its two lines, and a line on standard error
#   exit-status       tevu.wasm writing its two lines, then exiting with status 1
set -euo pipefail

program=check_web_zip_faults.sh
if [ $# -ne 2 ]; then
    echo "usage: $program FAULT SCRATCH" >&2
    exit 2
fi
fault=$1
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)
mkdir -p "$2"
scratch=$(cd "$2" && pwd)
rm -rf "${scratch:?}"/*
if ! command -v node >/dev/null; then
    echo "SKIPPED: no node (Debian: nodejs) to run the web zip's tevu.wasm"
    exit 0
fi
name=tevu-0.0.0-web
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1000000000}
page=$scratch/page
mkdir -p "$page"
echo '<!doctype html>' >"$page/index.html"
echo '// planted' >"$page/tevu.js"

# module STATUS FD:TEXT...: a WASI module whose _start writes each TEXT to
# FD in turn, then exits with STATUS.
module() {
    /usr/bin/python3 - "$@" <<'PYTHON'
import sys
status, writes = int(sys.argv[1]), [w.split(":", 1) for w in sys.argv[2:]]
def leb(n):
    out = bytearray()
    while True:
        byte, n = n & 0x7f, n >> 7
        out.append(byte | (0x80 if n else 0))
        if not n:
            return bytes(out)
def vector(items):
    return leb(len(items)) + b"".join(items)
def name(text):
    return leb(len(text)) + text.encode()
def section(number, body):
    return bytes([number]) + leb(len(body)) + body
def const(n):
    return b"\x41" + leb(n)  # i32.const, n below 64
data, code, at = b"", b"", 64
for fd, text in writes:
    text = text.encode().decode("unicode_escape").encode()
    iovec = len(data)
    data += at.to_bytes(4, "little") + len(text).to_bytes(4, "little")
    code += const(int(fd)) + const(iovec) + const(1) + const(60) + b"\x10\x00\x1a"  # call fd_write, drop
    at += len(text)
text = b"".join(t.encode().decode("unicode_escape").encode() for _, t in writes)
code += const(status) + b"\x10\x01"  # call proc_exit
i32 = b"\x7f"
types = vector([b"\x60" + vector([i32] * 4) + vector([i32]), b"\x60" + vector([i32]) + vector([]),
                b"\x60" + vector([]) + vector([])])
imports = vector([name("wasi_snapshot_preview1") + name("fd_write") + b"\x00\x00",
                  name("wasi_snapshot_preview1") + name("proc_exit") + b"\x00\x01"])
exports = vector([name("memory") + b"\x02\x00", name("_start") + b"\x00\x02"])
body = vector([]) + code + b"\x0b"
segments = vector([b"\x00" + const(0) + b"\x0b" + vector([bytes([c]) for c in data.ljust(64, b"\0") + text])])
sys.stdout.buffer.write(b"\0asm\1\0\0\0" + section(1, types) + section(2, imports) + section(3, vector([b"\x02"])) +
                        section(5, vector([b"\x00\x01"])) + section(7, exports) +
                        section(10, vector([leb(len(body)) + body])) + section(11, segments))
PYTHON
}
banner='tevu estimating...\n'
files=(index.html tevu.js tevu.wasm)
module 0 "1:$banner" '1:time consumption: 123\n' >"$page/tevu.wasm"
case "$fault" in
    none) expected="" ;;
    extra-member)
        expected="web: the zip holds $name/LICENSE $name/index.html $name/tevu.js $name/tevu.wasm"
        echo planted >"$page/LICENSE"
        files+=(LICENSE) ;;
    missing-member)
        expected="web: the zip holds $name/index.html $name/tevu.wasm"
        files=(index.html tevu.wasm) ;;
    other-folder)
        expected="web: the zip holds tevu-web/index.html"
        folder=tevu-web ;;
    not-a-module)
        expected="web: tevu.wasm failed under node: wasi-run:"
        echo planted >"$page/tevu.wasm" ;;
    other-lines)
        expected="web: tevu.wasm wrote: tevu estimating..."
        module 0 "1:$banner" '1:time consumptiom: 123\n' >"$page/tevu.wasm" ;;
    standard-error)
        expected="web: tevu.wasm wrote: tevu estimating..."
        module 0 "1:$banner" '1:time consumption: 123\n' '2:planted\n' >"$page/tevu.wasm" ;;
    exit-status)
        expected="web: tevu.wasm failed under node: "
        module 1 "1:$banner" '1:time consumption: 123\n' >"$page/tevu.wasm" ;;
    *)
        echo "$program: no fault named $fault" >&2
        exit 2 ;;
esac
/usr/bin/python3 "$source_root/packaging/release/reproducible_zip.py" --files "$scratch/$name.zip" "$page" \
    "${folder:-$name}" "${files[@]}"

status=0
"$source_root/packaging/checks/check-web-zip.sh" "$scratch/$name.zip" "$scratch/work" \
    >"$scratch/out" 2>"$scratch/err" || status=$?
if [ -z "$expected" ]; then
    if [ $status -ne 0 ]; then
        cat "$scratch/err" >&2
        echo "$program: the zip as make-packages.sh makes it fails its check (status $status)" >&2
        exit 1
    fi
    echo "$program: the zip passes: $(cat "$scratch/out")"
    exit 0
fi
if [ $status -ne 1 ] || ! head -n 1 "$scratch/err" | grep -qF -- "$expected"; then
    cat "$scratch/out" "$scratch/err" >&2
    echo "$program: $fault: check-web-zip.sh exits with status $status, not 1 saying: $expected" >&2
    exit 1
fi
echo "$program: $fault: refused, as it should be"
