# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# Checks packaging/cpack/elf_depends.cmake against dpkg-shlibdeps on a target that
# Debian has data for: both must give the same Depends for the programs.
#   cmake -DREADELF=... -DDEB_ARCH=amd64 -DSCRATCH=dir "-DPROGRAMS=a;b"
#         -P check_elf_depends.cmake
# A wrong line in the symbol-version table, a library mapped to the wrong
# package or a version kept lower than the binary needs shows here, on every
# build, instead of only in the riscv64 and s390x packages.

cmake_policy(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../cpack/elf_depends.cmake")

find_program(SHLIBDEPS dpkg-shlibdeps)
if(NOT SHLIBDEPS)
  message(FATAL_ERROR "dpkg-shlibdeps not found: install the Debian package dpkg-dev")
endif()

# dpkg-shlibdeps lists the packages in its own order; compare them sorted.
function(sorted depends var)
  string(REPLACE ", " ";" items "${depends}")
  list(SORT items)
  list(JOIN items ", " items)
  set(${var} "${items}" PARENT_SCOPE)
endfunction()

# dpkg-shlibdeps runs in the scratch folder, where only absolute paths hold.
set(programs "")
foreach(program IN LISTS PROGRAMS)
  get_filename_component(program "${program}" ABSOLUTE)
  list(APPEND programs "${program}")
endforeach()
set(PROGRAMS ${programs})

# One program at a time: a program that needs more would hide another's
# wrong floor.
foreach(program IN LISTS PROGRAMS)
  tevu_debian_depends_from_elf("${READELF}" mapped "${program}")

  file(REMOVE_RECURSE "${SCRATCH}")
  file(WRITE "${SCRATCH}/debian/control" "Source: tevu\n\nPackage: tevu\nArchitecture: any\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_HOST_ARCH=${DEB_ARCH} ${SHLIBDEPS} -O "${program}"
    WORKING_DIRECTORY "${SCRATCH}"
    OUTPUT_VARIABLE output ERROR_VARIABLE error RESULT_VARIABLE status
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0 OR NOT output MATCHES "^shlibs:Depends=(.*)$")
    message(FATAL_ERROR "dpkg-shlibdeps failed on ${program} (DEB_HOST_ARCH=${DEB_ARCH}): ${error}")
  endif()
  set(debian "${CMAKE_MATCH_1}")

  sorted("${mapped}" mapped)
  sorted("${debian}" debian)
  if(NOT mapped STREQUAL debian)
    message(FATAL_ERROR "The symbol versions of ${program} give\n  ${mapped}\n"
      "where dpkg-shlibdeps gives\n  ${debian}")
  endif()
  message(STATUS "${program}: both give ${mapped}")
endforeach()
