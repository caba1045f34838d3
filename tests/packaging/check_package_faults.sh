#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# check_package_faults.sh FAULT PACKAGES BUILD SCRATCH
#
# Plants one fault into a copy of this build's good packages (PACKAGES, made
# by test_packages.sh) and checks that check-package.sh rejects the copy and
# says why. Each fault is one thing a packaging slip could ship; a checker
# that let it pass would not be checking that. FAULT is one of:
#   man-page-uncompressed  tevu's manual page stored as plain roff
#   comment-section        tevu with the compilers' .comment section
#   wrong-output           /usr/bin/tevu a program that prints other lines
#   no-build-note          /usr/bin/tevu without its section .tevubld, the build's
#                          description
#   software-unit          /usr/bin/tevu's section .tevubld naming the software ext80
#                          unit, as a build with TEVU_SOFT_EXT80 would
#   other-processor        the .deb labelled as arm64
#   copyright-broken       the copyright's license text with bare empty lines
#   extra-dependency       tevu depending on a library beyond C and C++'s
#   unused-override        a lintian override for a tag that never comes
#   wrong-file-name        the .deb and .rpm under CPack's generic names
#   rpm-no-packager        the .rpm made again with no Packager tag
#   bench-other-list       /usr/bin/tevu-bench listing other benchmarks
# and in tevu-plot's package, the same on every processor:
#   plot-elf-inside        /usr/bin/tevu-plot a program built for a processor
#   plot-program-left-out  the .deb without /usr/bin/tevu-plot and its page
#   plot-program-broken    /usr/bin/tevu-plot failing as it starts (a module
#                          it cannot import)
#   plot-no-scipy          the .deb without its Recommends: python3-scipy
#   plot-extra-dependency  the .deb depending on a library besides Python's modules
#   plot-draws-no-png      /usr/bin/tevu-plot that answers --help but writes its
#                          picture as no PNG
#   bench-no-plot          tevu-bench's .deb without its Recommends: tevu-plot

set -euo pipefail

