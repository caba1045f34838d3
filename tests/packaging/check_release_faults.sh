#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# check_release_faults.sh FAULT PACKAGES BUILD SCRATCH EPOCH CMAKE
#
# Makes a small release in SCRATCH/dist as make-packages.sh makes one: this
# build's .deb and .rpm (PACKAGES, made by test_packages.sh), the static
# tarball of BUILD's tevu and the source release of this tree, both made by
# packaging/release/release_archives.sh, and a zip written by libarchive, as cpack
# writes one, then again by packaging/release/reproducible_zip.py. Their files belong
# to another user than root, with modes of umask 077 and the time of now, as
# an ordinary user's build leaves them, and each archive dated EPOCH
# (SOURCE_DATE_EPOCH where it is set). Then it plants FAULT, a slip that
# would ship a file unlike the README's promise and packaging/targets.tsv's
# names, and checks that check-release.py rejects that file and says why;
# FAULT "none" plants nothing, and the release must pass whole. FAULT is one
# of:
#   none                  nothing: every file passes
#   tar-owner-kept        the static tarball made without --owner=0 --group=0 --numeric-owner
#   tar-uid-kept          ... without --owner=0 alone: the user's uid, by number
#   tar-gid-kept          ... without --group=0 alone: the user's gid, by number
#   tar-mode-kept         the static tarball made without --mode (umask 077's 0600 and 0700)
#   tar-time-kept         the static tarball made without --mtime
#   static-debian-arch    the static tarball named for the Debian architecture (linux-amd64)
#   static-other-processor  the static tarball's bin/tevu built for another processor
#   static-other-folder   the static tarball's folder named for the Debian architecture
#   rpm-left-out          the row's .rpm missing beside its .deb and static tarball
#   source-no-epoch       the source release without its SOURCE_DATE_EPOCH
#   source-other-epoch    the source release's SOURCE_DATE_EPOCH an hour early
#   source-other-commit   the source release's GIT_COMMIT another commit
#   zip-as-libarchive     the zip as libarchive (cpack) writes it: the builder's uid and gid
#   zip-dos-time          the zip's members dated a day early, with no extended time stamp
#   zip-unsorted          the zip's members in reverse order
#   deb-owner-kept        the .deb's data owned by the user who built it
#   rpm-debian-library    an .rpm requiring libbenchmark.so.1debian
#   tar-uname-kept        the static tarball's members owned by uid 0 under another user's name
#   tar-gname-kept        ... by gid 0 under another group's name
#   tar-folder-mode       the static tarball's folders 0700, its files right
#   tar-hard-link         the static tarball holding a hard link
#   tar-unsorted          the static tarball's members in reverse order
#   static-beside-folder  the static tarball holding a file beside its folder
#   static-no-rate        the static tarball without bin/tevu-rate
#   static-other-width    the static tarball's bin/tevu a 32-bit program of the same machine
#   static-left-out       the row's static tarball missing
#   deb-left-out          the row's .deb missing
#   deb-other-name        the .deb named for the .rpm's architecture (x86_64)
#   rpm-other-name        the .rpm named for the Debian architecture (amd64)
#   deb-mode-kept         the .deb's copyright 0600
#   deb-time-kept         the .deb's copyright dated 1970
#   rpm-owner-named       the .rpm's files owned by another user and group, by name
#   rpm-mode-kept         the .rpm's files 0600
#   rpm-time-kept         the .rpm's copyright dated 1970
#   source-no-commit      the source release without its GIT_COMMIT
#   zip-unnamed           the zip under a name the README does not spell out
#   zip-uid-kept          the zip's members owned by uid 1001 in its Unix extra field
#   zip-mode-kept         the zip's files 0600
#   zip-no-unix-mode      the zip's members written as by a system with no Unix modes
#   zip-stamp-time        the zip's extended time stamps a day early, its DOS times right
#   no-dpkg-deb, no-rpm, no-rpm2cpio
#                         the tool missing: check-release.py cannot check (status 2)
#                         and says which Debian package brings it
#   plot-rpm-left-out     tevu-plot's .rpm missing beside its .deb
#   plot-program-left-out tevu-plot's .deb without /usr/bin/tevu-plot
#   plot-in-target        tevu's .deb holding /usr/bin/tevu-plot, which tevu-plot's
#                         package ships
# Each slip has only its one thing wrong: every line the checker says is the
# slip's own message or one of its plain consequences (the rest of a row
# ships without a file the slip renamed or removed).
# and one case of another kind:
#   nested-source-release the source release unpacked inside another git
#                         checkout, where the commit read is the release's own

