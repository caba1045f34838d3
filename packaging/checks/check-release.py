#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
"""Checks what the README promises of the release's files in DIST.

    check-release.py DIST --readme README.md --version V --epoch SECONDS [--commit HASH]
                     [--targets packaging/targets.tsv] [--plot-files packaging/plot-files.tsv]

1. Names. Each .deb, .rpm and static tarball (tevu-V-linux-MACHINE.tar.gz)
   is a name of a Linux target of packaging/targets.tsv, the one table of
   targets (tevu_V_TARGET.deb, tevu-V-1.RPM_ARCH.rpm,
   tevu-V-linux-UNAME_M.tar.gz; the README's table of machines shows the
   same names, and a test checks that it does); another package of the same
   source (tevu-bench) takes the name of tevu's of the same target. A
   target's files are shipped whole or not at all, and every program in
   them is built for one processor (the ELF class, byte order and machine
   agree); tevu's own hold its programs, tevu and tevu-rate, each an ELF
   program in a folder bin/. Every other file (the Windows zip, the source
   release) is a name
   that the README spells out.
2. Members. Every member of every archive (tarballs, zips, the .deb's data,
   the .rpm's header and payload) is owned by root (uid and gid 0, or the
   name root), has mode 0644 or 0755 (a folder 0755; a symbolic link any),
   and is dated SECONDS, the commit's time; a tarball's or zip's members are
   sorted by name.
3. A tarball holds one folder named as the tarball is, and nothing beside
   it. The source release tevu-V.tar.gz has tevu-V/SOURCE_DATE_EPOCH
   holding SECONDS and, given HASH, tevu-V/GIT_COMMIT holding HASH.
4. No .rpm requires a library by a name that only Debian's builds have
   (libbenchmark.so.1debian): such a package installs on no RPM
   distribution.
5. tevu-plot's package, the same on every processor (tevu-plot_V_all.deb,
   tevu-plot-V-1.noarch.rpm, names the README spells out), ships as both
   or neither; each holds every file of packaging/plot-files.tsv and no
   program built for a processor, and no package of a target holds one of
   those files.

Each failed check is a line "check-release: FILE: what differs" on standard
error; standard output lists the rejected files, one a line. Exit status 0
when every file passes, 1 when any is rejected, 2 when the check cannot run
(a missing tool, a table of targets that cannot be read).
"""

import argparse
import calendar
import csv
import os
import re
import subprocess
import sys
import tarfile
import time
import zipfile

PROGRAM = "check-release"
# Members a message lists for one archive before it counts the rest.
SHOWN_MEMBERS = 3
# The programs that tevu's .deb, .rpm and static tarball of every Linux
# target hold.
TEVU_PROGRAMS = ("tevu", "tevu-rate")
# The Debian package that brings each tool this check runs.
TOOL_PACKAGES = {"dpkg-deb": "dpkg", "rpm": "rpm", "rpm2cpio": "rpm2cpio"}
# The table of targets, one folder up from this script.
HERE = os.path.dirname(os.path.abspath(__file__))
TARGETS = os.path.normpath(os.path.join(HERE, os.pardir, "targets.tsv"))
# The files of the package that is the same on every processor.
PLOT_FILES = os.path.normpath(os.path.join(HERE, os.pardir, "plot-files.tsv"))


class CannotCheck(Exception):
    """The check cannot run at all: a tool or the table of targets is missing."""


class Member:
    """One archive member as the archive records it; None where it records nothing."""

    def __init__(self, name, kind, mode, uid=None, gid=None, user=None, group=None, mtime=None):
        self.name, self.kind, self.mode = name, kind, mode
        self.uid, self.gid, self.user, self.group, self.mtime = uid, gid, user, group, mtime
        self.head = b""  # a file's first bytes, for a program's ELF header
        self.content = None  # a short file's whole content


def when(seconds):
    return time.strftime("%Y-%m-%d %H:%M:%S UTC", time.gmtime(seconds))


# --- The table of targets, and the names the README spells out. --------------

