#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
"""Writes a zip as every archive of tevu's release is made.

    reproducible_zip.py IN OUT
    reproducible_zip.py --files OUT FOLDER PREFIX MEMBER...

OUT holds IN's files with the same names and contents (or FOLDER/MEMBER as
PREFIX/MEMBER for each MEMBER), and nothing of the machine or the user that
made them: members sorted by name, owned by root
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


class ReproducibleZip:
    """The zip OUT, written under a temporary name and renamed into place
    when whole."""

    def __init__(self, target):
        self.target = target
        self.partial = target + ".partial"
        seconds = epoch()
        self.dos_time = time.gmtime(seconds)[:6]
        self.extra = extra_fields(seconds)
        self.members = {}

    def add_folder(self, name):
        self.members[name] = (None, True)

    def add_file(self, name, data, executable):
        self.members[name] = (data, executable)

    def write(self):
        with zipfile.ZipFile(self.partial, "w") as new:
            for name in sorted(self.members):
                data, executable = self.members[name]
                info = zipfile.ZipInfo(name, date_time=self.dos_time)
                info.create_system = 3
                info.extra = self.extra
                if data is None:
                    info.external_attr = (stat.S_IFDIR | 0o755) << 16 | 0x10
                    new.writestr(info, b"")
                    continue
                info.external_attr = (stat.S_IFREG | (0o755 if executable else 0o644)) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                new.writestr(info, data, compresslevel=9)
        os.replace(self.partial, self.target)


def rewrite(source, target):
    out = ReproducibleZip(target)
    with zipfile.ZipFile(source) as old:
        for member in old.infolist():
            if member.is_dir():
                out.add_folder(member.filename)
            else:
                out.add_file(member.filename, old.read(member), (member.external_attr >> 16) & 0o111)
    out.write()


def pack_files(target, folder, prefix, members):
    out = ReproducibleZip(target)
    for member in members:
        path = os.path.join(folder, member)
        with open(path, "rb") as file:
            out.add_file(f"{prefix}/{member}", file.read(), os.stat(path).st_mode & 0o111)
    out.write()


def main(argv):
    if len(argv) >= 5 and argv[1] == "--files":
        pack_files(argv[2], argv[3], argv[4], argv[5:])
    elif len(argv) == 3 and not argv[1].startswith("--"):
        rewrite(argv[1], argv[2])
    else:
        sys.exit("usage: reproducible_zip.py IN OUT\n"
                 "       reproducible_zip.py --files OUT FOLDER PREFIX MEMBER...")


if __name__ == "__main__":
    main(sys.argv)
