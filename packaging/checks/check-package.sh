#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# check-package.sh FILE...
#
# Checks each of tevu's packages (tevu's .deb or .rpm, tevu-bench's .deb, any
# target; tevu-plot's .deb and .rpm, the same on every processor) as its
# distribution and its users would:
#   1. its distribution's checker is quiet: lintian -E -I --pedantic for a
#      .deb (every tag it prints fails, overridden ones are not printed);
#      rpmlint -c packaging/checks/rpmlint.toml for an .rpm (anything but
#      no-signature fails: a package is signed by whoever publishes it);
#   2. it bears its distribution's file name (NAME_VERSION_ARCH.deb,
#      NAME-VERSION-RELEASE.ARCH.rpm) and its dependencies: tevu the C and
#      C++ libraries only and suggesting tevu-plot, tevu-bench Google
#      Benchmark's library too and recommending tevu-plot (tevu-bench has no
#      .rpm: Debian's Google Benchmark, which it links, has a library name
#      that no RPM distribution provides), tevu-plot Python 3, matplotlib
#      and numpy, recommending scipy; it unpacks (dpkg-deb -x) or installs
#      (rpm --root, into a fresh database; for another user than root in a
#      user namespace where there is one) into a scratch root, and every
#      program in it has its gzipped manual page there;
#   3. its programs are built for the package's processor and run from that
#      root, natively or under the processor's qemu-user: tevu prints its two
#      lines, tevu-rate its version, tevu-bench lists the battery's 22
#      kernels in order, tevu-extended-bench its operations (the x87's too on
#      x86); tevu-plot's package (Architecture: all, noarch) holds every file
#      of packaging/plot-files.tsv and no program built for a processor, its
#      programs answer --help with the system's Python, and tevu-plot draws
#      a recorded sweep;
#   4. tevu and tevu-rate are the right build: the description the build
#      writes into them (the section .tevubld, which readelf -p prints) names
#      the package's processor family and the ext80 backend that
#      packaging/targets.tsv gives for its architecture, and the package's
#      version.
# Every failed check is reported on standard error with the package's file
# name; the exit status is 1 if any check failed, 2 if a tool is missing
# (with the Debian package that brings it).

set -uo pipefail

program=check-package.sh
here=$(cd "$(dirname "$0")" && pwd)
expected_kernels="$here/../../bench/expected_benchmarks.txt"
expected_extended="$here/../../bench/expected_extended_benchmarks_x86.txt"
expected_extended_x86_64="$here/../../bench/expected_extended_benchmarks_x86_64.txt"