def read_targets(path, version):
    """The Linux targets of the table, as (target, [its file names]), and the
    ELF machine names of its programs by e_machine."""
    try:
        with open(path, encoding="utf-8", newline="") as table:
            lines = [line for line in table if not line.startswith("#")]
    except OSError as error:
        raise CannotCheck(f"the table of targets cannot be read: {error}")
    rows, machines = [], {}
    for row in csv.DictReader(lines, delimiter="\t"):
        try:
            target, rpm_arch, uname_m = row["target"], row["rpm_arch"], row["uname_m"]
            elf_machine, e_machine = row["elf_machine"], row["e_machine"]
        except KeyError as error:
            raise CannotCheck(f"{path} has no column {error}")
        if rpm_arch == "-":
            continue
        rows.append((target, [f"tevu_{version}_{target}.deb", f"tevu-{version}-1.{rpm_arch}.rpm",
                              f"tevu-{version}-linux-{uname_m}.tar.gz"]))
        machines[int(e_machine)] = elf_machine
    if not rows:
        raise CannotCheck(f"{path} has no Linux target")
    return rows, machines


def read_listed_files(path):
    """The installed paths that packaging/plot-files.tsv lists."""
    try:
        with open(path, encoding="utf-8", newline="") as table:
            lines = [line for line in table if not line.startswith("#")]
    except OSError as error:
        raise CannotCheck(f"the list of tevu-plot's files cannot be read: {error}")
    rows = list(csv.DictReader(lines, delimiter="\t"))
    if not rows or any(not row.get("installed") for row in rows):
        raise CannotCheck(f"{path} lists no file under its header source<TAB>installed")
    return [row["installed"] for row in rows]


def independent_name(name, version):
    """The package of a file that is the same on every processor
    (PACKAGE_V_all.deb, PACKAGE-V-N.noarch.rpm), or None."""
    v = re.escape(version)
    match = re.fullmatch(rf"(tevu(?:-[a-z0-9]+)*)(?:_{v}_all\.deb|-{v}-[0-9]+\.noarch\.rpm)", name)
    return match.group(1) if match else None


def spelled_names(path):
    """Every name the README spells out in backquotes."""
    with open(path, encoding="utf-8") as readme:
        return set(re.findall(r"`([^`\s]+)`", readme.read()))


def table_name(name, version):
    """(package, the name tevu's own file has in the table) for a per-machine
    file; None for any other."""
    v = re.escape(version)
    package = r"(tevu(?:-[a-z0-9]+)*)"
    for pattern, generic in ((rf"{package}_{v}(_[a-z0-9]+\.deb)", "tevu_{}{}"),
                             (rf"{package}-{v}(-[0-9]+\.[a-z0-9_]+\.rpm)", "tevu-{}{}"),
                             (rf"{package}-{v}(-linux-[a-z0-9_]+\.tar\.gz)", "tevu-{}{}")):
        match = re.fullmatch(pattern, name)
        if match:
            return match.group(1), generic.format(version, match.group(2))
    if re.search(r"\.(deb|rpm)$|-linux-.*\.tar\.gz$", name):
        return "", name
    return None


# --- Archive readers: each yields Members. ------------------------------------

def run(command, **options):
    try:
        return subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **options)
    except FileNotFoundError:
        raise CannotCheck(f"{command[0]} not found: install the Debian package "
                          f"{TOOL_PACKAGES.get(command[0], command[0])}")


def finish(process, what):
    error = process.stderr.read().decode(errors="replace").strip()
    if process.wait() != 0:
        raise ValueError(f"{what} failed: {error}")


def kind_of(mode):
    """The kind of file a Unix mode's type bits name."""
    return {0o100000: "file", 0o040000: "folder", 0o120000: "symbolic link"}.get(mode & 0o170000,
                                                                               "special file")


def tar_members(tar):
    kinds = {tarfile.REGTYPE: "file", tarfile.AREGTYPE: "file", tarfile.DIRTYPE: "folder",
             tarfile.SYMTYPE: "symbolic link", tarfile.LNKTYPE: "hard link"}
    for info in tar:
        member = Member(info.name, kinds.get(info.type, "special file"), info.mode & 0o7777,
                        info.uid, info.gid, info.uname, info.gname, int(info.mtime))
        if member.kind == "file":
            member.head = tar.extractfile(info).read(64)
            if info.size <= 64:
                member.content = member.head
        yield member


