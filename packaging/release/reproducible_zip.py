#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
"""Writes a zip again as every archive of tevu's release is made.

    reproducible_zip.py IN OUT

OUT holds IN's files with the same names and contents, and nothing of the
machine or the user that made IN: members sorted by name, owned by root
(uid and gid 0 in the Unix extra field), modes 0755 for a program or a
folder and 0644 for anything else, every time SOURCE_DATE_EPOCH (the DOS
time in UTC, and the exact second in the extended time stamp), deflated at
level 9. cpack's own zip takes the owner from the user who builds it and
the order from the file system.
"""

import os
import stat
import struct
import sys
import time
import zipfile


def epoch():
    value = os.environ.get("SOURCE_DATE_EPOCH", "")
    if not value.isdigit():
        sys.exit("reproducible_zip.py: SOURCE_DATE_EPOCH is not set to a number of seconds")
    seconds = int(value)
    # A DOS time holds the years 1980 to 2107, to two seconds.
    if not 315532800 <= seconds < 4354819200:
        sys.exit(f"reproducible_zip.py: SOURCE_DATE_EPOCH {seconds} lies outside a zip's dates")
    return seconds


def extra_fields(seconds):
    # 0x5455 (extended time stamp): the modification time alone, which the
    # local and the central header may both carry. 0x7875 (Info-ZIP Unix):
    # version 1, then a 4-byte uid and a 4-byte gid, both 0.
    stamp = struct.pack("<HHBI", 0x5455, 5, 1, seconds)
    owner = struct.pack("<HHBBIBI", 0x7875, 11, 1, 4, 0, 4, 0)
    return stamp + owner


def main(argv):
    if len(argv) != 3:
        sys.exit("usage: reproducible_zip.py IN OUT")
    source, target = argv[1], argv[2]
    seconds = epoch()
    dos_time = time.gmtime(seconds)[:6]
    extra = extra_fields(seconds)
    with zipfile.ZipFile(source) as old:
        members = sorted(old.infolist(), key=lambda info: info.filename)
        partial = target + ".partial"
        with zipfile.ZipFile(partial, "w") as new:
            for member in members:
                info = zipfile.ZipInfo(member.filename, date_time=dos_time)
                info.create_system = 3
                info.extra = extra
                mode = member.external_attr >> 16
                if member.is_dir():
                    info.external_attr = (stat.S_IFDIR | 0o755) << 16 | 0x10
                    new.writestr(info, b"")
                    continue
                executable = mode & 0o111
                info.external_attr = (stat.S_IFREG | (0o755 if executable else 0o644)) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                new.writestr(info, old.read(member), compresslevel=9)
    os.replace(partial, target)


if __name__ == "__main__":
    main(sys.argv)
