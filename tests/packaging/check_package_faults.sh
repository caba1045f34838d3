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
#   none                   nothing: copies of the good packages pass
#   man-page-uncompressed  tevu's manual page stored as plain roff
#   comment-section        tevu with the compilers' .comment section
#   wrong-output           /usr/bin/tevu printing its report line otherwise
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
#   rate-absent-deb        the .deb without /usr/bin/tevu-rate
#   rate-absent-rpm        the .rpm without /usr/bin/tevu-rate
#   rate-is-tevu           /usr/bin/tevu-rate a copy of tevu, which names no version
#   rate-no-build-note     /usr/bin/tevu-rate without its section .tevubld
#   note-other-family      /usr/bin/tevu-rate's section .tevubld naming another family
#   note-other-version     /usr/bin/tevu-rate's section .tevubld naming another version
#   lintian-cannot-run     a lintian that stops with a run-time error (status 1)
#   rpm-extra-dependency   the .rpm requiring a library beyond C and C++'s
#   arch-of-rpm            the .deb labelled x86_64, the .rpm's name of amd64
#   man-page-not-gzip      tevu's manual page named .gz but plain roff
#   copyright-missing      the .deb without its copyright
#   libc-left-out          tevu's .deb not depending on libc6
#   bench-no-benchmark     tevu-bench's .deb not depending on Google Benchmark's library
#   extended-other-list    /usr/bin/tevu-extended-bench listing other benchmarks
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
# Each slip has only its one thing wrong: every line the checker says of a
# planted package is the slip's own message, or one of its plain
# consequences (lintian's tag for the same slip).

set -euo pipefail