def tarball_members(path):
    with tarfile.open(path, "r:*") as tar:
        yield from tar_members(tar)


def deb_members(path):
    process = run(["dpkg-deb", "--fsys-tarfile", path])
    with tarfile.open(fileobj=process.stdout, mode="r|*") as tar:
        yield from tar_members(tar)
    finish(process, "dpkg-deb --fsys-tarfile")


def read_exactly(stream, size):
    data = stream.read(size)
    if len(data) != size:
        raise ValueError("its payload ends in the middle of a cpio member")
    return data


def rpm_members(path):
    """The rpm's header (what rpm installs) and its cpio payload."""
    process = run(["rpm", "-qp", "--dump", path])
    output = process.stdout.read().decode()
    finish(process, "rpm -qp --dump")
    for line in output.splitlines():
        # path size mtime digest mode owner group isconfig isdoc rdev symlink
        fields = line.split()
        if len(fields) < 11:  # "(contains no files)"
            continue
        mode = int(fields[4], 8)
        yield Member(f"{fields[0]} (header)", kind_of(mode), mode & 0o7777, user=fields[5], group=fields[6],
                     mtime=int(fields[2]))
    process = run(["rpm2cpio", path])
    stream = process.stdout
    while True:
        header = read_exactly(stream, 110)
        if header[:6] not in (b"070701", b"070702"):
            raise ValueError("its payload is no cpio archive of the new format")
        _, mode, uid, gid, _, mtime, size, _, _, _, _, name_size, _ = (
            int(header[6 + 8 * i:14 + 8 * i], 16) for i in range(13))
        name = read_exactly(stream, name_size)[:-1].decode()
        read_exactly(stream, -(110 + name_size) % 4)
        if name == "TRAILER!!!":
            break
        kind = kind_of(mode)
        member = Member(f"{name} (payload)", kind, mode & 0o7777, uid, gid, mtime=mtime)
        data = read_exactly(stream, size)
        read_exactly(stream, -size % 4)
        member.head = data[:64] if kind == "file" else b""
        yield member
    stream.read()
    finish(process, "rpm2cpio")


def zip_owner(extra):
    """(uid, gid) from the Info-ZIP Unix extra fields, or (None, None)."""
    uid = gid = None
    position = 0
    while position + 4 <= len(extra):
        tag = int.from_bytes(extra[position:position + 2], "little")
        size = int.from_bytes(extra[position + 2:position + 4], "little")
        body = extra[position + 4:position + 4 + size]
        if tag == 0x7875 and len(body) >= 3:  # version, uid size, uid, gid size, gid
            uid_size = body[1]
            uid = int.from_bytes(body[2:2 + uid_size], "little")
            gid_size = body[2 + uid_size]
            gid = int.from_bytes(body[3 + uid_size:3 + uid_size + gid_size], "little")
        elif tag == 0x5855 and len(body) >= 12:  # atime, mtime, uid, gid
            uid = int.from_bytes(body[8:10], "little")
            gid = int.from_bytes(body[10:12], "little")
        position += 4 + size
    return uid, gid


def zip_times(extra):
    """Every time of the extended time stamp field 0x5455."""
    times, position = [], 0
    while position + 4 <= len(extra):
        tag = int.from_bytes(extra[position:position + 2], "little")
        size = int.from_bytes(extra[position + 2:position + 4], "little")
        body = extra[position + 4:position + 4 + size]
        if tag == 0x5455 and body:
            times += [int.from_bytes(body[i:i + 4], "little") for i in range(1, len(body) - 3, 4)]
        position += 4 + size
    return times