usage() {
    echo "usage: $program FILE..." >&2
    echo "  checks tevu's .deb and .rpm packages (lintian or rpmlint, install, run, build)" >&2
    exit 2
}
[ $# -gt 0 ] || usage

# need TOOL DEBIAN-PACKAGE: stops when TOOL is missing.
need() {
    if ! command -v "$1" >/dev/null 2>&1; then
        echo "$program: $1 not found: install the Debian package $2" >&2
        exit 2
    fi
}

# --- The targets, from packaging/targets.tsv. --------------------------------
source "$here/../targets.sh"

# target_of deb|rpm ARCH sets target_* for an architecture as Debian or RPM
# names it; the other distribution's name is no name (an .rpm labelled amd64
# installs nowhere), and neither is a target that has no Linux packages.
target_of() {
    local column=target
    [ "$1" = rpm ] && column=rpm_arch
    [ "$2" != - ] && target=$(target_where "$column" "$2") || return 1
    [ "$(target_field "$target" rpm_arch)" != - ] || return 1
    target_triplet=$(target_field "$target" triplet)
    target_machine=$(target_field "$target" elf_machine)
    target_qemu=$(target_field "$target" qemu)
    target_family=$(target_field "$target" family)
    target_ext80=$(target_field "$target" ext80)
    target_libc_package=$(target_field "$target" libc_package)
    # native_on: the machines that run its programs as they are (i386's on
    # x86-64 too).
    if [[ ,$(target_field "$target" native_on), == *,"$(uname -m)",* ]]; then
        target_native=1
    else
        target_native=0
    fi
    target_binutils_package="binutils-${target_triplet//_/-}"
}

failures=0
scratch=""
trap 'rm -rf "$scratch"' EXIT
# fail MESSAGE: one failed check of the current package.
fail() {
    echo "$program: $package_file: $*" >&2
    package_failed=1
}

# --- 1. The distribution's checker. -----------------------------------------

check_deb_lint() {
    local output status tags
    output=$(lintian -E -I --pedantic "$package_file" 2>"$scratch/lintian.err")
    status=$?
    # lintian exits 2 for a tag at its --fail-on level (error), 1 and
    # anything else but 0 when it cannot run.
    if [ $status -ne 0 ] && [ $status -ne 2 ]; then
        fail "lintian could not check it (status $status): $(cat "$scratch/lintian.err")"
        return
    fi
    # Overridden tags are not printed: whatever is printed is a finding.
    tags=$(printf '%s\n' "$output" | grep -E '^[A-Z]: ')
    while IFS= read -r line; do
        [ -z "$line" ] || fail "lintian -E -I --pedantic: $line"
    done <<< "$tags"
}

check_rpm_lint() {
    local output findings
    output=$(rpmlint -c "$here/rpmlint.toml" "$package_file" 2>&1)
    if ! printf '%s\n' "$output" | grep -qE '^ *1 packages and 0 specfiles checked'; then
        fail "rpmlint could not check it:"$'\n'"$output"
        return
    fi
    findings=$(printf '%s\n' "$output" | grep -E ': [EW]: ' | grep -vE ': E: no-signature( |$)')
    while IFS= read -r line; do
        [ -z "$line" ] || fail "rpmlint -c packaging/checks/rpmlint.toml: $line"
    done <<< "$findings"
}

# --- 2. Unpacked or installed into a scratch root. --------------------------

unpack_deb() {
    if ! dpkg-deb -x "$package_file" "$root" 2>"$scratch/unpack.err"; then
        fail "dpkg-deb -x failed: $(cat "$scratch/unpack.err")"
        return 1
    fi
}

# rpm --root as root changes root into the scratch root and sets every
# file's owner. Another user runs it as root of a user namespace of its own
# (unshare -r), where it does the same; where the kernel allows no such
# namespace, rpm runs as that user, and then neither changes root nor sets
# owners, which a package without scriptlets does not need. (Under fakeroot
# rpm believes itself root and fails to change root.)
install_rpm() {
    local as_root=() ignore_arch=()
    if [ "$(id -u)" -ne 0 ] && unshare -r true 2>/dev/null; then
        as_root=(unshare -r)
    fi
    [ "$target_native" = 1 ] || ignore_arch=(--ignorearch)
    if ! "${as_root[@]}" rpm --root "$root" --initdb 2>"$scratch/unpack.err" ||
       ! "${as_root[@]}" rpm --root "$root" -i --nodeps "${ignore_arch[@]}" "$package_file" \
             2>"$scratch/unpack.err"; then
        fail "${as_root[*]}${as_root[*]:+ }rpm --root SCRATCH -i --nodeps ${ignore_arch[*]} failed: $(
            cat "$scratch/unpack.err")"
        return 1
    fi
}

# Every program has its manual page, gzipped, in section 1.
check_manual_pages() {
    local path name page
    for path in "$root"/usr/bin/*; do
        [ -e "$path" ] || continue
        name=$(basename "$path")
        page="$root/usr/share/man/man1/$name.1.gz"
        if [ ! -f "$page" ]; then
            fail "/usr/bin/$name has no manual page /usr/share/man/man1/$name.1.gz"
        elif ! gzip -t "$page" 2>/dev/null; then
            fail "/usr/share/man/man1/$name.1.gz is not gzip data"
        fi
    done
}

# The copyright, in Debian's machine-readable format: the format's header,
# then paragraphs of "Field: value" lines whose continuation lines start
# with a space (an empty line inside a text is " ."), among them tevu's MIT
# license with its text. A bare empty line in the license's text would end
# the paragraph there and leave the rest as a broken one.
check_copyright() {
    local file="$root/usr/share/doc/$package_name/copyright"
    if [ ! -f "$file" ]; then
        fail "has no /usr/share/doc/$package_name/copyright"
        return
    fi
    # (awk runs END after an exit, so a broken file is remembered in bad.)
    if ! awk '
            NR == 1 && $0 != "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" {
                bad = 1; exit }
            /^$/ { fresh = 1; next }
            fresh && !/^[A-Za-z][A-Za-z-]*:/ { bad = 1; exit }
            { fresh = 0 }
            /^License: MIT$/ { license = 1; next }
            license && /^ Permission is hereby granted/ { text = 1 }
            /^[A-Za-z]/ { license = 0 }
            END { exit bad || !text }' "$file"; then
        fail "/usr/share/doc/$package_name/copyright is not Debian's copyright format with the MIT license's text"
    fi
}

# What each package depends on: tevu on the C and C++ libraries alone (it
# runs on any system of its processor), tevu-bench besides on Google
# Benchmark's library and on what tevu-plot imports, scipy only recommended.
# deb_field NAME: the package names of a relation field, one to a line.
deb_field() {
    dpkg-deb -f "$package_file" "$1" | tr ',|' '\n\n' | sed -e 's/(.*//' -e 's/:.*//' -e 's/ //g' |
        sed '/^$/d'
}

