#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# Builds every package of every target into dist/:
#   per Linux target  the .deb and .rpm (dynamically linked, from cpack) and
#                     tevu-<version>-linux-<machine>.tar.gz (statically linked)
#   once              tevu-plot_<version>_all.deb and tevu-plot-<version>-1.noarch.rpm,
#                     the same on every processor, from the first Linux
#                     target's build
#   win64             tevu-<version>-win64.zip
#   web               tevu-<version>-web.zip (the web page: index.html, tevu.js,
#                     tevu.wasm)
#   always            tevu-<version>.tar.gz (the sources), tevu-<version>.buildinfo
#                     (the build environment) and SHA256SUMS
#
#   make-packages.sh [TARGET...]      TARGET: a row of packaging/targets.tsv
#                                     (a Debian architecture, win64 or web)
#
# What ships is what was tested. Each target, one after the other (or
# PACKAGE_LANES of them side by side), in one build folder build/pkg/TARGET
# of the table's preset:
#   configure  with the whole suite, and on Linux the static programs
#              (cmake/StaticPrograms.cmake: the tarball's tevu and tevu-rate,
#              linked statically from the dynamic programs' objects)
#   build      everything
#   test       the whole suite, under the table's emulator where the host
#              cannot run the target's programs, as the presets' tests run;
#              on Linux the static programs run in an empty root in it
#   package    the .deb and .rpm by cpack, the tarball of the tested static
#              programs, or the zip
#   check      each package (packaging/checks/check-package.sh), or the web
#              zip's tevu.wasm under node
# A target whose suite fails ships nothing: the script says which target and
# where the suite's log is, and exits 1. Before it writes SHA256SUMS it
# checks what the README promises of the release's files
# (packaging/checks/check-release.py): their names against the table of
# targets, every archive member owned by root, 0644 or 0755 and dated
# SOURCE_DATE_EPOCH, and the source release's time and commit.
#
# PACKAGE_CHECKS=no leaves the suite and the package checks out, for a second
# build whose bytes are compared with a checked first one (reprotest in
# .ci/run): its files are compared, never shipped, and the suite changes no
# byte of a package. The release's checks, which take seconds, always run.
#
# Every time stamp is SOURCE_DATE_EPOCH, the commit's time: from git in a
# checkout, else from the SOURCE_DATE_EPOCH file of a source release, else
# from the environment. Two builds of one commit give the same bytes, in any
# folder, at any time, by any user.
# A target whose compiler or emulator is missing is left out, with the Debian
# packages that bring it; nothing of it stays in dist/ and the script exits 1.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
checks=${PACKAGE_CHECKS:-yes}
dist=$root/dist
pkg=$root/build/pkg
table=packaging/targets.tsv
# The name the table reader gives in its messages.
program="make packages"

say() { printf 'make packages: %s\n' "$*" >&2; }
die() { say "$*"; exit 1; }