def zip_members(path, epoch):
    # The DOS time holds two-second steps and no zone: the epoch's in UTC,
    # its odd second dropped. The extended time stamp holds the second itself.
    dos_epoch = epoch - epoch % 2
    with zipfile.ZipFile(path) as archive:
        for info in archive.infolist():
            mode = info.external_attr >> 16 if info.create_system == 3 else 0
            kind = kind_of(mode) if mode & 0o170000 else "folder" if info.is_dir() else "file"
            uid, gid = zip_owner(info.extra)
            mtime = epoch
            dos_time = calendar.timegm(info.date_time + (0, 0, 0))
            if dos_time != dos_epoch:
                mtime = dos_time
            for stamp in zip_times(info.extra):
                if stamp != epoch:
                    mtime = stamp
            member = Member(info.filename, kind, mode & 0o7777, uid, gid, mtime=mtime)
            if info.create_system != 3:
                member.kind = "member with no Unix mode"
            if kind == "file":
                with archive.open(info) as data:
                    member.head = data.read(64)
            yield member


def members_of(path, epoch):
    name = os.path.basename(path)
    if name.endswith(".deb"):
        return deb_members(path)
    if name.endswith(".rpm"):
        return rpm_members(path)
    if name.endswith(".zip"):
        return zip_members(path, epoch)
    if re.search(r"\.(tar(\.[a-z0-9]+)?|tgz)$", name):
        return tarball_members(path)
    return None


# --- The checks. --------------------------------------------------------------

def member_problems(member, epoch):
    problems = []
    if (member.uid not in (None, 0) or member.gid not in (None, 0) or
            member.user not in (None, "", "root") or member.group not in (None, "", "root")):
        owner = ":".join(str(value) for value in (member.user or member.uid, member.group or member.gid))
        problems.append(f"owner {owner}, not root")
    if member.kind == "file" and member.mode not in (0o644, 0o755):
        problems.append(f"mode {member.mode:04o}, not 0644 or 0755")
    elif member.kind == "folder" and member.mode != 0o755:
        problems.append(f"mode {member.mode:04o}, not 0755")
    elif member.kind not in ("file", "folder", "symbolic link"):
        problems.append(f"a {member.kind}, which a release holds none of")
    if member.mtime is not None and member.mtime != epoch:
        problems.append(f"dated {when(member.mtime)}, not SOURCE_DATE_EPOCH {epoch} ({when(epoch)})")
    return problems


def elf_identity(head, machines):
    if len(head) < 20 or head[:4] != b"\x7fELF" or head[5] not in (1, 2):
        return None
    byte_order = "little" if head[5] == 1 else "big"
    machine = int.from_bytes(head[18:20], byte_order)
    width = {1: "32-bit", 2: "64-bit"}.get(head[4], "?-bit")
    return f"{width} {byte_order}-endian {machines.get(machine, f'ELF machine {machine}')}"


def installed_path(member):
    """Where a package's member is installed: "./usr/bin/x" and
    "/usr/bin/x (payload)" are /usr/bin/x."""
    return "/" + re.sub(r" \((header|payload)\)$", "", member).lstrip("./").rstrip("/")


def is_program(name):
    return re.search(r"(^|/)bin/[^/]+( \((header|payload)\))?$", name) is not None


def missing_programs(programs):
    """Those of tevu's programs that no ELF program of a file is."""
    held = {re.sub(r" \((header|payload)\)$", "", name).rsplit("/", 1)[-1] for name in programs}
    return [program for program in TEVU_PROGRAMS if program not in held]