check_dependencies() {
    local depends wanted extra
    case "$package_file" in
        *.deb)
            depends=$(deb_field Depends)
            if [ "$package_name" = tevu ]; then
                extra=$(printf '%s\n' "$depends" | grep -vxE 'libc6|libstdc\+\+6|libgcc-s1')
                wanted="libc6"
            else
                extra=""
                wanted="libc6"
                printf '%s\n' "$depends" | grep -qE '^libbenchmark' ||
                    fail "does not depend on Google Benchmark's library (Depends: $(
                        dpkg-deb -f "$package_file" Depends))"
            fi
            ;;
        *.rpm)
            depends=$(rpm -qp --requires "$package_file" 2>/dev/null | sed 's/ .*//')
            extra=$(printf '%s\n' "$depends" |
                grep -vE '^(libc|libm|libstdc\+\+|libgcc_s)\.so|^ld[-.]|^rtld\(|^rpmlib\(')
            wanted="libc.so.6"
            depends=$(printf '%s\n' "$depends" | sed 's/(.*//')
            if [ "$package_name" != tevu ]; then
                fail "$package_name has no .rpm: it links Google Benchmark by Debian's library name," \
                     "which no RPM distribution provides"
            fi
            ;;
    esac
    if [ -n "$extra" ]; then
        fail "depends on more than the C and C++ libraries: $(printf '%s ' $extra)"
    fi
    for package in $wanted; do
        printf '%s\n' "$depends" | grep -qxF "$package" || fail "does not depend on $package"
    done
    check_points_to_plot
}

# tevu suggests tevu-plot, which draws tevu-rate's reports, and tevu-bench
# recommends it, which draws tevu-bench's.
check_points_to_plot() {
    local field=Suggests verb=suggest found
    [ "$package_name" = tevu ] || { field=Recommends; verb=recommend; }
    case "$package_file" in
        *.deb) found=$(deb_field "$field") ;;
        *.rpm) found=$(rpm -qp --suggests "$package_file" 2>/dev/null | sed 's/ .*//') ;;
    esac
    printf '%s\n' "$found" | grep -qx tevu-plot ||
        fail "does not $verb tevu-plot ($field: $(printf '%s ' $found))"
}

# --- 3. Built for the package's processor, and running. ---------------------

# run_program PATH ARGS...: runs a packaged program from the scratch root,
# under the target's emulator where the host cannot run it.
run_program() {
    local path=$1
    shift
    if [ "$target_native" = 1 ]; then
        "$path" "$@"
    else
        # The cross root's loader would otherwise take the libraries that
        # /etc/ld.so.cache lists, the multiarch ones of another glibc build
        # where libc6:ARCH is installed, and abort on the mismatch.
        "$target_qemu" -L "/usr/$target_triplet" -E "LD_LIBRARY_PATH=/usr/$target_triplet/lib" \
            "$path" "$@"
    fi
}

# The program's ELF header names the package's processor.
check_machine() {
    local path=$1 header
    header=$("$readelf" -h "$path" 2>/dev/null)
    if ! printf '%s\n' "$header" | grep -qE "^ *Machine: +$target_machine\$"; then
        fail "/usr/bin/$(basename "$path") is not built for $package_arch (its machine: $(
            printf '%s\n' "$header" | sed -n 's/^ *Machine: *//p'))"
        return 1
    fi
}

