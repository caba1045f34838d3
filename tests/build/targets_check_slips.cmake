# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# cmake -DSOURCE=DIR -DVERSION=V -DWORK=DIR -P targets_check_slips.cmake
#
# The table's check refuses a tree whose .ci/run builds only some targets:
# a copy of the files it reads, with one slip planted in .ci/run at a time,
# must fail with the line that names the slip. A check that passed any
# .ci/run would let a target drop out of CI unseen.

cmake_minimum_required(VERSION 3.25)

file(READ ${SOURCE}/.ci/run ci)
# Each slip: a name, the text it replaces, its replacement, and what the
# check must then say.
set(slips
  "only-amd64|packages JOBS=|packages TARGETS=amd64 JOBS=|arm64: .ci/run builds no preset aarch64, nor every target's packages"
  "only-the-unchecked-rebuild|packages JOBS=|packages PACKAGE_CHECKS=no JOBS=|riscv64: .ci/run builds no preset riscv64, nor every target's packages")
set(failures 0)
foreach(slip IN LISTS slips)
  string(REPLACE "|" ";" fields "${slip}")
  list(GET fields 0 name)
  list(GET fields 1 from)
  list(GET fields 2 to)
  list(GET fields 3 expected)
  string(FIND "${ci}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "targets_check_slips: .ci/run has no '${from}' to plant ${name} in")
  endif()
  string(REPLACE "${from}" "${to}" planted "${ci}")
  set(tree ${WORK}/${name})
  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${tree}/.ci ${tree}/packaging)
  file(COPY ${SOURCE}/cmake ${SOURCE}/README.md ${SOURCE}/CMakePresets.json DESTINATION ${tree})
  file(COPY ${SOURCE}/packaging/targets.tsv DESTINATION ${tree}/packaging)
  file(WRITE ${tree}/.ci/run "${planted}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${tree} -DVERSION=${VERSION}
                          -P ${CMAKE_CURRENT_LIST_DIR}/targets_check.cmake
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${out}${err}" "${expected}" said)
  if(status EQUAL 0 OR said EQUAL -1)
    message(NOTICE "targets_check_slips: ${name}: the check exited ${status} and did not say '${expected}':\n${out}${err}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "targets_check_slips: ${failures} slips passed the table's check")
endif()
message(STATUS "targets_check_slips: every slip was refused")