class Release:
    def __init__(self, dist, version, epoch, commit, machines):
        self.dist, self.version, self.epoch, self.commit = dist, version, epoch, commit
        self.machines = machines
        self.rejected = {}
        self.tarball_seen = {}
        # Each package's installed paths, for the files it must or must not hold.
        self.paths = {}
        # Each file's programs built for a processor, with their identities.
        self.programs = {}

    def reject(self, name, message):
        print(f"{PROGRAM}: {name}: {message}", file=sys.stderr)
        self.rejected.setdefault(name, []).append(message)

    def check_members(self, name):
        """Each member's owner, mode and date; returns each program's ELF identity."""
        members = members_of(os.path.join(self.dist, name), self.epoch)
        if members is None:
            return {}
        programs, faults, count = {}, [], 0
        # The archives the release writes itself list their members sorted
        # by name, each folder before what it holds: in the order of the
        # names' components (tar --sort=name, reproducible_zip.py).
        sorted_by_name = name.endswith((".tar.gz", ".zip"))
        previous, disorder = None, None
        try:
            for member in members:
                count += 1
                key = member.name.rstrip("/").split("/")
                if sorted_by_name and previous and key < previous[0] and not disorder:
                    disorder = f"its members are not sorted by name: {member.name} comes after {previous[1]}"
                previous = (key, member.name)
                self.paths.setdefault(name, set()).add(installed_path(member.name))
                problems = member_problems(member, self.epoch)
                if problems:
                    faults.append(f"{member.name}: {', '.join(problems)}")
                identity = elf_identity(member.head, self.machines)
                if member.kind == "file" and is_program(member.name) and identity:
                    programs[member.name] = identity
                if name.endswith(".tar.gz"):
                    self.tarball_member(name, member)
        except (ValueError, OSError, tarfile.TarError, zipfile.BadZipFile) as error:
            self.reject(name, f"cannot be read: {error}")
            return programs
        if disorder:
            self.reject(name, disorder)
        if faults:
            rest = len(faults) - SHOWN_MEMBERS
            self.reject(name, f"{len(faults)} of its {count} members differ from root, 0644 or 0755 and "
                        f"SOURCE_DATE_EPOCH: " + "; ".join(faults[:SHOWN_MEMBERS]) +
                        (f"; and {rest} more" if rest > 0 else ""))
        return programs

    def tarball_member(self, name, member):
        top = name[:-len(".tar.gz")]
        seen = self.tarball_seen.setdefault(name, {})
        if member.name.rstrip("/") != top and not member.name.startswith(top + "/"):
            seen.setdefault("outside", member.name)
        for field in ("SOURCE_DATE_EPOCH", "GIT_COMMIT"):
            if member.name == f"{top}/{field}":
                seen[field] = (member.content or b"").decode(errors="replace").strip()

    def check_tarball(self, name):
        seen = self.tarball_seen.get(name, {})
        if "outside" in seen:
            self.reject(name, f"holds {seen['outside']} outside its folder {name[:-len('.tar.gz')]}/")
        if name == f"tevu-{self.version}.tar.gz":
            self.check_source_release(name, seen)

    def check_source_release(self, name, seen):
        top = f"tevu-{self.version}"
        epoch = seen.get("SOURCE_DATE_EPOCH")
        if epoch is None:
            self.reject(name, f"holds no {top}/SOURCE_DATE_EPOCH: a build from it would date its files "
                        f"otherwise than the commit ({self.epoch}, {when(self.epoch)})")
        elif epoch != str(self.epoch):
            shown = f" ({when(int(epoch))})" if epoch.isdigit() else ""
            self.reject(name, f"its SOURCE_DATE_EPOCH is {epoch!r}{shown}, not the commit's time "
                        f"{self.epoch} ({when(self.epoch)})")
        if self.commit:
            commit = seen.get("GIT_COMMIT")
            if commit is None:
                self.reject(name, f"holds no {top}/GIT_COMMIT: a build from it would not name the "
                            f"commit {self.commit} in its build record")
            elif commit != self.commit:
                self.reject(name, f"its GIT_COMMIT is {commit!r}, not the commit {self.commit}")

    def check_requires(self, name):
        process = run(["rpm", "-qp", "--requires", os.path.join(self.dist, name)])
        output = process.stdout.read().decode()
        try:
            finish(process, "rpm -qp --requires")
        except ValueError as error:
            self.reject(name, str(error))
            return
        for line in output.splitlines():
            if re.search(r"\.so[^\s(]*debian", line, re.IGNORECASE):
                self.reject(name, f"requires {line}, a library name that only Debian's builds have: "
                            f"it installs on no RPM distribution")