# Everything a packaged binary needs to run here: the emulator and the
# target's C library, or the host's loader for the binary.
check_can_run() {
    local path=$1 loader
    if [ "$target_native" = 0 ]; then
        need "$target_qemu" qemu-user
        if [ ! -e "/usr/$target_triplet/lib/libc.so.6" ]; then
            echo "$program: /usr/$target_triplet has no C library to run $package_arch programs:" \
                 "install the Debian package $target_libc_package" >&2
            exit 2
        fi
    else
        loader=$("$readelf" -l "$path" | sed -n 's/.*Requesting program interpreter: \(.*\)\]/\1/p')
        if [ -n "$loader" ] && [ ! -e "$loader" ]; then
            echo "$program: $loader is missing, so $package_arch programs cannot run here:" \
                 "install the Debian package $target_libc_package" >&2
            exit 2
        fi
    fi
}

# tevu prints "tevu estimating..." before the battery and
# "time consumption: N" (N microseconds) after it, and nothing else.
# A target's .deb and .rpm carry the same tevu, byte for byte: a program
# that has run and passed here once (under the same emulator, with the same
# libraries) is not run again, which saves a battery under qemu per target.
# TEVU_PASSED_RUNS may name a file that keeps those programs' sums from one
# check to the next, for checks of the same build's packages again and again
# (the package tests' slips).
declare -A tevu_ran=()
check_tevu_runs() {
    local path=$1 output status sum
    sum=$(sha256sum <"$path")
    sum=${sum%% *}
    if [ -n "${tevu_ran[$sum]:-}" ] ||
       { [ -n "${TEVU_PASSED_RUNS:-}" ] && grep -qxF "$sum" "$TEVU_PASSED_RUNS" 2>/dev/null; }; then
        return
    fi
    output=$(run_program "$path" 2>"$scratch/run.err")
    status=$?
    if [ $status -ne 0 ]; then
        fail "the packaged tevu exits with status $status: $(cat "$scratch/run.err")"
        return
    fi
    if ! printf '%s\n' "$output" | awk '
            NR == 1 && $0 == "tevu estimating..." { banner = 1; next }
            NR == 2 && /^time consumption: [0-9]+$/ { report = 1; next }
            { other = 1 }
            END { exit !(banner && report && !other && NR == 2) }'; then
        fail "the packaged tevu prints, instead of its banner and report:"$'\n'"$output"
        return
    fi
    tevu_ran[$sum]=$package_file
    [ -z "${TEVU_PASSED_RUNS:-}" ] || echo "$sum" >>"$TEVU_PASSED_RUNS"
}

# tevu-rate starts and names itself with its version. Its copies run the
# battery that check_tevu_runs has seen run; the build's tests run them.
check_rate_runs() {
    local path=$1 output status
    output=$(run_program "$path" --version 2>"$scratch/run.err")
    status=$?
    if [ $status -ne 0 ] || ! [[ $output =~ ^tevu-rate\ [0-9]+\.[0-9]+\.[0-9]+$ ]]; then
        fail "the packaged tevu-rate --version exits with status $status and prints:"$'\n'"$output$(
            cat "$scratch/run.err")"
    fi
}

# tevu-bench lists the battery's kernels, all 22 and in battery order.
check_bench_lists_kernels() {
    local path=$1 output
    if [ ! -f "$expected_kernels" ]; then
        echo "$program: $expected_kernels is missing: run the copy of this script in tevu's tree" >&2
        exit 2
    fi
    if ! output=$(run_program "$path" --benchmark_list_tests 2>"$scratch/run.err"); then
        fail "the packaged tevu-bench --benchmark_list_tests fails: $(cat "$scratch/run.err")"
        return
    fi
    if [ "$output" != "$(cat "$expected_kernels")" ]; then
        fail "the packaged tevu-bench lists other kernels than bench/expected_benchmarks.txt:"$'\n'"$(
            diff <(printf '%s\n' "$output") "$expected_kernels")"
    fi
}