# The table of targets, read by column name (target_field TARGET COLUMN,
# target_names).
source packaging/targets.sh
# Every target, in the table's order.
mapfile -t all_targets < <(target_names)
[[ ${#all_targets[@]} -gt 0 && $(target_field "${all_targets[0]}" preset) ]] ||
    die "$table has no targets, or no target or preset column"

if [[ $# -eq 0 ]]; then
    set -- "${all_targets[@]}"
fi
targets=()
for target in "$@"; do
    [[ " ${all_targets[*]} " == *" $target "* ]] ||
        die "unknown target '$target' (known: ${all_targets[*]})"
    targets+=("$target")
done

# The one version, from project(VERSION) in CMakeLists.txt.
version=$(sed -n 's/^project(tevu VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[[ -n $version ]] || die "no project(tevu VERSION ...) line in CMakeLists.txt"

# The commit (release_commit, packaging/release/release_archives.sh).
source packaging/release/release_archives.sh
release_commit "$root" || die "git cannot read the checkout $root: $(git rev-parse HEAD 2>&1 | head -n 1)"
if [[ -n $commit_time ]]; then
    if [[ -n ${SOURCE_DATE_EPOCH:-} && $SOURCE_DATE_EPOCH != "$commit_time" ]]; then
        die "SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH in the environment is not the commit's time" \
            "($commit_time), which dates every file of the release: unset it"
    fi
    SOURCE_DATE_EPOCH=$commit_time
elif [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
    die "no SOURCE_DATE_EPOCH: neither a git checkout nor a source release, and none in the environment"
fi
[[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] || die "SOURCE_DATE_EPOCH '$SOURCE_DATE_EPOCH' is not a number of seconds"
export SOURCE_DATE_EPOCH
# Archives and compilers see the same clock and zone in every build, and the
# tools' messages that the build record quotes come in one language
# (LANGUAGE outranks LC_ALL=C.UTF-8 for gettext).
export TZ=UTC LC_ALL=C.UTF-8
unset LANGUAGE
umask 022

# dist/ holds one release: this run's, of this commit, and nothing older.
rm -rf "$dist"
mkdir -p "$dist" "$pkg"

# The tarballs, as every archive of the release is made: reproducible_tar and
# make_source_release (packaging/release/release_archives.sh, sourced above).

# The files a target leaves in dist/.
target_files() {
    local target=$1
    case $target in
    win64) echo "$dist/tevu-$version-win64.zip" ;;
    web) echo "$dist/tevu-$version-web.zip" ;;
    tevu-plot) cat "$pkg/all/packages.list" 2>/dev/null || true ;;
    *)
        echo "$dist/tevu-$version-linux-$(target_field "$target" uname_m).tar.gz"
        cat "$pkg/$target/packages.list" 2>/dev/null || true
        ;;
    esac
}

failed=()
missing=()
# withdraw WHAT WHY: the one way out of the release: says why WHAT (a
# target, or a file of dist/) is not released, removes its files from dist/
# and counts it as failed.
withdraw() {
    local what=$1 why=$2 files
    if [[ " ${all_targets[*]} tevu-plot " == *" $what "* ]]; then
        mapfile -t files < <(target_files "$what")
    else
        files=("$dist/$what")
    fi
    say "$what: $why"
    rm -f -- "${files[@]}"
    failed+=("$what")
}

# logged LOG COMMAND...: runs COMMAND with its output in LOG; where it fails,
# shows LOG's end and returns 1.
logged() {
    local log=$1
    shift
    "$@" >"$log" 2>&1 && return 0
    tail -n 40 "$log" | sed 's/^/  /' >&2
    return 1
}

# with_own_home FOLDER COMMAND...: runs COMMAND with a home folder of its own
# in FOLDER. rpmbuild reads the user's ~/.rpmmacros, which could change the
# package, and Debian's rpm keeps a database in ~/.rpmdb, which must not land
# in the source tree when the home folder is there.
with_own_home() {
    local home=$1/home
    shift
    rm -rf "$home"
    mkdir -p "$home"
    HOME=$home "$@"
}

# The tools a target needs here: its compiler (for the web page with WASI's C
# and C++ libraries, which a program linked for wasm32-wasi shows) and its
# emulator. Missing ones are named with the Debian packages that bring them.
have_tools() { # TARGET
    local target=$1 compiler packages emulator package
    compiler=$(target_field "$target" compiler)
    packages=$(target_field "$target" compiler_packages)
    emulator=$(target_field "$target" emulator)
    if ! "$compiler" --version >/dev/null 2>&1 ||
       { [[ $target == web ]] && ! echo 'int main() { return 0; }' |
             "$compiler" --target=wasm32-wasi -x c++ - -o /dev/null >/dev/null 2>&1; }; then
        say "$target: $compiler is missing or cannot build for it (Debian: apt-get install ${packages//,/ }); left out"
        missing+=(${packages//,/ })
        return 1
    fi
    if [[ $emulator != - ]] && ! "$emulator" --version >/dev/null 2>&1; then
        package=qemu-user
        [[ $emulator != node ]] || package=nodejs
        say "$target: $emulator is missing (Debian: apt-get install $package); left out"
        missing+=("$package")
        return 1
    fi
}

# Configures, builds and tests a target in build/pkg/TARGET; each step's log
# is build/pkg/TARGET.STEP.log. Without the package checks the suite is
# neither built nor run.
build_and_test() { # TARGET
    local target=$1 folder=$pkg/$1 preset options=(-DTEVU_BUILD_TESTS=ON)
    preset=$(target_field "$target" preset)
    # Both ways explicit: the cache of an earlier run keeps what it was given.
    [[ $checks != no ]] || options=(-DTEVU_BUILD_TESTS=OFF)
    [[ $target == win64 || $target == web ]] || options+=(-DTEVU_STATIC_PROGRAMS=ON)
    say "$target: building and testing ($preset preset)"
    logged "$folder.configure.log" cmake --preset "$preset" -B "$folder" "${options[@]}" ||
        { say "$target: configuring failed (log: $folder.configure.log)"; return 1; }
    if [[ $checks != no && -f $folder/missing-test-packages.txt ]]; then
        cat "$folder/missing-test-packages.txt" >&2
        missing+=($(sed -n 's/^ *Debian, Ubuntu: *sudo apt-get install //p' "$folder/missing-test-packages.txt"))
        say "$target: its suite cannot be built here, so nothing of it is tested"
        return 1
    fi
    logged "$folder.build.log" cmake --build "$folder" -j "$jobs" ||
        { say "$target: building failed (log: $folder.build.log)"; return 1; }
    [[ $checks != no ]] || return 0
    if ! ctest --test-dir "$folder" -j "$jobs" --output-on-failure --no-tests=error \
            >"$folder.test.log" 2>&1; then
        # What each failed test printed (--output-on-failure puts it after
        # the test's line; at most 200 lines of each), then the summary: the
        # log may be gone with the build folder when the message is read.
        awk '/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { shown = ($0 ~ /\*\*\*| Not Run /) ? 200 : 0 }
             /^ *Start +[0-9]+: / { shown = 0 }
             /tests failed out of/ { exit }
             shown > 0 { print; shown-- }' "$folder.test.log" | sed 's/^/  /' >&2
        sed -n '/tests failed out of/,$p' "$folder.test.log" | sed 's/^/  /' >&2
        say "$target: its tests failed (log: $folder.test.log)"
        return 1
    fi
    say "$target: tested: $(grep -m 1 'tests passed' "$folder.test.log")"
    # The tarball's programs are the ones the suite ran where nothing else is
    # (ctest -N exits 0 on an empty list: its count is what is read).
    if [[ $target != win64 && $target != web &&
          $(ctest --test-dir "$folder" -N -R '^tevu_static_runs_alone$' | sed -n 's/^Total Tests: //p') != 1 ]]; then
        say "$target: its suite has no tevu_static_runs_alone, so its static programs are untested"
        return 1
    fi
}

# The .deb and .rpm of a Linux target, as cpack makes them; packages.list
# names them for the checks and for removal.
make_linux_packages() { # TARGET
    local target=$1 folder=$pkg/$1 made
    rm -f "$folder"/*.deb "$folder"/*.rpm "$folder/packages.list"
    logged "$folder.cpack.log" bash -c 'cd "$1" && cpack -G DEB' - "$folder" &&
        logged "$folder.cpack-rpm.log" with_own_home "$folder" bash -c 'cd "$1" && cpack -G RPM' - "$folder" ||
        { say "$target: cpack failed (logs: $folder.cpack.log, $folder.cpack-rpm.log)"; return 1; }
    for made in "$folder"/*.deb "$folder"/*.rpm; do
        [[ -f $made ]] || continue
        cp "$made" "$dist/"
        echo "$dist/$(basename "$made")" >>"$folder/packages.list"
    done
    [[ -s $folder/packages.list ]] || { say "$target: cpack made no package"; return 1; }
}

# tevu-<version>-linux-<machine>.tar.gz: the static tevu and tevu-rate the
# suite ran (static/stripped/, cmake/StaticPrograms.cmake), with their manual
# pages and the release's notes, in one folder to unpack anywhere (its bin/
# and share/ fit /usr/local).
make_static_tarball() { # TARGET
    local target=$1 folder=$pkg/$1 name
    name=tevu-$version-linux-$(target_field "$target" uname_m)
    rm -rf "$folder/install" "$folder/stage"
    cmake --install "$folder" --prefix "$folder/install" --component tevu >/dev/null &&
        mkdir -p "$folder/stage/$name/bin" "$folder/stage/$name/share/man/man1" &&
        cp "$folder/static/stripped/tevu" "$folder/static/stripped/tevu-rate" "$folder/stage/$name/bin/" &&
        cp "$folder"/install/share/man/man1/tevu.1* "$folder"/install/share/man/man1/tevu-rate.1* \
            "$folder/stage/$name/share/man/man1/" &&
        cp README.md LICENSE CHANGELOG.md "$folder/stage/$name/" &&
        reproducible_tar "$dist/$name.tar.gz" "$folder/stage" "$name" ||
        { say "$target: the static tarball could not be made"; return 1; }
}

# tevu-<version>-win64.zip: cpack's zip, written again as every archive of
# the release is made (packaging/release/reproducible_zip.py). cpack 3.25
# takes each member's owner from the building user and their order from the
# file system's.
make_windows_zip() {
    local folder=$pkg/win64
    rm -f "$folder"/*.zip
    logged "$folder.cpack.log" bash -c 'cd "$1" && cpack -G ZIP' - "$folder" &&
        python3 packaging/release/reproducible_zip.py "$folder/tevu-$version-win64.zip" "$dist/tevu-$version-win64.zip" ||
        { say "win64: the zip could not be made (log: $folder.cpack.log)"; return 1; }
}

# tevu-<version>-web.zip: the page as the WASI build leaves it in its page/
# folder, its three files in one folder to unpack into any static web
# server's, with no folder entry, written as every zip of the release is
# (packaging/release/reproducible_zip.py): sorted, owned by root, dated the
# epoch.
make_web_zip() {
    local folder=$pkg/web name=tevu-$version-web
    /usr/bin/python3 packaging/release/reproducible_zip.py --files "$dist/$name.zip" "$folder/page" "$name" \
        index.html tevu.js tevu.wasm || { say "web: the zip could not be made"; return 1; }
}

make_packages() { # TARGET
    case $1 in
    win64) make_windows_zip ;;
    web) make_web_zip ;;
    *) make_linux_packages "$1" && make_static_tarball "$1" ;;
    esac
}

# The web zip holds the three files and nothing else, and its tevu.wasm runs
# under node's WASI as the page's worker runs it in a browser
# (packaging/checks/check-web-zip.sh).
check_web() {
    packaging/checks/check-web-zip.sh "$dist/tevu-$version-web.zip" "$pkg/web-unpacked"
}

# checked_by_suite TARGET: the target's suite, which passed, made and checked
# its .deb and .rpm with the same checker (tevu_packages_pass_their_checks,
# where the preset has it, in build/pkg/TARGET/package-test), and every
# package to ship is byte for byte one of those: the check is not run twice.
checked_by_suite() {
    local target=$1 made
    grep -qE 'Test +#[0-9]+: tevu_packages_pass_their_checks \.+ +Passed' "$pkg/$target.test.log" 2>/dev/null ||
        return 1
    while IFS= read -r made; do
        cmp -s -- "$made" "$pkg/$target/package-test/$(basename "$made")" || return 1
    done <"$pkg/$target/packages.list"
}

# Checks a target's packages: the distribution's checker, an install into a
# scratch root and a run of the installed tevu
# (packaging/checks/check-package.sh, where it exists), or the web zip. The
# Windows zip holds the programs the suite ran under wine. The log is
# build/pkg/TARGET.check.log.
check_packages() { # TARGET
    local target=$1 log=$pkg/$1.check.log list status=0
    [[ $checks != no && $target != win64 ]] || return 0
    if checked_by_suite "$target"; then
        say "$target: checked: its suite checked these very packages (tevu_packages_pass_their_checks)"
        return 0
    fi
    say "$target: checking"
    if [[ $target == web ]]; then
        check_web >"$log" 2>&1 || status=1
    elif [[ -x packaging/checks/check-package.sh ]]; then
        mapfile -t list <"$pkg/$target/packages.list"
        packaging/checks/check-package.sh "${list[@]}" >"$log" 2>&1 || status=1
    else
        say "$target: packaging/checks/check-package.sh does not exist; the .deb and .rpm go unchecked"
        return 0
    fi
    if [[ $status -ne 0 ]]; then
        sed "s/^/  $target: /" "$log" >&2
        return 1
    fi
    say "$target: checked: $(tail -n 1 "$log")"
}

# tevu-<version>.tar.gz: the committed sources (or, in an unpacked source
# release, the release's own files), with the commit's time and name at the
# root, SOURCE_DATE_EPOCH and GIT_COMMIT: a build from the source release
# dates its files and names its commit in the build record as a build from
# the clone does.
build_source_release() {
    if [[ $checkout == yes && -n $(git status --porcelain --untracked-files=no) ]]; then
        say "the source release is the commit $(git rev-parse --short HEAD); uncommitted changes stay out of it"
    fi
    make_source_release "$dist/tevu-$version.tar.gz" "$pkg/source" "tevu-$version"
}

# The build environment as a Debian .buildinfo records it: the host, the
# sources' date, and the exact version of every installed package that takes
# part in a build (compilers, binutils, C libraries, CMake, archivers, dpkg,
# rpm). No build date and no path: the record is as reproducible as the
# packages.
write_buildinfo() { # TARGET...
    local out=$dist/tevu-$version.buildinfo listed=() target
    # The targets in their fixed order, however the checks finished.
    for target in "${all_targets[@]}"; do
        [[ " $* " == *" $target "* ]] && listed+=("$target")
    done
    {
        echo "Format: 1.0"
        echo "Source: tevu"
        echo "Version: $version"
        if [[ -n $commit ]]; then
            echo "Git-Commit: $commit"
        fi
        echo "Source-Date-Epoch: $SOURCE_DATE_EPOCH"
        echo "Targets: ${listed[*]}"
        echo "Build-Architecture: $(dpkg --print-architecture 2>/dev/null || uname -m)"
        echo "Build-Environment-Versions:"
        echo " cmake: $(cmake --version | head -n 1)"
        echo " g++: $(g++ --version | head -n 1)"
        command -v clang++ >/dev/null && echo " clang++: $(clang++ --version | head -n 1)"
        [[ -x /usr/bin/python3 ]] && echo " python3: $(/usr/bin/python3 --version)"
        echo " ld: $(ld --version | head -n 1)"
        echo " libc: $(ldd --version 2>&1 | head -n 1)"
        echo " tar: $(tar --version | head -n 1)"
        echo " gzip: $(gzip --version | head -n 1)"
        command -v dpkg >/dev/null && echo " dpkg: $(dpkg --version | head -n 1)"
        command -v rpmbuild >/dev/null && echo " rpmbuild: $(rpmbuild --version | head -n 1)"
        echo "Installed-Build-Depends:"
        dpkg-query -W -f '${db:Status-Abbrev} ${Package}:${Architecture} (= ${Version})\n' \
            'g++*' 'gcc*' 'cpp*' 'libstdc++*-dev*' 'libgcc*-dev*' 'binutils*' 'libc6*' 'linux-libc-dev*' \
            'mingw-w64*' cmake cmake-data 'libarchive*' 'zlib1g*' 'libbenchmark*' 'libgtest-dev*' \
            dpkg dpkg-dev rpm rpm-common 'librpm*' tar gzip xz-utils zstd file \
            'clang-14' 'lld-14' 'llvm-14' wasi-libc 'lib*-wasm32' 'python3.*-minimal' 2>/dev/null |
            awk '$1 == "ii" { $1 = ""; sub(/^ /, ""); sub(/:all /, " "); print " " $0 "," }' |
            sort -u | sed '$ s/,$//'
    } >"$out"
}

# run_target TARGET: the whole of one target, in a lane of its own: it
# leaves its outcome in build/pkg/TARGET.outcome (released or failed) and
# the Debian packages it found missing in build/pkg/TARGET.missing.
run_target() {
    local target=$1 outcome=failed
    if have_tools "$target"; then
        mkdir -p "$pkg/$target"
        if ! build_and_test "$target"; then
            withdraw "$target" "failed; nothing of it is released"
        elif ! make_packages "$target"; then
            withdraw "$target" "failed; its packages are removed from dist/"
        elif ! check_packages "$target"; then
            withdraw "$target" "failed its checks; its packages are removed from dist/"
        else
            outcome=released
        fi
    fi
    : >"$pkg/$target.missing"
    [[ ${#missing[@]} -eq 0 ]] || printf '%s\n' "${missing[@]}" >"$pkg/$target.missing"
    echo "$outcome" >"$pkg/$target.outcome"
}

# PACKAGE_LANES targets run side by side, each with JOBS processes (1 unless
# set): one target's stretches on one processor (configuring, its suite's
# last tests, cpack, the checks) leave processors that another's build fills.
# One at a time stays the default until the cause of a failure is known: one
# checked release of five with two at a time failed its check-package
# fault list. An interrupted run stops every target's processes before it
# ends (packaging/release/lanes.sh).
lanes=${PACKAGE_LANES:-1}
[[ $lanes =~ ^[1-9][0-9]*$ ]] || die "PACKAGE_LANES '$lanes' is not a number of lanes"
for target in "${targets[@]}"; do
    rm -f "$pkg/$target.outcome" "$pkg/$target.missing"
done
source packaging/release/lanes.sh
run_in_lanes "$lanes" run_target "${targets[@]}"

# Each target's outcome, in the order the targets were named (the table's
# when none was).
released=()
for target in "${targets[@]}"; do
    if [[ -s $pkg/$target.missing ]]; then
        mapfile -t -O "${#missing[@]}" missing <"$pkg/$target.missing"
    fi
    case $(cat "$pkg/$target.outcome" 2>/dev/null) in
    released) released+=("$target") ;;
    failed) failed+=("$target") ;;
    *) withdraw "$target" "stopped before its outcome was known; nothing of it is released" ;;
    esac
done

# tevu-plot's package, the same on every processor, is made once per
# release: by cpack with CPACK_COMPONENTS_ALL=plot in the first released
# Linux target's build folder, into build/pkg/all. It is checked there,
# unless that target's suite made and checked these very bytes
# (tevu_packages_pass_their_checks).
# suite_made LIST TARGET: TARGET's suite passed tevu_packages_pass_their_checks
# and made every package that LIST names, byte for byte.
suite_made() {
    local made
    grep -qE 'Test +#[0-9]+: tevu_packages_pass_their_checks \.+ +Passed' "$pkg/$2.test.log" 2>/dev/null ||
        return 1
    while IFS= read -r made; do
        cmp -s -- "$made" "$pkg/$2/package-test/$(basename "$made")" || return 1
    done <"$1"
}

make_independent_packages() { # TARGET
    local target=$1 folder=$pkg/all made generator
    rm -rf "$folder"
    mkdir -p "$folder"
    for generator in DEB RPM; do
        logged "$folder.cpack-$generator.log" with_own_home "$folder" bash -c \
            'cd "$1" && cpack -G "$2" -D CPACK_COMPONENTS_ALL=plot -B "$3"' - "$pkg/$target" "$generator" "$folder" ||
            { say "tevu-plot: cpack failed (logs: $folder.cpack-*.log)"; return 1; }
    done
    for made in "$folder"/*.deb "$folder"/*.rpm; do
        [[ -f $made ]] || continue
        cp "$made" "$dist/"
        echo "$dist/$(basename "$made")" >>"$folder/packages.list"
    done
    [[ $(wc -l <"$folder/packages.list" 2>/dev/null) == 2 ]] ||
        { say "tevu-plot: cpack made no .deb and .rpm of it"; return 1; }
    [[ $checks != no ]] || return 0
    if suite_made "$folder/packages.list" "$target"; then
        say "tevu-plot: checked: $target's suite checked these very packages (tevu_packages_pass_their_checks)"
        return 0
    fi
    local list
    mapfile -t list <"$folder/packages.list"
    if ! packaging/checks/check-package.sh "${list[@]}" >"$folder.check.log" 2>&1; then
        sed "s/^/  tevu-plot: /" "$folder.check.log" >&2
        return 1
    fi
    say "tevu-plot: checked: $(tail -n 1 "$folder.check.log")"
}
independent_from=""
for target in "${released[@]}"; do
    if [[ $target != win64 && $target != web ]]; then
        independent_from=$target
        break
    fi
done
if [[ -z $independent_from ]]; then
    say "tevu-plot: no Linux target is released, so its package is not made"
elif make_independent_packages "$independent_from"; then
    released+=(tevu-plot)
else
    withdraw tevu-plot "failed; its packages are removed from dist/"
fi
[[ $checks != no ]] || say "PACKAGE_CHECKS=no: the suites and the package checks are left out"

build_source_release

# The release's own checks (packaging/checks/check-release.py), before
# SHA256SUMS vouches for its files: a file that fails is not released, nor is
# the rest of its target.
check_release() {
    local rejected status=0 target kept=() name
    rejected=$(python3 packaging/checks/check-release.py "$dist" --readme README.md --version "$version" \
        --epoch "$SOURCE_DATE_EPOCH" --commit "$commit") || status=$?
    if [[ $status -gt 1 ]]; then
        die "the release's files cannot be checked (packaging/checks/check-release.py exits with status $status)"
    fi
    [[ -n $rejected ]] || return 0
    for target in "${released[@]}"; do
        if grep -qxF -f <(target_files "$target" | xargs -n 1 basename) <<<"$rejected"; then
            withdraw "$target" "failed the release's checks; its packages are removed from dist/"
        else
            kept+=("$target")
        fi
    done
    released=("${kept[@]}")
    while IFS= read -r name; do
        [[ ! -e $dist/$name ]] || withdraw "$name" "failed the release's checks; removed from dist/"
    done <<<"$rejected"
}
check_release
write_buildinfo "${released[@]}"

# SHA256SUMS covers every file of the release, sorted by name.
sums=$(cd "$dist" && find . -maxdepth 1 -type f -printf '%f\n' | sort | xargs -r sha256sum)
printf '%s\n' "$sums" >"$dist/SHA256SUMS"

say "dist/ holds:"
sed 's/^/  /' "$dist/SHA256SUMS" >&2
if [[ ${#failed[@]} -gt 0 ]]; then
    if [[ ${#missing[@]} -gt 0 ]]; then
        say "missing Debian packages: $(printf '%s\n' "${missing[@]}" | sort -u | tr '\n' ' ')"
    fi
    die "not built: ${failed[*]}"
fi