def check_independent(release, names, listed, version):
    """tevu-plot's .deb and .rpm: both or neither, each with every listed
    file and no program built for a processor; no target's package holds a
    listed file."""
    independent = {name: independent_name(name, version) for name in names}
    plot = [name for name in names if independent[name] == "tevu-plot"]
    formats = {name.rsplit(".", 1)[1]: name for name in plot}
    for missing in sorted({"deb", "rpm"} - set(formats)):
        for name in plot:
            release.reject(name, f"ships without tevu-plot's .{missing}: the package is made as both")
    for name in plot:
        paths = release.paths.get(name, set())
        for path in listed:
            if path not in paths:
                release.reject(name, f"lacks {path}, which packaging/plot-files.tsv lists")
        for program, identity in release.programs.get(name, {}).items():
            release.reject(name, f"holds {program}, a {identity} program, in a package the same on "
                           "every processor")
    for name in names:
        if independent[name] is None and name.endswith((".deb", ".rpm")):
            for path in sorted(release.paths.get(name, set()) & set(listed)):
                release.reject(name, f"holds {path}, which tevu-plot's own package ships")


def check(arguments):
    rows, machines = read_targets(arguments.targets, arguments.version)
    spelled = spelled_names(arguments.readme)
    readme = os.path.basename(arguments.readme)
    table = os.path.basename(arguments.targets)
    release = Release(arguments.dist, arguments.version, arguments.epoch, arguments.commit, machines)
    names = sorted(entry.name for entry in os.scandir(arguments.dist) if entry.is_file())
    cell_row = {cell: index for index, (_, cells) in enumerate(rows) for cell in cells}
    # Per row of the table: its files in dist/, each with its programs' processors.
    row_files = {}
    for name in names:
        # A package the same on every processor is a name the README spells
        # out, as the files of no target are.
        per_machine = None if independent_name(name, arguments.version) else table_name(name, arguments.version)
        if per_machine is None:
            if name not in spelled and not name.endswith(".buildinfo"):
                release.reject(name, f"is named nowhere in {readme}, which tells users which file to take")
        elif per_machine[1] not in cell_row:
            targets = ", ".join(target for target, _ in rows)
            release.reject(name, f"is no name of a Linux target of {table} ({targets}), "
                           f"whose names the README's table of machines shows")
        programs = release.check_members(name)
        release.programs[name] = programs
        if per_machine and per_machine[1] in cell_row:
            row_files.setdefault(cell_row[per_machine[1]], []).append((name, programs))
            for program in missing_programs(programs) if per_machine[0] == "tevu" else ():
                release.reject(name, f"holds no program bin/{program}, which tevu's files of every "
                               f"Linux target hold")
        if name.endswith(".tar.gz"):
            release.check_tarball(name)
        if name.endswith(".rpm"):
            release.check_requires(name)
    for index, files in sorted(row_files.items()):
        target, cells = rows[index]
        present = sorted(name for name, _ in files)
        for cell in cells:
            if cell not in present:
                for name in present:
                    release.reject(name, f"ships without {cell}, which the same target of "
                                   f"{table} ({target}) names")
        identities = {}
        for name, programs in files:
            for program, identity in programs.items():
                identities.setdefault(identity, []).append(f"{name}: {program}")
        if len(identities) > 1:
            listing = "; ".join(f"{identity} in {', '.join(where[:2])}"
                                for identity, where in identities.items())
            for name in present:
                release.reject(name, f"its target of {table} ({target}) holds programs for more "
                               f"than one processor: {listing}")
    check_independent(release, names, read_listed_files(arguments.plot_files), arguments.version)
    for name in sorted(release.rejected):
        print(name)
    print(f"{PROGRAM}: {len(names)} files checked, {len(release.rejected)} rejected", file=sys.stderr)
    return 1 if release.rejected else 0


def main():
    parser = argparse.ArgumentParser(prog=PROGRAM, description=__doc__.splitlines()[0])
    parser.add_argument("dist")
    parser.add_argument("--readme", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--epoch", required=True, type=int)
    parser.add_argument("--commit", default="")
    parser.add_argument("--targets", default=TARGETS)
    parser.add_argument("--plot-files", default=PLOT_FILES)
    arguments = parser.parse_args()
    try:
        return check(arguments)
    except CannotCheck as error:
        print(f"{PROGRAM}: {error}", file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main())