# tevu-extended-bench lists each operation of the software unit, and on x86
# the x87's beside it.
check_extended_bench_lists_operations() {
    local path=$1 output expected
    if [ ! -f "$expected_extended" ]; then
        echo "$program: $expected_extended is missing: run the copy of this script in tevu's tree" >&2
        exit 2
    fi
    if [ "$target_family" = x86 ]; then
        expected=$(cat "$expected_extended")
        # x86-64 adds the unit's two division forms side by side.
        [ "$target" != amd64 ] || expected+=$'\n'$(cat "$expected_extended_x86_64")
    else
        expected=$(grep '^soft/' "$expected_extended")
    fi
    if ! output=$(run_program "$path" --benchmark_list_tests 2>"$scratch/run.err"); then
        fail "the packaged tevu-extended-bench --benchmark_list_tests fails: $(cat "$scratch/run.err")"
        return
    fi
    if [ "$output" != "$expected" ]; then
        fail "the packaged tevu-extended-bench lists other benchmarks than" \
             "bench/expected_extended_benchmarks_x86.txt gives for $package_arch:"$'\n'"$(
            diff <(printf '%s\n' "$output") <(printf '%s\n' "$expected"))"
    fi
}

# --- 4. The right build, read from the binary. ------------------------------
# The build writes what it decided into tevu and tevu-rate: the section
# .tevubld holds one line of words, "ext80=x87 family=x86 version=V"
# (src/describe/build_note.cpp). Its ext80 backend and family must be the
# ones the table gives for the package's architecture, and its version the
# package's: an x86 package with the software unit, or a binary of another
# build, is the wrong build even where it runs.
check_build_note() {
    local path=$1 name note word expected key
    name=$(basename "$path")
    note=$("$readelf" -p .tevubld "$path" 2>/dev/null |
        sed -n 's/^ *\[ *[0-9a-f]*\] *//p')
    if [ -z "$note" ]; then
        fail "/usr/bin/$name has no section .tevubld, the build's description:" \
             "it is not a build of this tree, or the section has been taken out"
        return
    fi
    for expected in "ext80=$target_ext80" "family=$target_family" "version=$package_version"; do
        key=${expected%%=*}
        word=$(printf '%s\n' "$note" | tr ' ' '\n' | grep "^$key=" | head -n 1)
        if [ "$word" != "$expected" ]; then
            fail "/usr/bin/$name is another build than $package_arch's: its section .tevubld says" \
                 "\"$note\", where packaging/targets.tsv and the package give $expected"
        fi
    done
}

# --- The package that is the same on every processor. -----------------------
# tevu-plot's package (Architecture: all, noarch) holds the files that
# packaging/plot-files.tsv lists: programs that the system's Python runs and
# their manual pages, nothing built for a processor.
plot_files="$here/../plot-files.tsv"
recorded_sweep="$here/../../bench/recorded/sweep-2.json"

# listed_files: the installed paths of packaging/plot-files.tsv, one a line,
# under its header "source<TAB>installed".
listed_files() {
    grep -v '^#' "$plot_files" | awk -F '\t' '
        NR == 1 { if ($0 != "source\tinstalled") exit 1; next }
        NF == 2 { print $2 }'
}

# What tevu-plot's package depends on: Python 3, matplotlib and numpy, as
# each distribution names them, and nothing built for a processor; scipy
# is recommended on Debian, suggested in the .rpm. The .rpm also needs the
# batch script's /bin/bash, which rpm finds in its first line (bash is
# essential on Debian, and a .deb names no essential package).
check_plot_dependencies() {
    local depends weak wanted weak_wanted extra package
    case "$package_file" in
        *.deb)
            depends=$(deb_field Depends)
            weak=$(deb_field Recommends)
            wanted="python3 python3-matplotlib python3-numpy"
            weak_wanted=python3-scipy
            extra=$(printf '%s\n' "$depends" | grep -vxE 'python3|python3-matplotlib|python3-numpy')
            ;;
        *.rpm)
            depends=$(rpm -qp --requires "$package_file" 2>/dev/null | sed 's/ .*//')
            weak=$(rpm -qp --suggests "$package_file" 2>/dev/null | sed 's/ .*//')
            wanted="python3 python3dist(matplotlib) python3dist(numpy)"
            weak_wanted="python3dist(scipy)"
            extra=$(printf '%s\n' "$depends" |
                grep -vxE 'python3|/usr/bin/python3|/bin/bash|python3dist\((matplotlib|numpy)\)|rpmlib\(.*\)')
            ;;
    esac
    if [ -n "$extra" ]; then
        fail "depends on more than Python 3, matplotlib and numpy: $(printf '%s ' $extra)"
    fi
    for package in $wanted; do
        printf '%s\n' "$depends" | grep -qxF "$package" || fail "does not depend on $package"
    done
    printf '%s\n' "$weak" | grep -qxF "$weak_wanted" ||
        fail "does not recommend or suggest $weak_wanted ($(printf '%s ' $weak))"
}