set -euo pipefail

program=check_release_faults.sh
if [ $# -ne 6 ]; then
    echo "usage: $program FAULT PACKAGES BUILD SCRATCH EPOCH CMAKE" >&2
    exit 2
fi
fault=$1
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)
packages=$(cd "$2" && pwd)
build=$(cd "$3" && pwd)
mkdir -p "$4"
scratch=$(cd "$4" && pwd)
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$5}
export SOURCE_DATE_EPOCH
cmake=$6
export TZ=UTC LC_ALL=C.UTF-8

shopt -s nullglob
tevu_deb=("$packages"/tevu_*.deb)
if [ ${#tevu_deb[@]} -ne 1 ]; then
    echo "$program: $packages holds no tevu .deb: run test_packages.sh first" >&2
    exit 2
fi
deb_name=$(basename "${tevu_deb[0]}")
version=${deb_name#tevu_}
version=${version%%_*}
# The static tarball's machine: the `uname -m` of the .deb's target in the
# table of targets.
source "$source_root/packaging/targets.sh"
deb_arch=${deb_name##*_}
deb_arch=${deb_arch%.deb}
if ! machine=$(target_field "$deb_arch" uname_m); then
    echo "$program: packaging/targets.tsv has no target $deb_arch for $deb_name" >&2
    exit 2
fi

# The commit, as make-packages.sh reads it.
source "$source_root/packaging/release/release_archives.sh"
release_commit "$source_root"

rm -rf "${scratch:?}"/*
dist=$scratch/dist
mkdir -p "$dist"

# as_ordinary_user FOLDER: the files as an ordinary user's build leaves them:
# another owner than root (as root, uid and gid 1001), umask 077, now.
as_ordinary_user() {
    chmod -R go-rwx "$1"
    touch "$1"
    if [ "$(id -u)" -eq 0 ]; then
        chown -R 1001:1001 "$1"
    fi
}

static=tevu-$version-linux-$machine
stage_static() { # NAME
    rm -rf "$scratch/static"
    mkdir -p "$scratch/static/$1/bin"
    cp "$build/tevu" "$build/tevu-rate" "$scratch/static/$1/bin/"
    cp "$source_root/README.md" "$source_root/LICENSE" "$scratch/static/$1/"
    as_ordinary_user "$scratch/static"
}
stage_static "$static"
reproducible_tar "$dist/$static.tar.gz" "$scratch/static" "$static"

zip_folder=tevu-$version-win64
mkdir -p "$scratch/zip/$zip_folder"
cp "$source_root/README.md" "$source_root/LICENSE" "$scratch/zip/$zip_folder/"
as_ordinary_user "$scratch/zip"
(cd "$scratch/zip" && "$cmake" -E tar cf "$scratch/libarchive.zip" --format=zip "$zip_folder")
python3 "$source_root/packaging/release/reproducible_zip.py" "$scratch/libarchive.zip" "$dist/$zip_folder.zip"

(cd "$source_root" && make_source_release "$dist/tevu-$version.tar.gz" "$scratch/source" "tevu-$version")
cp "${tevu_deb[0]}" "$packages"/tevu-[0-9]*.rpm "$dist/"
# tevu-plot's package, the same on every processor, made once per release.
plot_deb=("$packages"/tevu-plot_*_all.deb)
plot_rpm=("$packages"/tevu-plot-*.noarch.rpm)
if [ ${#plot_deb[@]} -ne 1 ] || [ ${#plot_rpm[@]} -ne 1 ]; then
    echo "$program: $packages holds no tevu-plot .deb and .rpm: run test_packages.sh first" >&2
    exit 2
fi
cp "${plot_deb[0]}" "${plot_rpm[0]}" "$dist/"

# repack_deb DEB EDIT...: DEB unpacked, EDIT run in its folder, and packed
# again under its name in the release, owned by root.
repack_deb() {
    local deb=$1
    shift
    rm -rf "$scratch/tree"
    dpkg-deb -R "$deb" "$scratch/tree"
    (cd "$scratch/tree" && "$@")
    dpkg-deb --root-owner-group -b "$scratch/tree" "$dist/$(basename "$deb")" >/dev/null
}

# remake_source_release EDIT...: the source release unpacked, EDIT run in its
# folder, and packed again as the release is.
remake_source_release() {
    rm -rf "$scratch/unpacked"
    mkdir "$scratch/unpacked"
    tar -xzf "$dist/tevu-$version.tar.gz" -C "$scratch/unpacked"
    (cd "$scratch/unpacked/tevu-$version" && "$@")
    reproducible_tar "$dist/tevu-$version.tar.gz" "$scratch/unpacked" "tevu-$version"
}

# rezip WHAT: the zip written again with one slip: its members in reverse
# order, dated a day early in the DOS time alone (no extended time stamp) or
# in the extended time stamp alone, owned by uid 1001, its files 0600, or
# written as by MS-DOS (no Unix mode).
rezip() {
    python3 - "$dist/$zip_folder.zip" "$scratch/rezipped.zip" "$1" <<'PYTHON'
import os, struct, sys, time, zipfile
source, target, what = sys.argv[1:]
epoch = int(os.environ["SOURCE_DATE_EPOCH"])
with zipfile.ZipFile(source) as old, zipfile.ZipFile(target, "w") as new:
    members = old.infolist()
    for member in members[::-1] if what == "reversed" else members:
        data = old.read(member)
        if what == "dos-time":
            member.date_time = time.gmtime(epoch - 86400)[:6]
            member.extra = struct.pack("<HHBBIBI", 0x7875, 11, 1, 4, 0, 4, 0)
        elif what == "stamp-time":
            member.extra = (struct.pack("<HHBI", 0x5455, 5, 1, epoch - 86400) +
                            struct.pack("<HHBBIBI", 0x7875, 11, 1, 4, 0, 4, 0))
        elif what == "uid":
            member.extra = (struct.pack("<HHBI", 0x5455, 5, 1, epoch) +
                            struct.pack("<HHBBIBI", 0x7875, 11, 1, 4, 1001, 4, 0))
        elif what == "mode" and not member.is_dir():
            member.external_attr = (member.external_attr & ~(0o7777 << 16)) | 0o600 << 16
        elif what == "no-unix-mode":
            member.create_system = 0
            member.external_attr &= 0xffff
        new.writestr(member, data)
PYTHON
    mv "$scratch/rezipped.zip" "$dist/$zip_folder.zip"
}

# tar_static OPTION...: the static tarball made with OPTION... in place of
# reproducible_tar's own.
tar_static() {
    tar --sort=name --format=gnu "$@" -C "$scratch/static" -cf - "$static" | gzip -9n >"$dist/$static.tar.gz"
}

# redeb EDIT...: the .deb unpacked, EDIT run in its folder, and packed again
# owned by root as cpack packs it.
redeb() {
    rm -rf "$scratch/tree"
    dpkg-deb -R "${tevu_deb[0]}" "$scratch/tree"
    (cd "$scratch/tree" && "$@")
    dpkg-deb --root-owner-group -b "$scratch/tree" "$dist/$deb_name" >/dev/null
}
# rerpm EDIT...: the .rpm made again with EDIT run in its unpacked tree
# (rebuild_rpm, rebuild_rpm.sh).
source "$here/rebuild_rpm.sh"
rerpm() {
    rebuild_rpm "$dist/$rpm_name" "$scratch/rebuilt.rpm" "$scratch" "$@"
    mv "$scratch/rebuilt.rpm" "$dist/$rpm_name"
}
rpm_name=$(basename "$packages"/tevu-[0-9]*.rpm)
# without TOOL: a PATH of every program but TOOL.
without() {
    mkdir -p "$scratch/bin"
    ln -s /usr/bin/* "$scratch/bin/"
    rm "$scratch/bin/$1"
    export PATH=$scratch/bin
}

also='^$' status_expected=1
case "$fault" in
    none)
        planted="" ;;
    tar-uname-kept)
        planted=$static.tar.gz expected='owner builder:root, not root'
        tar_static --owner=builder:0 --group=root:0 --mtime="@$SOURCE_DATE_EPOCH" --mode='u+rw,go-w,go+rX' ;;
    tar-gname-kept)
        planted=$static.tar.gz expected='owner root:builders, not root'
        tar_static --owner=root:0 --group=builders:0 --mtime="@$SOURCE_DATE_EPOCH" --mode='u+rw,go-w,go+rX' ;;
    tar-folder-mode)
        planted=$static.tar.gz expected='tevu-'"$version"'-linux-'"$machine"': mode 0700, not 0755'
        find "$scratch/static/$static" -type f -exec chmod go+r {} + -exec chmod go+X {} +
        tar_static --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" ;;
    tar-hard-link)
        planted=$static.tar.gz expected='a hard link, which a release holds none of'
        ln "$scratch/static/$static/bin/tevu" "$scratch/static/$static/bin/tevu-linked"
        reproducible_tar "$dist/$static.tar.gz" "$scratch/static" "$static" ;;
    tar-unsorted)
        planted=$static.tar.gz expected='its members are not sorted by name'
        (cd "$scratch/static" && find "$static" | sort -r) >"$scratch/reversed"
        tar --format=gnu --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
            --mode='u+rw,go-w,go+rX' -C "$scratch/static" --no-recursion -T "$scratch/reversed" -cf - |
            gzip -9n >"$dist/$static.tar.gz" ;;
    static-beside-folder)
        planted=$static.tar.gz expected="holds NOTES outside its folder $static/"
        echo planted >"$scratch/static/NOTES"
        as_ordinary_user "$scratch/static"
        tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
            --mode='u+rw,go-w,go+rX' --format=gnu -C "$scratch/static" -cf - NOTES "$static" |
            gzip -9n >"$dist/$static.tar.gz" ;;
    static-no-rate)
        planted=$static.tar.gz expected='holds no program bin/tevu-rate'
        rm "$scratch/static/$static/bin/tevu-rate"
        reproducible_tar "$dist/$static.tar.gz" "$scratch/static" "$static" ;;
    static-other-width)
        # tevu's own ELF header with its class byte saying 32-bit.
        planted=$static.tar.gz expected='holds programs for more than one processor'
        also='holds programs for more than one processor'
        printf '\001' | dd of="$scratch/static/$static/bin/tevu" bs=1 seek=4 conv=notrunc status=none
        reproducible_tar "$dist/$static.tar.gz" "$scratch/static" "$static" ;;
    static-left-out)
        planted=$deb_name expected="ships without $static.tar.gz, which the same target of targets.tsv"
        rm "$dist/$static.tar.gz" ;;
    deb-left-out)
        planted=$rpm_name expected="ships without $deb_name, which the same target of targets.tsv"
        rm "$dist/$deb_name" ;;
    deb-other-name)
        planted=tevu_${version}_$machine.deb expected="is no name of a Linux target of targets.tsv"
        also="ships without $deb_name"
        mv "$dist/$deb_name" "$dist/$planted" ;;
    rpm-other-name)
        planted=tevu-$version-1.$deb_arch.rpm expected="is no name of a Linux target of targets.tsv"
        also="ships without $rpm_name"
        mv "$dist/$rpm_name" "$dist/$planted" ;;
    deb-mode-kept)
        planted=$deb_name expected='./usr/share/doc/tevu/copyright: mode 0600, not 0644 or 0755'
        redeb chmod 600 usr/share/doc/tevu/copyright ;;
    deb-time-kept)
        planted=$deb_name expected='./usr/share/doc/tevu/copyright: dated 1970-01-01 00:00:00 UTC'
        redeb touch -d @0 usr/share/doc/tevu/copyright ;;
    rpm-owner-named)
        planted=$rpm_name expected='owner builder:builders, not root'
        rpm_defattr='%defattr(-,builder,builders,-)' rerpm ;;
    rpm-mode-kept)
        planted=$rpm_name expected='/usr/share/doc/tevu/copyright (header): mode 0600, not 0644 or 0755'
        rerpm chmod 600 usr/share/doc/tevu/copyright ;;
    rpm-time-kept)
        planted=$rpm_name expected='/usr/share/doc/tevu/copyright (header): dated 1970-01-01 00:00:00 UTC'
        rerpm touch -d @0 usr/share/doc/tevu/copyright ;;
    source-no-commit)
        if [ -z "$commit" ]; then
            echo "SKIPPED: this tree names no commit" \
                 "(neither a git checkout nor a source release with GIT_COMMIT)"
            exit 0
        fi
        planted=tevu-$version.tar.gz expected="holds no tevu-$version/GIT_COMMIT"
        remake_source_release rm GIT_COMMIT ;;
    zip-unnamed)
        planted=tevu-$version-windows.zip expected='is named nowhere in README.md'
        mv "$dist/$zip_folder.zip" "$dist/$planted" ;;
    zip-uid-kept)
        planted=$zip_folder.zip expected='owner 1001:0, not root'
        rezip uid ;;
    zip-mode-kept)
        planted=$zip_folder.zip expected='LICENSE: mode 0600, not 0644 or 0755'
        rezip mode ;;
    zip-no-unix-mode)
        planted=$zip_folder.zip expected='a member with no Unix mode, which a release holds none of'
        rezip no-unix-mode ;;
    zip-stamp-time)
        planted=$zip_folder.zip expected="not SOURCE_DATE_EPOCH $SOURCE_DATE_EPOCH"
        rezip stamp-time ;;
    no-dpkg-deb|no-rpm|no-rpm2cpio)
        tool=${fault#no-} package=$tool
        [ "$tool" != dpkg-deb ] || package=dpkg
        planted="" status_expected=2
        expected="check-release: $tool not found: install the Debian package $package"
        without "$tool" ;;
    tar-owner-kept)
        planted=$static.tar.gz expected='not root'
        tar_static --mtime="@$SOURCE_DATE_EPOCH" --mode='u+rw,go-w,go+rX' ;;
    tar-uid-kept)
        planted=$static.tar.gz expected='not root'
        tar_static --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" --mode='u+rw,go-w,go+rX' ;;
    tar-gid-kept)
        planted=$static.tar.gz expected='not root'
        tar_static --owner=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" --mode='u+rw,go-w,go+rX' ;;
    tar-mode-kept)
        planted=$static.tar.gz expected='mode 0600, not 0644 or 0755'
        tar_static --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" ;;
    tar-time-kept)
        planted=$static.tar.gz expected="not SOURCE_DATE_EPOCH $SOURCE_DATE_EPOCH"
        tar_static --owner=0 --group=0 --numeric-owner --mode='u+rw,go-w,go+rX' ;;
    static-debian-arch)
        arch=${deb_name##*_}
        arch=${arch%.deb}
        planted=tevu-$version-linux-$arch.tar.gz expected="is no name of a Linux target of targets.tsv"
        also="ships without $static.tar.gz"
        rm "$dist/$static.tar.gz"
        stage_static "tevu-$version-linux-$arch"
        reproducible_tar "$dist/$planted" "$scratch/static" "tevu-$version-linux-$arch" ;;
    static-other-processor)
        # An ELF header of a 64-bit little-endian AArch64 program (machine 183).
        planted=$static.tar.gz expected='holds programs for more than one processor'
        printf '\177ELF\002\001\001\000\000\000\000\000\000\000\000\000\002\000\267\000' \
            >"$scratch/static/$static/bin/tevu"
        reproducible_tar "$dist/$static.tar.gz" "$scratch/static" "$static" ;;
    static-other-folder)
        arch=${deb_name##*_}
        arch=${arch%.deb}
        planted=$static.tar.gz expected="holds tevu-$version-linux-$arch outside its folder $static/"
        mv "$scratch/static/$static" "$scratch/static/tevu-$version-linux-$arch"
        reproducible_tar "$dist/$static.tar.gz" "$scratch/static" "tevu-$version-linux-$arch" ;;
    rpm-left-out)
        rpm_name=$(basename "$packages"/tevu-[0-9]*.rpm)
        planted=$deb_name expected="ships without $rpm_name, which the same target of targets.tsv"
        rm "$dist/$rpm_name" ;;
    source-no-epoch)
        planted=tevu-$version.tar.gz expected="holds no tevu-$version/SOURCE_DATE_EPOCH"
        remake_source_release rm SOURCE_DATE_EPOCH ;;
    source-other-epoch)
        planted=tevu-$version.tar.gz expected="its SOURCE_DATE_EPOCH is '$((SOURCE_DATE_EPOCH - 3600))'"
        remake_source_release sh -c "echo $((SOURCE_DATE_EPOCH - 3600)) > SOURCE_DATE_EPOCH" ;;
    source-other-commit)
        if [ -z "$commit" ]; then
            echo "SKIPPED: this tree names no commit" \
                 "(neither a git checkout nor a source release with GIT_COMMIT)"
            exit 0
        fi
        planted=tevu-$version.tar.gz expected="its GIT_COMMIT is '0000000000000000000000000000000000000000'"
        remake_source_release sh -c 'echo 0000000000000000000000000000000000000000 > GIT_COMMIT' ;;
    zip-as-libarchive)
        planted=$zip_folder.zip expected='not root'
        also='its members are not sorted by name'
        cp "$scratch/libarchive.zip" "$dist/$planted" ;;
    zip-dos-time)
        planted=$zip_folder.zip expected="not SOURCE_DATE_EPOCH $SOURCE_DATE_EPOCH"
        rezip dos-time ;;
    zip-unsorted)
        planted=$zip_folder.zip expected='its members are not sorted by name'
        rezip reversed ;;
    deb-owner-kept)
        planted=$deb_name expected='not root'
        rm -rf "$scratch/tree"
        dpkg-deb -R "${tevu_deb[0]}" "$scratch/tree"
        if [ "$(id -u)" -eq 0 ]; then
            chown -R 1001:1001 "$scratch/tree"
        fi
        dpkg-deb -b "$scratch/tree" "$dist/$planted" >/dev/null ;;
    rpm-debian-library)
        rpm_name=$(basename "$packages"/tevu-[0-9]*.rpm)
        arch=${rpm_name%.rpm}
        arch=${arch##*.}
        planted=tevu-bench-$version-1.$arch.rpm
        expected="requires libbenchmark.so.1debian()(64bit), a library name that only Debian's builds have"
        mkdir -p "$scratch/rpm"
        printf '%s\n' "Name: tevu-bench" "Version: $version" "Release: 1" "Summary: planted" \
            "License: MIT" "BuildArch: $arch" "Requires: libbenchmark.so.1debian()(64bit)" \
            "%description" "planted" "%files" >"$scratch/rpm/recipe"
        rpmbuild -bb --quiet --target "$arch" --define "_topdir $scratch/rpm" \
            --define "use_source_date_epoch_as_buildtime 1" "$scratch/rpm/recipe" >/dev/null 2>&1
        cp "$scratch"/rpm/RPMS/*/*.rpm "$dist/$planted" ;;
    plot-rpm-left-out)
        planted=$(basename "${plot_deb[0]}") expected="ships without tevu-plot's .rpm"
        rm "$dist/$(basename "${plot_rpm[0]}")" ;;
    plot-program-left-out)
        planted=$(basename "${plot_deb[0]}") expected="lacks /usr/bin/tevu-plot, which packaging/plot-files.tsv lists"
        repack_deb "${plot_deb[0]}" rm usr/bin/tevu-plot ;;
    plot-in-target)
        planted=$deb_name expected="holds /usr/bin/tevu-plot, which tevu-plot's own package ships"
        repack_deb "${tevu_deb[0]}" cp "$source_root/bench/tevu-plot" usr/bin/ ;;
    nested-source-release)
        mkdir "$scratch/clone"
        git -C "$scratch/clone" init -q
        GIT_COMMITTER_DATE=@1000000000 git -C "$scratch/clone" -c user.name=tevu \
            -c user.email=tevu@example.invalid commit -q --allow-empty -m other
        tar -xzf "$dist/tevu-$version.tar.gz" -C "$scratch/clone"
        expected_commit=$commit
        release_commit "$scratch/clone/tevu-$version"
        if [ "$checkout" != no ] || [ "$commit_time" != "$SOURCE_DATE_EPOCH" ] ||
           [ "$commit" != "$expected_commit" ]; then
            echo "$program: in a source release inside another checkout, release_commit reads" \
                 "checkout=$checkout commit=$commit commit_time=$commit_time, not the release's" \
                 "no, $expected_commit, $SOURCE_DATE_EPOCH" >&2
            exit 1
        fi
        echo "$program: a source release inside another checkout names its own commit"
        exit 0 ;;
    *)
        echo "$program: no fault named $fault" >&2
        exit 2 ;;