program=check_package_faults.sh
if [ $# -ne 4 ]; then
    echo "usage: $program FAULT PACKAGES BUILD SCRATCH" >&2
    exit 2
fi
fault=$1
here=$(cd "$(dirname "$0")" && pwd)
# The tree's checker, found as cd finds it (in a shadow of the tree, the
# shadow's: tools/plant-faults.sh --shadow).
checker=$(cd "$here/../.." && pwd)/packaging/checks/check-package.sh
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
# The good packages' tevu ran and passed in test_packages.sh; a planted tevu
# of other bytes runs. What this check adds stays in its own copy, where a
# planted fault in the checker (tools/plant-faults.sh) cannot pass a bad
# tevu for the other checks.
cp "$packages/passed-runs" "$scratch/passed-runs" 2>/dev/null || true
export TEVU_PASSED_RUNS=$scratch/passed-runs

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
# x87 and the software unit, and it lists benchmark operations, not the
# battery's kernels.
stripped_extended_bench() {
    local binary="$build/tevu-extended-bench"
    if [ ! -f "$binary" ]; then
        echo "$program: $binary is missing: this fault needs a build with tevu-bench" >&2
        exit 2
    fi
    strip --remove-section=.comment --remove-section=.note --strip-unneeded -o "$1" "$binary"
}
need_bench_deb() {
    if [ ${#bench_deb[@]} -ne 1 ]; then
        echo "$program: $packages holds no tevu-bench .deb: this fault needs a build with tevu-bench" >&2
        exit 2
    fi
    bench_name=$(basename "${bench_deb[0]}")
}

# rebuild_rpm RPM OUT WORK [EDIT...] (rebuild_rpm.sh).
source "$here/rebuild_rpm.sh"

# other_note PROGRAM OLD NEW: /usr/bin/PROGRAM's section .tevubld with the
# word OLD written over by NEW, of the same length, in the note's fixed size.
other_note() {
    # (objcopy --dump-section would write the build's program again, in
    # place, while other tests run it.)
    objcopy -O binary --only-section=.tevubld "$build/$1" "$scratch/note"
    if ! tr -d '\0' < "$scratch/note" | grep -qE "(^| )$2( |\$)"; then
        echo "$program: $build/$1's section .tevubld names no $2" >&2
        exit 2
    fi
    size=$(stat -c %s "$scratch/note")
    tr -d '\0' < "$scratch/note" | sed -E "s/(^| )$2( |\$)/\1$3\2/" > "$scratch/other-note"
    truncate -s "$size" "$scratch/other-note"
    repack "${tevu_deb[0]}" "$scratch/$deb_name" \
        objcopy --update-section .tevubld="$scratch/other-note" "usr/bin/$1"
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
            # Beside the programs, so that they still run and only this check
            # (and lintian's tags for the same) has something to say.
            expected='holds /usr/share/tevu/helper, built for a processor, in a package labelled all'
            also='arch-independent-package-contains-binary-or-object|arch-dependent-file-in-usr-share|statically-linked-binary|unstripped-binary-or-object|executable-not-elf-or-script|non-standard-file-perm|binary-without-manpage'
            repack "${plot_deb[0]}" "$scratch/$plot_name" sh -c 'printf "\177ELF\002\001\001\000\000\000\000\000\000\000\000\000\002\000\267\000" > usr/share/tevu/helper' ;;
        plot-program-left-out)
            expected='has no /usr/bin/tevu-plot, which packaging/plot-files.tsv lists'
            also='has no /usr/share/man/man1/tevu-plot.1.gz, which packaging/plot-files.tsv lists'
            repack "${plot_deb[0]}" "$scratch/$plot_name" \
                rm usr/bin/tevu-plot usr/share/man/man1/tevu-plot.1.gz ;;
        plot-program-broken)
            expected='the packaged tevu-plot --help exits with status 1'
            # A program that cannot start can draw nothing either.
            also='the packaged tevu-plot cannot draw'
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
    none)
        # Copies of the good packages, which pass.
        cp "${tevu_deb[0]}" "${tevu_rpm[0]}" "${bench_deb[@]}" "$scratch/"
        set -- "$scratch"/*.deb "$scratch"/*.rpm ;;
    man-page-uncompressed)
        expected='has no manual page /usr/share/man/man1/tevu.1.gz'
        also='uncompressed-manual-page'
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
        # The very tevu, whose report line is spelled otherwise: its format
        # string written over in place, at the same length.
        repack "${tevu_deb[0]}" "$scratch/$deb_name" \
            perl -0777 -pi -e 's/time consumption: %llu/time consumptiom: %llu/' usr/bin/tevu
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
        other_note tevu ext80=x87 ext80=software
        set -- "$scratch/$deb_name" ;;
    other-processor)
        expected='/usr/bin/tevu is not built for arm64'
        also='/usr/bin/tevu-rate is not built for arm64|binary-from-other-architecture'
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
        also='1 unused override'
        repack "${tevu_deb[0]}" "$scratch/$deb_name" sh -c '
            mkdir -p usr/share/lintian/overrides &&
            printf "# planted\ntevu: no-homepage-field\n" > usr/share/lintian/overrides/tevu'
        set -- "$scratch/$deb_name" ;;
    wrong-file-name)
        expected='is named otherwise than its distribution names it'
        also='non-coherent-filename'
        cp "${tevu_deb[0]}" "$scratch/tevu-$version-Linux.deb"
        cp "${tevu_rpm[0]}" "$scratch/tevu-$version-Linux.rpm"
        set -- "$scratch/tevu-$version-Linux.deb" "$scratch/tevu-$version-Linux.rpm" ;;
    rpm-no-packager)
        expected='rpmlint -c packaging/checks/rpmlint.toml: tevu.x86_64: E: no-packager-tag'
        rpm_name=$(basename "${tevu_rpm[0]}")
        rpm_packager=no rebuild_rpm "${tevu_rpm[0]}" "$scratch/$rpm_name" "$scratch"
        set -- "$scratch/$rpm_name" ;;
    bench-other-list)
        need_bench_deb
        expected='the packaged tevu-bench lists other kernels'
        stripped_extended_bench "$scratch/software"
        repack "${bench_deb[0]}" "$scratch/$bench_name" cp "$scratch/software" usr/bin/tevu-bench
        set -- "$scratch/$bench_name" ;;
    plot-* | bench-no-plot)
        plant_plot_fault
        set -- "${checked[@]}" ;;
    rate-absent-deb)
        expected='has no /usr/bin/tevu-rate'
        repack "${tevu_deb[0]}" "$scratch/$deb_name" rm usr/bin/tevu-rate
        set -- "$scratch/$deb_name" ;;
    rate-absent-rpm)
        expected='has no /usr/bin/tevu-rate'
        rpm_name=$(basename "${tevu_rpm[0]}")
        rebuild_rpm "${tevu_rpm[0]}" "$scratch/$rpm_name" "$scratch" rm usr/bin/tevu-rate
        set -- "$scratch/$rpm_name" ;;
    rate-is-tevu)
        expected='the packaged tevu-rate --version exits with status 0 and prints'
        repack "${tevu_deb[0]}" "$scratch/$deb_name" cp usr/bin/tevu usr/bin/tevu-rate
        set -- "$scratch/$deb_name" ;;
    rate-no-build-note)
        expected='/usr/bin/tevu-rate has no section .tevubld'
        repack "${tevu_deb[0]}" "$scratch/$deb_name" \
            objcopy --rename-section .tevubld=.tevuoff usr/bin/tevu-rate
        set -- "$scratch/$deb_name" ;;
    note-other-family)
        expected='/usr/bin/tevu-rate is another build than amd64'"'"'s: its section .tevubld says "ext80=x87 family=arm'
        other_note tevu-rate family=x86 family=arm
        set -- "$scratch/$deb_name" ;;
    note-other-version)
        expected="where packaging/targets.tsv and the package give version=$version"
        other_note tevu-rate "version=$version" "version=${version//[0-9]/9}"
        set -- "$scratch/$deb_name" ;;
    lintian-cannot-run)
        # The tool itself fails, as a broken installation of it would.
        expected='lintian could not check it (status 1): planted: lintian cannot run'
        mkdir -p "$scratch/bin"
        printf '%s\n' '#!/bin/sh' 'echo "planted: lintian cannot run" >&2' 'exit 1' >"$scratch/bin/lintian"
        chmod +x "$scratch/bin/lintian"
        export PATH=$scratch/bin:$PATH
        cp "${tevu_deb[0]}" "$scratch/$deb_name"
        set -- "$scratch/$deb_name" ;;
    rpm-extra-dependency)
        expected='depends on more than the C and C++ libraries: libpng16.so.16()(64bit)'
        rpm_name=$(basename "${tevu_rpm[0]}")
        rpm_tags='Requires: libpng16.so.16()(64bit)' rebuild_rpm "${tevu_rpm[0]}" "$scratch/$rpm_name" "$scratch"
        set -- "$scratch/$rpm_name" ;;
    arch-of-rpm)
        expected="labelled x86_64, which is no tevu target's deb architecture"
        repack "${tevu_deb[0]}" "$scratch/${deb_name%_*}_x86_64.deb" \
            sed -i 's/^Architecture: .*/Architecture: x86_64/' DEBIAN/control
        set -- "$scratch/${deb_name%_*}_x86_64.deb" ;;
    man-page-not-gzip)
        expected='/usr/share/man/man1/tevu.1.gz is not gzip data'
        also='wrong-compression-in-manual-page|broken-gz'
        repack "${tevu_deb[0]}" "$scratch/$deb_name" sh -c \
            'gunzip usr/share/man/man1/tevu.1.gz && mv usr/share/man/man1/tevu.1 usr/share/man/man1/tevu.1.gz'
        set -- "$scratch/$deb_name" ;;
    copyright-missing)
        expected='has no /usr/share/doc/tevu/copyright'
        also='no-copyright-file'
        repack "${tevu_deb[0]}" "$scratch/$deb_name" rm usr/share/doc/tevu/copyright
        set -- "$scratch/$deb_name" ;;
    libc-left-out)
        expected='does not depend on libc6'
        also='missing-dependency-on-libc'
        repack "${tevu_deb[0]}" "$scratch/$deb_name" \
            sed -i -E 's/^Depends: (.*)/Depends: \1,/; s/ ?libc6 \([^)]*\),? ?//; s/,$//; s/^Depends: $/Depends: libstdc++6/' DEBIAN/control
        set -- "$scratch/$deb_name" ;;
    bench-no-benchmark)
        need_bench_deb
        expected="does not depend on Google Benchmark's library"
        repack "${bench_deb[0]}" "$scratch/$bench_name" \
            sed -i -E 's/ ?libbenchmark[^,]*,? ?//' DEBIAN/control
        set -- "$scratch/$bench_name" ;;
    extended-other-list)
        need_bench_deb
        expected='the packaged tevu-extended-bench lists other benchmarks'
        repack "${bench_deb[0]}" "$scratch/$bench_name" cp usr/bin/tevu-bench usr/bin/tevu-extended-bench
        set -- "$scratch/$bench_name" ;;
    *)
        echo "$program: no fault named $fault" >&2
        exit 2 ;;
esac

status=0
"$checker" "$@" > "$scratch/out" 2> "$scratch/err" || status=$?
if [ "$fault" = none ]; then
    if [ $status -ne 0 ]; then
        cat "$scratch/out" "$scratch/err" >&2
        echo "$program: the good packages fail their checks (status $status)" >&2
        exit 1
    fi
    echo "$program: the good packages pass"
    exit 0
fi
if [ $status -ne 1 ]; then
    cat "$scratch/out" "$scratch/err" >&2
    echo "$program: $fault: check-package.sh exits with status $status, not 1" >&2
    exit 1
fi
# Every package given must fail, each for the planted fault, and for nothing
# else: each of its lines is the fault's message or a consequence of the slip.
for package in "$@"; do
    said=$(grep -F "check-package.sh: $package: " "$scratch/err" || true)
    other=$(printf '%s\n' "$said" | grep -vF -- "$expected" |
        grep -vE -- "${also:-^\$}" || true)
    if ! printf '%s\n' "$said" | grep -qF -- "$expected" || [ -n "$other" ]; then
        cat "$scratch/err" >&2
        echo "$program: $fault: check-package.sh does not say of $package only: $expected" >&2
        exit 1
    fi
done
echo "$program: $fault: rejected, as it should be"