# Every listed file is there, /usr/bin holds only the listed programs, and
# no file is an ELF program or library.
check_listed_files() {
    local path
    while IFS= read -r path; do
        [ -f "$root$path" ] || fail "has no $path, which packaging/plot-files.tsv lists"
    done < <(listed_files)
    for path in "$root"/usr/bin/*; do
        [ -e "$path" ] || continue
        listed_files | grep -qxF "/usr/bin/$(basename "$path")" ||
            fail "holds /usr/bin/$(basename "$path"), which packaging/plot-files.tsv does not list"
    done
    while IFS= read -r path; do
        if [ "$(head -c 4 "$path" | od -An -c | tr -d ' ')" = '177ELF' ]; then
            fail "holds ${path#"$root"}, built for a processor, in a package labelled $package_arch"
        fi
    done < <(find "$root" -type f)
}

# Each program answers --help with its usage, run as a user runs it (its
# #! line names the system's Python), and tevu-plot draws a recorded sweep
# as a PNG. The .deb and the .rpm carry the same tevu-plot, byte for byte: a
# tevu-plot that has drawn here once is not run again.
declare -A plot_drew=()
check_plot_programs_run() {
    local path name output status sum
    while IFS= read -r path; do
        [[ $path == /usr/bin/* && -f $root$path ]] || continue
        name=$(basename "$path")
        output=$("$root$path" --help 2>"$scratch/run.err")
        status=$?
        if [ $status -ne 0 ] || [[ $output != "usage: $name "* ]]; then
            fail "the packaged $name --help exits with status $status and prints:"$'\n'"$output$(
                cat "$scratch/run.err")"
        fi
    done < <(listed_files)
    [ -f "$root/usr/bin/tevu-plot" ] || return
    sum=$(sha256sum <"$root/usr/bin/tevu-plot")
    sum=${sum%% *}
    [ -z "${plot_drew[$sum]:-}" ] || return
    if ! "$root/usr/bin/tevu-plot" -o "$scratch/sweep.png" "$recorded_sweep" 2>"$scratch/run.err"; then
        fail "the packaged tevu-plot cannot draw bench/recorded/sweep-2.json: $(cat "$scratch/run.err")"
    elif [ "$(head -c 8 "$scratch/sweep.png" | od -An -tx1 | tr -d ' \n')" != 89504e470d0a1a0a ]; then
        fail "the packaged tevu-plot draws bench/recorded/sweep-2.json as no PNG"
    else
        plot_drew[$sum]=$package_file
    fi
}

check_arch_independent_package() {
    if [ "$package_name" != tevu-plot ]; then
        fail "labelled $package_arch, the same on every processor, which of tevu's packages only tevu-plot is"
        return
    fi
    if [ ! -f "$plot_files" ] || [ ! -f "$recorded_sweep" ] || ! listed_files >/dev/null; then
        echo "$program: $plot_files or $recorded_sweep is missing or unreadable:" \
             "run the copy of this script in tevu's tree" >&2
        exit 2
    fi
    if ! /usr/bin/python3 -c 'import matplotlib, numpy' 2>/dev/null; then
        echo "$program: tevu-plot needs matplotlib and numpy for /usr/bin/python3:" \
             "install the Debian packages python3-matplotlib python3-numpy" >&2
        exit 2
    fi
    # rpm installs a noarch package on any processor.
    target_native=1
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/tevu-check-package.XXXXXX")
    root="$scratch/root"
    mkdir "$root"
    case "$package_file" in
        *.deb) check_deb_lint; unpack_deb ;;
        *.rpm) check_rpm_lint; install_rpm ;;
    esac && {
        check_manual_pages
        check_copyright
        check_plot_dependencies
        check_listed_files
        check_plot_programs_run
    }
    rm -rf "$scratch"
}

# --- One package. -----------------------------------------------------------

check_package() {
    local path name
    case "$package_file" in
        *.deb)
            need lintian lintian
            need dpkg-deb dpkg
            package_arch=$(dpkg-deb -f "$package_file" Architecture 2>/dev/null)
            package_name=$(dpkg-deb -f "$package_file" Package 2>/dev/null)
            package_version=$(dpkg-deb -f "$package_file" Version 2>/dev/null)
            ;;
        *.rpm)
            need rpmlint rpmlint
            need rpm rpm
            package_arch=$(rpm -qp --qf '%{ARCH}' "$package_file" 2>/dev/null)
            package_name=$(rpm -qp --qf '%{NAME}' "$package_file" 2>/dev/null)
            package_version=$(rpm -qp --qf '%{VERSION}' "$package_file" 2>/dev/null)
            ;;
        *)
            fail "neither a .deb nor an .rpm"
            return
            ;;
    esac
    if [ -z "$package_arch" ] || [ -z "$package_name" ]; then
        fail "not a readable package"
        return
    fi
    # Each distribution's own file name: NAME_VERSION_ARCH.deb and
    # NAME-VERSION-RELEASE.ARCH.rpm, as its tools name a package.
    case "$package_file" in
        *.deb) expected_name=$(dpkg-deb -f "$package_file" Package)_$(
                   dpkg-deb -f "$package_file" Version)_${package_arch}.deb ;;
        *.rpm) expected_name=$(rpm -qp --qf '%{NAME}-%{VERSION}-%{RELEASE}.%{ARCH}' \
                   "$package_file" 2>/dev/null).rpm ;;
    esac
    if [ "$(basename "$package_file")" != "$expected_name" ]; then
        fail "is named otherwise than its distribution names it: $expected_name"
    fi
    if [ "$package_arch" = all ] || [ "$package_arch" = noarch ]; then
        check_arch_independent_package
        return
    fi
    if ! target_of "${package_file##*.}" "$package_arch"; then
        fail "labelled $package_arch, which is no tevu target's ${package_file##*.} architecture"
        return
    fi
    readelf=$target_triplet-readelf
    need "$readelf" "$target_binutils_package"
    if [ "$target_native" = 0 ]; then
        need "$target_qemu" qemu-user
    fi

    scratch=$(mktemp -d "${TMPDIR:-/tmp}/tevu-check-package.XXXXXX")
    root="$scratch/root"
    mkdir "$root"

    case "$package_file" in
        *.deb) check_deb_lint; unpack_deb ;;
        *.rpm) check_rpm_lint; install_rpm ;;
    esac && {
        check_manual_pages
        check_copyright
        check_dependencies
        case "$package_name" in
            tevu) programs=(tevu tevu-rate) ;;
            tevu-bench) programs=(tevu-bench tevu-extended-bench) ;;
            *) fail "holds no tevu package ($package_name)"; programs=() ;;
        esac
        for name in "${programs[@]}"; do
            path="$root/usr/bin/$name"
            if [ ! -f "$path" ]; then
                fail "has no /usr/bin/$name"
                continue
            fi
            check_machine "$path" || continue
            check_can_run "$path"
            case "$name" in
                tevu) check_tevu_runs "$path"; check_build_note "$path" ;;
                tevu-rate) check_rate_runs "$path"; check_build_note "$path" ;;
                tevu-bench) check_bench_lists_kernels "$path" ;;
                tevu-extended-bench) check_extended_bench_lists_operations "$path" ;;
            esac
        done
    }
    rm -rf "$scratch"
}

for package_file in "$@"; do
    package_failed=0
    if [ ! -f "$package_file" ]; then
        fail "no such file, or not a file"
    else
        check_package
    fi
    if [ "$package_failed" = 0 ]; then
        echo "$program: $package_file: passed ($package_name, $package_arch)"
    else
        failures=$((failures + 1))
    fi
done

if [ "$failures" -gt 0 ]; then
    echo "$program: $failures of $# packages failed" >&2
    exit 1
fi
