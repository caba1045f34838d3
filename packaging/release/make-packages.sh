#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# Builds every package of every target into dist/:
#   per Linux target  the .deb and .rpm (dynamically linked, from cpack) and
#                     tevu-<version>-linux-<machine>.tar.gz (statically linked)
#   win64             tevu-<version>-win64.zip
#   web               tevu-<version>-web.zip (the web page: index.html, tevu.js,
#                     tevu.wasm)
#   always            tevu-<version>.tar.gz (the sources), tevu-<version>.buildinfo
#                     (the build environment) and SHA256SUMS
# then checks each package (packaging/checks/check-package.sh), runs each static
# tevu where nothing else is (tests/static_run_check.sh) and the web zip's
# tevu.wasm under node, and before it writes
# SHA256SUMS checks what the README promises of the release's files
# (packaging/checks/check-release.py): their names against its table of machines,
# every archive member owned by root, 0644 or 0755 and dated
# SOURCE_DATE_EPOCH, and the source release's time and commit.
#
#   make-packages.sh [TARGET...]      TARGET: a Debian architecture, win64 or web
#
# PACKAGE_CHECKS=no leaves the package checks out, for a second build whose
# bytes are compared with a checked first one; the release's checks, which
# take seconds, always run.
#
# Every time stamp is SOURCE_DATE_EPOCH, the commit's time: from git in a
# checkout, else from the SOURCE_DATE_EPOCH file of a source release, else
# from the environment. Two builds of one commit give the same bytes, in any
# folder, at any time, by any user.
# A target whose compiler is missing is left out, with the Debian packages
# that bring it; nothing of it stays in dist/ and the script exits 1.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
dist=$root/dist
pkg=$root/build/pkg

all_targets=(amd64 i386 arm64 armhf s390x riscv64 ppc64el win64 web)

# Per target: CMake preset, compiler, Debian packages bringing it (joined by
# commas), the machine as `uname -m` names it, and the emulator that runs its
# programs ("-" where the host runs them).
target_row() {
    case $1 in
    amd64)   echo "release x86_64-linux-gnu-g++      g++                       x86_64  -" ;;
    i386)    echo "i386    i686-linux-gnu-g++        g++-i686-linux-gnu        i686    -" ;;
    arm64)   echo "aarch64 aarch64-linux-gnu-g++     g++-aarch64-linux-gnu     aarch64 qemu-aarch64" ;;
    armhf)   echo "armhf   arm-linux-gnueabihf-g++   g++-arm-linux-gnueabihf   armv7l  qemu-arm" ;;
    s390x)   echo "s390x   s390x-linux-gnu-g++       g++-s390x-linux-gnu       s390x   qemu-s390x" ;;
    riscv64) echo "riscv64 riscv64-linux-gnu-g++     g++-riscv64-linux-gnu     riscv64 qemu-riscv64" ;;
    ppc64el) echo "ppc64le powerpc64le-linux-gnu-g++ g++-powerpc64le-linux-gnu ppc64le qemu-ppc64le" ;;
    win64)   echo "windows x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64   win64   -" ;;
    web)     echo "wasm    clang++ clang,lld-14,llvm-14,wasi-libc,libc++-14-dev-wasm32,libc++abi-14-dev-wasm32,libclang-rt-14-dev-wasm32 wasm32 node" ;;
    *) return 1 ;;
    esac
}

say() { printf 'make packages: %s\n' "$*" >&2; }
die() { say "$*"; exit 1; }