program=check_package_faults.sh
if [ $# -ne 4 ]; then
    echo "usage: $program FAULT PACKAGES BUILD SCRATCH" >&2
    exit 2
fi
fault=$1
here=$(cd "$(dirname "$0")" && pwd)
# Absolute paths: the edits run inside the unpacked tree.
packages=$(cd "$2" && pwd)
build=$(cd "$3" && pwd)
mkdir -p "$4"
scratch=$(cd "$4" && pwd)

shopt -s nullglob
tevu_deb=("$packages"/tevu_*.deb)
tevu_rpm=("$packages"/tevu-[0-9]*.rpm)
bench_deb=("$packages"/tevu-bench_*.deb)
plot_deb=("$packages"/tevu-plot_*_all.deb)
if [ ${#tevu_deb[@]} -ne 1 ] || [ ${#tevu_rpm[@]} -ne 1 ]; then
    echo "$program: $packages holds no tevu .deb and .rpm: run test_packages.sh first" >&2
    exit 2
fi

rm -rf "${scratch:?}"/*

# repack DEB OUT EDIT...: unpacks DEB, runs EDIT in its folder, and packs it
# again as OUT with the file sums brought up to date, so that only the
# planted fault differs.
repack() {
    local deb=$1 out=$2
    shift 2
    local tree="$scratch/tree"
    rm -rf "$tree"
    dpkg-deb -R "$deb" "$tree"
    (cd "$tree" && "$@")
    (cd "$tree" && find usr -type f -print0 | sort -z | xargs -0 md5sum > DEBIAN/md5sums)
    dpkg-deb --root-owner-group -b "$tree" "$out" >/dev/null
}

# The build's stripped tevu-extended-bench: on x86 it computes with both the
# x87 and the software unit, and it prints benchmark output, not tevu's. Run
# in tevu's place it matches no benchmark (Google Benchmark reads its
# filter from the environment too) and stops at once.
export BENCHMARK_FILTER='^$'
stripped_extended_bench() {
    local binary="$build/tevu-extended-bench"
    if [ ! -f "$binary" ]; then
        echo "$program: $binary is missing: this fault needs a build with tevu-bench" >&2
        exit 2
    fi
    strip --remove-section=.comment --remove-section=.note --strip-unneeded -o "$1" "$binary"
}

# rebuild_rpm_without_packager RPM OUT: the same files, name, version and
# architecture, from an rpmbuild recipe that lacks only the Packager tag (and whose
# rpmbuild leaves the files as they are).
rebuild_rpm_without_packager() {
    local rpm=$1 out=$2 tree="$scratch/rpm-tree" top="$scratch/rpm-top" files arch
    mkdir -p "$tree" "$top"
    (cd "$tree" && rpm2cpio "$rpm" | cpio -idm --quiet)
    files=$(cd "$tree" && find usr -type f -not -path 'usr/lib/.build-id/*' | sed 's|^|/|' | sort)
    arch=$(rpm -qp --qf '%{ARCH}' "$rpm")
    {
        echo "Name: $(rpm -qp --qf '%{NAME}' "$rpm")"
        echo "Version: $(rpm -qp --qf '%{VERSION}' "$rpm")"
        echo "Release: $(rpm -qp --qf '%{RELEASE}' "$rpm")"
        echo "Summary: $(rpm -qp --qf '%{SUMMARY}' "$rpm")"
        echo "License: $(rpm -qp --qf '%{LICENSE}' "$rpm")"
        echo "Group: $(rpm -qp --qf '%{GROUP}' "$rpm")"
        echo "BuildArch: $arch"
        echo "%description"
        rpm -qp --qf '%{DESCRIPTION}\n' "$rpm"
        echo "%install"
        echo "cp -a $tree/usr %{buildroot}/ && rm -rf %{buildroot}/usr/lib/.build-id"
        echo "%files"
        printf '%s\n' "$files"
        echo "%changelog"
        rpm -qp --changelog "$rpm"
    } > "$top/fault-recipe"
    rpmbuild -bb --quiet --target "$arch" --define "_topdir $top" --define "__os_install_post %{nil}" \
        --define "_build_id_links none" --define "debug_package %{nil}" "$top/fault-recipe" >/dev/null
    cp "$top"/RPMS/*/*.rpm "$out"
}

# The faults of tevu-plot's package, and of tevu's pointer to it: sets
# expected and checked, the packages to check.
plant_plot_fault() {
    if [ ${#plot_deb[@]} -ne 1 ]; then
        echo "$program: $packages holds no tevu-plot .deb: run test_packages.sh first" >&2
        exit 2
    fi
    local plot_name
    plot_name=$(basename "${plot_deb[0]}")
    case "$fault" in
        plot-elf-inside)
            # The ELF header of a 64-bit little-endian AArch64 program (machine
            # 183): enough for what reads it, and quick for lintian.
            expected='holds /usr/bin/tevu-plot, built for a processor, in a package labelled all'
            repack "${plot_deb[0]}" "$scratch/$plot_name" sh -c 'printf "\177ELF\002\001\001\000\000\000\000\000\000\000\000\000\002\000\267\000" > usr/bin/tevu-plot' ;;
        plot-program-left-out)
            expected='has no /usr/bin/tevu-plot, which packaging/plot-files.tsv lists'
            repack "${plot_deb[0]}" "$scratch/$plot_name" \
                rm usr/bin/tevu-plot usr/share/man/man1/tevu-plot.1.gz ;;
        plot-program-broken)
            expected='the packaged tevu-plot --help exits with status 1'
            repack "${plot_deb[0]}" "$scratch/$plot_name" \
                sed -i 's/^import json$/import json_planted/' usr/bin/tevu-plot ;;
        plot-no-scipy)
            expected='does not recommend or suggest python3-scipy'
            repack "${plot_deb[0]}" "$scratch/$plot_name" sed -i '/^Recommends: /d' DEBIAN/control ;;
        plot-extra-dependency)
            expected='depends on more than Python 3, matplotlib and numpy: libpng16-16'
            repack "${plot_deb[0]}" "$scratch/$plot_name" \
                sed -i 's/^Depends: /Depends: libpng16-16, /' DEBIAN/control ;;
        plot-draws-no-png)
            expected='the packaged tevu-plot draws bench/recorded/sweep-2.json as no PNG'
            repack "${plot_deb[0]}" "$scratch/$plot_name" sh -c '
                printf "%s\n" "#!/bin/sh" "[ \"\$1\" != --help ] || exec echo \"usage: tevu-plot [-o OUTPUT]\"" \
                    "echo \"<svg/>\" > \"\$2\"" > usr/bin/tevu-plot' ;;
        bench-no-plot)
            # (tevu's Suggests: has the same check; tevu-bench's package
            # runs no battery.)
            if [ ${#bench_deb[@]} -ne 1 ]; then
                echo "$program: $packages holds no tevu-bench .deb: this fault needs a build with tevu-bench" >&2
                exit 2
            fi
            expected='does not recommend tevu-plot'
            plot_name=$(basename "${bench_deb[0]}")
            repack "${bench_deb[0]}" "$scratch/$plot_name" sed -i '/^Recommends: /d' DEBIAN/control ;;
        *)
            echo "$program: no fault named $fault" >&2
            exit 2 ;;
    esac
    checked=("$scratch/$plot_name")
}

