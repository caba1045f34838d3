# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# How the release's commit is read and its tarballs are made, sourced by
# make-packages.sh and by the test of the release's checks
# (check_release_faults.sh), so that both do it alike:
#
#   release_commit ROOT
#       sets checkout (yes in ROOT's own git checkout, not one that merely
#       encloses it, as when a source release is unpacked inside a clone),
#       commit and commit_time: from git in a checkout, else from the
#       GIT_COMMIT and SOURCE_DATE_EPOCH files that a source release carries
#       at ROOT; empty where neither is there. Fails where ROOT is a checkout
#       that git cannot read (one that another user owns).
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

release_commit() { # ROOT
    checkout=no commit="" commit_time=""
    if [[ -e $1/.git ]]; then
        git -C "$1" rev-parse --verify -q HEAD >/dev/null 2>&1 || return 1
        checkout=yes
        commit=$(git -C "$1" rev-parse HEAD)
        commit_time=$(git -C "$1" log -1 --format=%ct)
    elif [[ -f $1/SOURCE_DATE_EPOCH ]]; then
        commit_time=$(<"$1/SOURCE_DATE_EPOCH")
        if [[ -f $1/GIT_COMMIT ]]; then
            commit=$(<"$1/GIT_COMMIT")
        fi
    fi
}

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