if [[ $# -eq 0 ]]; then
    set -- "${all_targets[@]}"
fi
targets=()
for target in "$@"; do
    target_row "$target" >/dev/null ||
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

# The files a target leaves in dist/, for removal when the target fails.
target_files() {
    local target=$1 machine
    machine=$(target_row "$target" | awk '{print $4}')
    if [[ $target == win64 ]]; then
        echo "$dist/tevu-$version-win64.zip"
    elif [[ $target == web ]]; then
        echo "$dist/tevu-$version-web.zip"
    else
        echo "$dist/tevu-$version-linux-$machine.tar.gz"
        cat "$pkg/$target/packages.list" 2>/dev/null || true
    fi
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

# Configures one build folder of a target's preset without tests.
configure() { # PRESET FOLDER OPTION...
    local preset=$1 folder=$2
    shift 2
    cmake --preset "$preset" -B "$folder" -DTEVU_BUILD_TESTS=OFF "$@" >"$folder.configure.log" 2>&1 ||
        { cat "$folder.configure.log" >&2; return 1; }
}

# The .deb and .rpm of a Linux target, from the dynamic build, as cpack makes
# them; packages.list names them for the checks and for removal.
build_linux_packages() { # TARGET PRESET
    local target=$1 preset=$2 folder=$pkg/$1
    mkdir -p "$folder"
    configure "$preset" "$folder"
    cmake --build "$folder" -j "$jobs"
    rm -f "$folder"/*.deb "$folder"/*.rpm "$folder/packages.list"
    (cd "$folder" && cpack -G DEB && with_own_home "$folder" cpack -G RPM) >"$folder.cpack.log" 2>&1 ||
        { cat "$folder.cpack.log" >&2; return 1; }
    local made
    for made in "$folder"/*.deb "$folder"/*.rpm; do
        [[ -f $made ]] || continue
        cp "$made" "$dist/"
        echo "$dist/$(basename "$made")" >>"$folder/packages.list"
    done
    [[ -s $folder/packages.list ]] || { say "$target: cpack made no package"; return 1; }
}

# tevu-<version>-linux-<machine>.tar.gz: the static tevu and tevu-rate,
# stripped, with their manual pages and the release's notes, in one folder to
# unpack anywhere (its bin/ and share/ fit /usr/local).
build_static_tarball() { # TARGET PRESET MACHINE
    local target=$1 preset=$2 machine=$3 folder=$pkg/$1-static
    local name=tevu-$version-linux-$machine
    mkdir -p "$folder"
    configure "$preset" "$folder" -DTEVU_STATIC=ON -DTEVU_BUILD_BENCH=OFF
    cmake --build "$folder" -j "$jobs"
    rm -rf "$folder/install" "$folder/stage"
    cmake --install "$folder" --prefix "$folder/install" --strip >/dev/null
    mkdir -p "$folder/stage/$name/bin" "$folder/stage/$name/share/man/man1"
    cp "$folder/install/bin/tevu" "$folder/install/bin/tevu-rate" "$folder/stage/$name/bin/"
    cp "$folder"/install/share/man/man1/tevu.1* "$folder"/install/share/man/man1/tevu-rate.1* \
        "$folder/stage/$name/share/man/man1/"
    cp README.md LICENSE CHANGELOG.md "$folder/stage/$name/"
    reproducible_tar "$dist/$name.tar.gz" "$folder/stage" "$name"
}

# tevu-<version>-win64.zip: cpack's zip, written again as every archive of
# the release is made (packaging/release/reproducible_zip.py). cpack 3.25 takes each
# member's owner from the building user and their order from the file
# system's.
build_windows_zip() {
    local folder=$pkg/win64
    mkdir -p "$folder"
    configure windows "$folder"
    cmake --build "$folder" -j "$jobs"
    rm -f "$folder"/*.zip
    (cd "$folder" && cpack -G ZIP) >"$folder.cpack.log" 2>&1 ||
        { cat "$folder.cpack.log" >&2; return 1; }
    python3 packaging/release/reproducible_zip.py "$folder/tevu-$version-win64.zip" "$dist/tevu-$version-win64.zip"
}

# tevu-<version>-web.zip: the page as the WASI build leaves it in its page/
# folder, its three files in one folder to unpack into any static web
# server's, with no folder entry. packaging/release/reproducible_zip.py then writes it
# again as every zip of the release: sorted, owned by root, dated the epoch.
build_web_zip() {
    local folder=$pkg/web name=tevu-$version-web
    mkdir -p "$folder"
    configure wasm "$folder"
    cmake --build "$folder" -j "$jobs" --target tevu_web
    rm -f "$folder/page.zip"
    /usr/bin/python3 -c '
import os, sys, zipfile
archive, folder, prefix, *members = sys.argv[1:]
with zipfile.ZipFile(archive, "w") as page:
    for member in members:
        page.write(os.path.join(folder, member), f"{prefix}/{member}")
' "$folder/page.zip" "$folder/page" "$name" index.html tevu.js tevu.wasm
    /usr/bin/python3 packaging/release/reproducible_zip.py "$folder/page.zip" "$dist/$name.zip"
}

# The web zip holds the three files and nothing else, and its tevu.wasm runs
# under node's WASI as the page's worker runs it in a browser.
check_web() {
    local work=$pkg/web-unpacked name=tevu-$version-web
    rm -rf "$work"
    mkdir -p "$work"
    local members
    members=$(/usr/bin/python3 -m zipfile -l "$dist/$name.zip" | awk 'NR > 1 { print $1 }' | sort | tr '\n' ' ')
    [[ $members == "$name/index.html $name/tevu.js $name/tevu.wasm " ]] ||
        { say "web: the zip holds $members"; return 1; }
    /usr/bin/python3 -m zipfile -e "$dist/$name.zip" "$work"
    node --no-warnings cmake/wasi-run.mjs "$work/$name/tevu.wasm" >"$work/stdout" 2>"$work/stderr" ||
        { say "web: tevu.wasm failed under node: $(cat "$work/stderr")"; return 1; }
    # The two lines exactly: the dot keeps the last line end from the
    # command substitution.
    local report='^tevu estimating\.\.\.'$'\n''time consumption: [0-9]+'$'\n''\.$'
    [[ $(cat "$work/stdout"; echo .) =~ $report && ! -s $work/stderr ]] ||
        { say "web: tevu.wasm wrote: $(cat "$work/stdout" "$work/stderr")"; return 1; }
    echo "web: the zip holds the page's three files; tevu.wasm under node: $(tail -n 1 "$work/stdout")"
    rm -rf "$work"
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

# Checks a target's packages: the distribution's checker, an install into a
# scratch root and a run of the installed tevu (packaging/checks/check-package.sh,
# where it exists), and the static tevu where nothing else is.
check_target() { # TARGET EMULATOR MACHINE
    local target=$1 emulator=$2 machine=$3 list status=0
    if [[ -x packaging/checks/check-package.sh ]]; then
        mapfile -t list <"$pkg/$target/packages.list"
        packaging/checks/check-package.sh "${list[@]}" || status=1
    else
        say "$target: packaging/checks/check-package.sh does not exist; the .deb and .rpm go unchecked"
    fi
    local work=$pkg/$target-static/unpacked
    rm -rf "$work"
    mkdir -p "$work"
    tar -xzf "$dist/tevu-$version-linux-$machine.tar.gz" -C "$work"
    local program=$work/tevu-$version-linux-$machine/bin/tevu
    if [[ $emulator == - ]]; then
        tests/static_run_check.sh "$program" || status=1
    else
        tests/static_run_check.sh "$program" "$emulator" || status=1
    fi
    rm -rf "$work"
    return $status
}

failed=()
missing=()
built=()
for target in "${targets[@]}"; do
    read -r preset compiler debian machine emulator < <(target_row "$target")
    debian=${debian//,/ }
    # For the web page the compiler needs WASI's C and C++ libraries too: a
    # program linked for wasm32-wasi shows whether they are there.
    if ! "$compiler" --version >/dev/null 2>&1 ||
       { [[ $target == web ]] && ! echo 'int main() { return 0; }' |
             "$compiler" --target=wasm32-wasi -x c++ - -o /dev/null >/dev/null 2>&1; }; then
        say "$target: $compiler is missing or cannot build for it (Debian: apt-get install $debian); left out"
        missing+=($debian)
        failed+=("$target")
        continue
    fi
    if [[ $emulator != - ]] && ! "$emulator" --version >/dev/null 2>&1; then
        emulator_package=qemu-user
        [[ $emulator != node ]] || emulator_package=nodejs
        say "$target: $emulator is missing (Debian: apt-get install $emulator_package); left out"
        missing+=("$emulator_package")
        failed+=("$target")
        continue
    fi
    say "$target: building ($preset preset)"
    # A subshell outside any condition, so that `set -e` holds in it (bash
    # suspends it in a function called as a condition): the first failing
    # step ends the target.
    set +e
    (
        set -e
        if [[ $target == win64 ]]; then
            build_windows_zip
        elif [[ $target == web ]]; then
            build_web_zip
        else
            build_linux_packages "$target" "$preset"
            build_static_tarball "$target" "$preset" "$machine"
        fi
    )
    status=$?
    set -e
    if [[ $status -eq 0 ]]; then
        built+=("$target")
        continue
    fi
    say "$target: failed; its packages are removed from dist/"
    rm -f $(target_files "$target")
    failed+=("$target")
done

# The checks, once every target is built: each runs whole programs under
# qemu-user on one core, so up to JOBS of them run side by side, each with
# its log in build/pkg/TARGET.check.log.
run_check() { # TARGET EMULATOR MACHINE
    set +e
    (
        set -e
        check_target "$@"
    )
    echo $? >"$pkg/$1.check.status"
}
# report_check TARGET STATUS WHAT: says how TARGET's checks went (its log is
# $pkg/TARGET.check.log); when STATUS is not 0, removes WHAT ("its zip is")
# from dist/.
report_check() {
    local target=$1 status=$2 what=$3
    if [[ $status == 0 ]]; then
        say "$target: checked: $(tail -n 1 "$pkg/$target.check.log")"
        checked+=("$target")
    else
        sed "s/^/  $target: /" "$pkg/$target.check.log" >&2
        say "$target: failed its checks; $what removed from dist/"
        rm -f $(target_files "$target")
        failed+=("$target")
    fi
}
checked=()
if [[ ${PACKAGE_CHECKS:-yes} != no ]]; then
    running=0
    for target in "${built[@]}"; do
        [[ $target != win64 ]] || { checked+=("$target"); continue; }
        read -r preset compiler debian machine emulator < <(target_row "$target")
        if [[ $target == web ]]; then
            say "web: checking"
            status=0
            check_web >"$pkg/web.check.log" 2>&1 || status=1
            report_check web "$status" "its zip is"
            continue
        fi
        if ((running >= jobs)); then
            wait -n || true
            running=$((running - 1))
        fi
        say "$target: checking"
        rm -f "$pkg/$target.check.status"
        run_check "$target" "$emulator" "$machine" >"$pkg/$target.check.log" 2>&1 &
        running=$((running + 1))
    done
    wait
    for target in "${built[@]}"; do
        [[ $target != win64 && $target != web ]] || continue
        report_check "$target" "$(cat "$pkg/$target.check.status" 2>/dev/null)" "its packages are"
    done
else
    say "PACKAGE_CHECKS=no: the packages go unchecked"
    checked=("${built[@]}")
fi

build_source_release

# The release's own checks (packaging/checks/check-release.py), before SHA256SUMS
# vouches for its files: a file that fails is not released, nor is the rest
# of its target.
check_release() {
    local rejected status=0 target released=()
    rejected=$(python3 packaging/checks/check-release.py "$dist" --readme README.md --version "$version" \
        --epoch "$SOURCE_DATE_EPOCH" --commit "$commit") || status=$?
    if [[ $status -gt 1 ]]; then
        die "the release's files cannot be checked (packaging/checks/check-release.py exits with status $status)"
    fi
    [[ -n $rejected ]] || return 0
    for target in "${checked[@]}"; do
        if grep -qxF -f <(target_files "$target" | xargs -n 1 basename) <<<"$rejected"; then
            say "$target: failed the release's checks; its packages are removed from dist/"
            rm -f $(target_files "$target")
            failed+=("$target")
        else
            released+=("$target")
        fi
    done
    checked=("${released[@]}")
    local name
    while IFS= read -r name; do
        if [[ -e $dist/$name ]]; then
            say "$name: failed the release's checks; removed from dist/"
            rm -f "${dist:?}/$name"
            failed+=("$name")
        fi
    done <<<"$rejected"
}
check_release
write_buildinfo "${checked[@]}"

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