deb_name=$(basename "${tevu_deb[0]}")
# The version, as the package names it: tevu_VERSION_ARCH.deb.
version=${deb_name#tevu_}
version=${version%%_*}
case "$fault" in
    man-page-uncompressed)
        expected='has no manual page /usr/share/man/man1/tevu.1.gz'
        repack "${tevu_deb[0]}" "$scratch/$deb_name" gunzip usr/share/man/man1/tevu.1.gz
        set -- "$scratch/$deb_name" ;;
    comment-section)
        expected='binary-has-unneeded-section .comment'
        echo "GCC: (planted) 1.0" > "$scratch/comment"
        repack "${tevu_deb[0]}" "$scratch/$deb_name" \
            objcopy --add-section ".comment=$scratch/comment" usr/bin/tevu
        set -- "$scratch/$deb_name" ;;
    wrong-output)
        expected='the packaged tevu prints, instead of its banner and report'
        # A native program whose two lines differ from tevu's.
        repack "${tevu_deb[0]}" "$scratch/$deb_name" cp "$(command -v uname)" usr/bin/tevu
        set -- "$scratch/$deb_name" ;;
    no-build-note)
        # The section under another name, the program's layout untouched.
        expected='/usr/bin/tevu has no section .tevubld'
        repack "${tevu_deb[0]}" "$scratch/$deb_name" \
            objcopy --rename-section .tevubld=.tevuoff usr/bin/tevu
        set -- "$scratch/$deb_name" ;;
    software-unit)
        # The same tevu, whose description names the other backend: the
        # note's fixed size written over in place.
        expected='/usr/bin/tevu is another build than amd64'"'"'s: its section .tevubld says "ext80=software'
        # (objcopy --dump-section would write the build's tevu again, in
        # place, while other tests run it.)
        objcopy -O binary --only-section=.tevubld "$build/tevu" "$scratch/note"
        if ! grep -q 'ext80=x87 ' "$scratch/note"; then
            echo "$program: $build/tevu's section .tevubld names no ext80=x87: this fault needs an x86 build" >&2
            exit 2
        fi
        size=$(stat -c %s "$scratch/note")
        tr -d '\0' < "$scratch/note" | sed 's/ext80=x87 /ext80=software /' > "$scratch/other-note"
        truncate -s "$size" "$scratch/other-note"
        repack "${tevu_deb[0]}" "$scratch/$deb_name" \
            objcopy --update-section .tevubld="$scratch/other-note" usr/bin/tevu
        set -- "$scratch/$deb_name" ;;
    other-processor)
        expected='/usr/bin/tevu is not built for arm64'
        repack "${tevu_deb[0]}" "$scratch/${deb_name%_*}_arm64.deb" \
            sed -i 's/^Architecture: .*/Architecture: arm64/' DEBIAN/control
        set -- "$scratch/${deb_name%_*}_arm64.deb" ;;
    copyright-broken)
        expected="copyright is not Debian's copyright format"
        repack "${tevu_deb[0]}" "$scratch/$deb_name" sed -i 's/^ \.$//' usr/share/doc/tevu/copyright
        set -- "$scratch/$deb_name" ;;
    extra-dependency)
        expected='depends on more than the C and C++ libraries: libpng16-16'
        repack "${tevu_deb[0]}" "$scratch/$deb_name" \
            sed -i 's/^Depends: /Depends: libpng16-16, /' DEBIAN/control
        set -- "$scratch/$deb_name" ;;
    unused-override)
        expected='unused-override no-homepage-field'
        repack "${tevu_deb[0]}" "$scratch/$deb_name" sh -c '
            mkdir -p usr/share/lintian/overrides &&
            printf "# planted\ntevu: no-homepage-field\n" > usr/share/lintian/overrides/tevu'
        set -- "$scratch/$deb_name" ;;
    wrong-file-name)
        expected='is named otherwise than its distribution names it'
        cp "${tevu_deb[0]}" "$scratch/tevu-$version-Linux.deb"
        cp "${tevu_rpm[0]}" "$scratch/tevu-$version-Linux.rpm"
        set -- "$scratch/tevu-$version-Linux.deb" "$scratch/tevu-$version-Linux.rpm" ;;
    rpm-no-packager)
        expected='rpmlint -c packaging/checks/rpmlint.toml: tevu.x86_64: E: no-packager-tag'
        rpm_name=$(basename "${tevu_rpm[0]}")
        rebuild_rpm_without_packager "${tevu_rpm[0]}" "$scratch/$rpm_name"
        set -- "$scratch/$rpm_name" ;;
    bench-other-list)
        if [ ${#bench_deb[@]} -ne 1 ]; then
            echo "$program: $packages holds no tevu-bench .deb: this fault needs a build with tevu-bench" >&2
            exit 2
        fi
        expected='the packaged tevu-bench lists other kernels'
        stripped_extended_bench "$scratch/software"
        bench_name=$(basename "${bench_deb[0]}")
        repack "${bench_deb[0]}" "$scratch/$bench_name" cp "$scratch/software" usr/bin/tevu-bench
        set -- "$scratch/$bench_name" ;;
    plot-* | bench-no-plot)
        plant_plot_fault
        set -- "${checked[@]}" ;;
    *)
        echo "$program: no fault named $fault" >&2
        exit 2 ;;
esac

status=0
"$here/../../packaging/checks/check-package.sh" "$@" > "$scratch/out" 2> "$scratch/err" || status=$?
if [ $status -ne 1 ]; then
    cat "$scratch/out" "$scratch/err" >&2
    echo "$program: $fault: check-package.sh exits with status $status, not 1" >&2
    exit 1
fi
# Every package given must fail, each for the planted fault.
for package in "$@"; do
    if ! grep -F "$package: " "$scratch/err" | grep -qF "$expected"; then
        cat "$scratch/err" >&2
        echo "$program: $fault: check-package.sh does not say of $package: $expected" >&2
        exit 1
    fi
done
echo "$program: $fault: rejected, as it should be"
