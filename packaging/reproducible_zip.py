#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

"""Writes a zip archive whose bytes depend on its members' names and contents
alone, for the release:

    reproducible_zip.py OUTPUT FOLDER PREFIX MEMBER...

Each MEMBER (a file in FOLDER) goes in as PREFIX/MEMBER, in the order of
their names, deflated at level 9, dated SOURCE_DATE_EPOCH (in UTC; a zip
cannot date anything before 1980), with mode 0644 and no extra fields, so no
owner, no second time stamp and no file system's notes. The archive holds no
folder entries and no comment.
"""

import os
import sys
import time
import zipfile


def main():
    if len(sys.argv) < 5:
        sys.exit("usage: reproducible_zip.py OUTPUT FOLDER PREFIX MEMBER...")
    output, folder, prefix, members = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    epoch = os.environ.get("SOURCE_DATE_EPOCH", "")
    if not epoch.isdigit():
        sys.exit("reproducible_zip.py: SOURCE_DATE_EPOCH is not a number of seconds")
    date = max(time.gmtime(int(epoch))[:6], (1980, 1, 1, 0, 0, 0))
    with zipfile.ZipFile(output, "w") as archive:
        for member in sorted(members):
            entry = zipfile.ZipInfo(f"{prefix}/{member}", date_time=date)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.create_system = 3  # Unix, so that the mode below is read
            entry.external_attr = 0o100644 << 16
            with open(os.path.join(folder, member), "rb") as source:
                archive.writestr(entry, source.read(), compresslevel=9)


if __name__ == "__main__":
    main()
