# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# Reads packaging/targets.tsv, the one table of targets, by column name.
#   tevu_target_row(COLUMN VALUE PREFIX)
#       sets PREFIX_<column> to each cell of the first row whose COLUMN is
#       VALUE, and PREFIX_FOUND to whether a row is
#   tevu_target_names(OUT)
#       sets OUT to the list of targets, in the table's order
# A table without COLUMN stops the configure step.

set(tevu_targets_table "${CMAKE_CURRENT_LIST_DIR}/../packaging/targets.tsv")

# The table's header and rows, each a list of cells.
macro(tevu_read_targets_table)
  file(STRINGS "${tevu_targets_table}" tevu_table_lines REGEX "^[^#]")
  list(POP_FRONT tevu_table_lines tevu_table_header)
  string(REPLACE "\t" ";" tevu_table_header "${tevu_table_header}")
endmacro()

function(tevu_target_column_index column out)
  tevu_read_targets_table()
  list(FIND tevu_table_header "${column}" index)
  if(index LESS 0)
    message(FATAL_ERROR "tevu: ${tevu_targets_table} has no column ${column}")
  endif()
  set(${out} ${index} PARENT_SCOPE)
endfunction()

function(tevu_target_row column value prefix)
  tevu_target_column_index("${column}" key)
  tevu_read_targets_table()
  foreach(line IN LISTS tevu_table_lines)
    string(REPLACE "\t" ";" cells "${line}")
    list(GET cells ${key} cell)
    if("${cell}" STREQUAL "${value}")
      foreach(name content IN ZIP_LISTS tevu_table_header cells)
        set(${prefix}_${name} "${content}" PARENT_SCOPE)
      endforeach()
      set(${prefix}_FOUND TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${prefix}_FOUND FALSE PARENT_SCOPE)
endfunction()

function(tevu_target_names out)
  tevu_target_column_index(target key)
  tevu_read_targets_table()
  set(names "")
  foreach(line IN LISTS tevu_table_lines)
    string(REPLACE "\t" ";" cells "${line}")
    list(GET cells ${key} name)
    list(APPEND names "${name}")
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()
