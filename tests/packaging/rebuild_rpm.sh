# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# Sourced by the checkers' slips (check_package_faults.sh,
# check_release_faults.sh):
#
#   rebuild_rpm RPM OUT WORK [EDIT...]
#       RPM's files, name, version, release, architecture, summary, license,
#       group, packager, weak dependencies (Suggests), description and changelog, made again by rpmbuild as
#       OUT, in the scratch folder WORK, so that only the slip differs. EDIT
#       runs in the unpacked tree first (rm a file, patch one). Where
#       rpm_packager=no, the recipe has no Packager tag; rpm_tags holds more
#       lines for the recipe's preamble (a Requires: line), rpm_arch another
#       architecture, rpm_defattr a
#       %defattr line for its files (another owner, another mode).

rebuild_rpm() {
    local rpm=$1 out=$2 work=$3 tree files arch
    shift 3
    tree=$work/rpm-tree
    rm -rf "$tree" "$work/rpm-top"
    mkdir -p "$tree" "$work/rpm-top"
    (cd "$tree" && rpm2cpio "$rpm" | cpio -idm --quiet)
    if [ $# -gt 0 ]; then
        (cd "$tree" && "$@")
    fi
    files=$(cd "$tree" && find usr -not -type d -not -path 'usr/lib/.build-id/*' | sed 's|^|/|' | sort)
    arch=${rpm_arch:-$(rpm -qp --qf '%{ARCH}' "$rpm")}
    {
        echo "Name: $(rpm -qp --qf '%{NAME}' "$rpm")"
        echo "Version: $(rpm -qp --qf '%{VERSION}' "$rpm")"
        echo "Release: $(rpm -qp --qf '%{RELEASE}' "$rpm")"
        echo "Summary: $(rpm -qp --qf '%{SUMMARY}' "$rpm")"
        echo "License: $(rpm -qp --qf '%{LICENSE}' "$rpm")"
        echo "Group: $(rpm -qp --qf '%{GROUP}' "$rpm")"
        [ "${rpm_packager:-yes}" = no ] || echo "Packager: $(rpm -qp --qf '%{PACKAGER}' "$rpm")"
        echo "BuildArch: $arch"
        rpm -qp --suggests "$rpm" | sed 's/^/Suggests: /'
        [ -z "${rpm_tags:-}" ] || printf '%s\n' "$rpm_tags"
        echo "%description"
        rpm -qp --qf '%{DESCRIPTION}\n' "$rpm"
        echo "%install"
        echo "cp -a $tree/usr %{buildroot}/ && rm -rf %{buildroot}/usr/lib/.build-id"
        echo "%files"
        [ -z "${rpm_defattr:-}" ] || printf '%s\n' "$rpm_defattr"
        printf '%s\n' "$files"
        echo "%changelog"
        rpm -qp --changelog "$rpm"
    } >"$work/rpm-top/recipe"
    rpmbuild -bb --quiet --target "$arch" --define "_topdir $work/rpm-top" --define "__os_install_post %{nil}" \
        --define "_build_id_links none" --define "debug_package %{nil}" "$work/rpm-top/recipe" >/dev/null
    cp "$work"/rpm-top/RPMS/*/*.rpm "$out"
}
