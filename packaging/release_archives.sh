# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# How the release's tarballs are made, sourced by make-packages.sh and by the
# test of the release's checks (check_release_faults.sh), so that both make
# them alike:
#
#   reproducible_tar OUTPUT DIR MEMBER
#       DIR/MEMBER as the gzipped tarball OUTPUT: members sorted by name,
#       owned by root (uid and gid 0, no names), dated SOURCE_DATE_EPOCH,
#       modes 0644, or 0755 where the owner may execute, whatever the umask
#       and the user who made the files; gzip without a name or time of its
#       own.
#   make_source_release OUTPUT STAGE NAME
#       the source release of the tree in the current folder as OUTPUT, with
#       everything in the folder NAME, staged in STAGE: in a git checkout
#       (checkout=yes) the commit's files, else the tree's own but build/ and
#       dist/; at its root SOURCE_DATE_EPOCH and, where commit is set,
#       GIT_COMMIT, for builds that have no commit to read them from.
#
# Both read SOURCE_DATE_EPOCH; make_source_release reads checkout and commit.

reproducible_tar() { # OUTPUT DIR MEMBER
    tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
        --mode='u+rw,go-w,go+rX' --format=gnu -C "$2" -cf - "$3" | gzip -9n >"$1"
}

make_source_release() { # OUTPUT STAGE NAME
    local output=$1 stage=$2 name=$3
    rm -rf "$stage"
    mkdir -p "$stage/$name"
    if [[ $checkout == yes ]]; then
        git archive --format=tar HEAD | tar -x -C "$stage/$name"
    else
        tar --exclude=./build --exclude=./dist -cf - . | tar -x -C "$stage/$name"
    fi
    echo "$SOURCE_DATE_EPOCH" >"$stage/$name/SOURCE_DATE_EPOCH"
    if [[ -n $commit ]]; then
        echo "$commit" >"$stage/$name/GIT_COMMIT"
    fi
    reproducible_tar "$output" "$stage" "$name"
}
