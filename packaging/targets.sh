# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# Sourced by the release's shell tools: reads packaging/targets.tsv, the one
# table of targets, by column name.
#   target_field TARGET COLUMN   prints COLUMN of TARGET's row
#   target_where COLUMN VALUE    prints the target of the row whose COLUMN is
#                                VALUE
#   target_names                 prints every target, one a line, in the
#                                table's order
# Each returns 1 and prints nothing when no row or no such column answers; a
# missing table stops the caller with status 2.

targets_table=${targets_table:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/targets.tsv}
if [ ! -r "$targets_table" ]; then
    echo "${program:-targets.sh}: the table of targets $targets_table cannot be read" >&2
    exit 2
fi

# targets_lookup KEY-COLUMN KEY ANSWER-COLUMN: the first row's answer.
targets_lookup() {
    awk -F'\t' -v key_column="$1" -v key="$2" -v answer_column="$3" '
        /^#/ { next }
        !header {
            for (i = 1; i <= NF; i++) column[$i] = i
            header = 1
            if (!(key_column in column) || !(answer_column in column)) exit 1
            next
        }
        $column[key_column] == key { print $column[answer_column]; found = 1; exit }
        END { exit !found }' "$targets_table"
}

target_field() {
    targets_lookup target "$1" "$2"
}

target_where() {
    targets_lookup "$1" "$2" target
}

target_names() {
    awk -F'\t' '
        /^#/ { next }
        !header { for (i = 1; i <= NF; i++) if ($i == "target") target = i; header = 1; next }
        target { print $target }' "$targets_table"
}