esac

status=0
python3 "$source_root/packaging/checks/check-release.py" "$dist" --readme "$source_root/README.md" --version "$version" \
    --epoch "$SOURCE_DATE_EPOCH" --commit "$commit" >"$scratch/out" 2>"$scratch/err" || status=$?
if [ $status_expected -eq 2 ]; then
    # It cannot check, says why, and rejects nothing.
    if [ $status -ne 2 ] || [ -s "$scratch/out" ] || ! grep -qxF "$expected" "$scratch/err"; then
        cat "$scratch/out" "$scratch/err" >&2
        echo "$program: $fault: check-release.py exits with status $status, not 2 saying: $expected" >&2
        exit 1
    fi
    echo "$program: $fault: check-release.py cannot check, as it should say"
    exit 0
fi
if [ -z "$planted" ]; then
    if [ $status -ne 0 ]; then
        cat "$scratch/err" >&2
        echo "$program: the release as make-packages.sh makes it fails its checks (status $status)" >&2
        exit 1
    fi
    echo "$program: the release passes: $(tail -n 1 "$scratch/err")"
    exit 0
fi
if [ $status -ne 1 ]; then
    cat "$scratch/err" >&2
    echo "$program: $fault: check-release.py exits with status $status, not 1" >&2
    exit 1
fi
# The planted file rejected for its slip, and nothing rejected for another
# reason.
other=$(grep -E '^check-release: [^ ]+: ' "$scratch/err" | grep -vF -- "$expected" | grep -vE -- "$also" || true)
if ! grep -F "check-release: $planted: " "$scratch/err" | grep -qF -- "$expected" ||
   ! grep -qxF "$planted" "$scratch/out" || [ -n "$other" ]; then
    cat "$scratch/err" >&2
    echo "$program: $fault: check-release.py does not reject $planted saying only: $expected" >&2
    exit 1
fi
echo "$program: $fault: $planted rejected, as it should be"
