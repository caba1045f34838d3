# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# cmake -DSOURCE=DIR -DVERSION=V -P targets_check.cmake
#
# packaging/targets.tsv is the one table of targets; the files that cannot
# read it must say what it says. For each row:
#   - its preset is in CMakePresets.json and builds with the toolchain file
#     cmake/toolchains/TRIPLET.cmake, whose compiler is the row's; only the
#     x86-64 Linux row, which the release builds natively, may have none;
#   - its family is what cmake/ProcessorFamily.cmake (the decision of
#     src/CMakeLists.txt) gives for the toolchain's CMAKE_SYSTEM_PROCESSOR,
#     and, for a Linux target, for its `uname -m` (a native build's
#     processor); its ext80 backend is the x87 exactly where the family is
#     x86, as src/CMakeLists.txt decides;
#   - a Linux target has its line in the README's table of machines: its
#     `uname -m`, .deb, .rpm and static tarball; the table has no other line;
#   - .ci/run builds and tests it, through its preset or through a
#     `make packages` of every target (which reads this table), installs
#     its compiler's packages and, where Debian 12 has a multiarch Google
#     Benchmark for it, that one.
# Every disagreement is one line; the check fails if there is any.

cmake_minimum_required(VERSION 3.25)

include(${SOURCE}/cmake/Targets.cmake)
include(${SOURCE}/cmake/ProcessorFamily.cmake)

set(problems 0)
function(disagree text)
  message(NOTICE "targets_check: ${text}")
  math(EXPR count "${problems} + 1")
  set(problems ${count} PARENT_SCOPE)
endfunction()

# A literal text as a regular expression.
function(literal_regex text out)
  string(REGEX REPLACE "([][+.*()^$?|\\\\{}])" "\\\\\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(READ ${SOURCE}/CMakePresets.json presets)
file(READ ${SOURCE}/README.md readme)
file(READ ${SOURCE}/.ci/run ci)

# preset_toolchain(NAME OUT): the preset's toolchain file, its own or the
# one it inherits; NOTFOUND for no such preset, "" for none.
function(preset_toolchain name out)
  string(JSON count LENGTH "${presets}" configurePresets)
  math(EXPR last "${count} - 1")
  set(wanted "${name}")
  set(${out} NOTFOUND PARENT_SCOPE)
  while(wanted)
    set(next "")
    foreach(index RANGE ${last})
      string(JSON preset_name GET "${presets}" configurePresets ${index} name)
      if(NOT preset_name STREQUAL wanted)
        continue()
      endif()
      string(JSON toolchain ERROR_VARIABLE missing GET "${presets}" configurePresets ${index}
             toolchainFile)
      if(NOT missing)
        set(${out} "${toolchain}" PARENT_SCOPE)
        return()
      endif()
      string(JSON next ERROR_VARIABLE missing GET "${presets}" configurePresets ${index} inherits)
      if(missing)
        set(next "")
      elseif(next MATCHES "^\\[")
        string(JSON next GET "${next}" 0)
      endif()
      set(${out} "" PARENT_SCOPE)
    endforeach()
    set(wanted "${next}")
  endwhile()
endfunction()

# The presets .ci/run configures: `--preset NAME`, `make ... PRESET=NAME`,
# the lists of `for preset in ...; do`, and the Makefile's own preset,
# release, where a `make ... test` names none.
string(REGEX MATCHALL "(--preset |PRESET=)[a-z0-9-]+" ci_presets "${ci}")
string(REGEX REPLACE "(--preset |PRESET=)" "" ci_presets "${ci_presets}")
string(REGEX MATCHALL "(^|\n)[^\n]*make [^\n]*test[^\n]*" ci_make_tests "${ci}")
foreach(make_test IN LISTS ci_make_tests)
  if(NOT make_test MATCHES "PRESET=")
    list(APPEND ci_presets release)
  endif()
endforeach()
string(REGEX MATCHALL "for preset in [a-z0-9 -]+; do" ci_loops "${ci}")
foreach(loop IN LISTS ci_loops)
  string(REGEX REPLACE "^for preset in (.*); do$" "\\1" loop "${loop}")
  string(REPLACE " " ";" loop "${loop}")
  list(APPEND ci_presets ${loop})
endforeach()

# A `make ... packages` with no TARGETS builds and tests every row; one with
# PACKAGE_CHECKS=no runs no suite.
set(ci_packages_every_target OFF)
string(REGEX MATCHALL "(^|\n)[ \t]*make (-C [^ \n]+ )?packages[^\n]*" ci_make_packages "${ci}")
foreach(make_packages IN LISTS ci_make_packages)
  if(NOT make_packages MATCHES "TARGETS=|PACKAGE_CHECKS=no")
    set(ci_packages_every_target ON)
  endif()
endforeach()

tevu_target_names(targets)
set(linux_targets 0)
foreach(target IN LISTS targets)
  tevu_target_row(target "${target}" row)

  preset_toolchain("${row_preset}" toolchain)
  if(toolchain STREQUAL "NOTFOUND")
    disagree("${target}: CMakePresets.json has no preset ${row_preset}")
    continue()
  endif()
  set(wanted_toolchain "\${sourceDir}/cmake/toolchains/${row_triplet}.cmake")
  if(toolchain STREQUAL "" AND row_triplet STREQUAL "x86_64-linux-gnu")
    set(processor "${row_uname_m}")
  elseif(NOT toolchain STREQUAL wanted_toolchain)
    disagree("${target}: the preset ${row_preset} builds with the toolchain file "
             "'${toolchain}', not ${wanted_toolchain}")
    continue()
  else()
    file(READ "${SOURCE}/cmake/toolchains/${row_triplet}.cmake" toolchain_text)
    string(REGEX MATCH "set\\(CMAKE_SYSTEM_PROCESSOR ([^ )]+)\\)" found "${toolchain_text}")
    set(processor "${CMAKE_MATCH_1}")
    string(REGEX MATCH "set\\(CMAKE_CXX_COMPILER ([^ )]+)\\)" found "${toolchain_text}")
    if(NOT CMAKE_MATCH_1 STREQUAL row_compiler)
      disagree("${target}: ${row_triplet}.cmake compiles with '${CMAKE_MATCH_1}', "
               "the table with ${row_compiler}")
    endif()
  endif()

  tevu_processor_family("${processor}" family)
  if(NOT family STREQUAL row_family)
    disagree("${target}: its processor ${processor} is of the family ${family}, "
             "the table says ${row_family}")
  endif()
  if(NOT row_rpm_arch STREQUAL "-")
    tevu_processor_family("${row_uname_m}" family)
    if(NOT family STREQUAL row_family)
      disagree("${target}: a native build's processor ${row_uname_m} is of the family ${family}, "
               "the table says ${row_family}")
    endif()
  endif()
  if(row_family STREQUAL "x86")
    set(ext80 x87)
  else()
    set(ext80 software)
  endif()
  if(NOT row_ext80 STREQUAL ext80)
    disagree("${target}: a ${row_family} build computes ext80 with the ${ext80} backend, "
             "the table says ${row_ext80}")
  endif()

  if(NOT row_rpm_arch STREQUAL "-")
    math(EXPR linux_targets "${linux_targets} + 1")
    set(line "| ${row_uname_m} | `tevu_${VERSION}_${target}.deb` | `tevu-${VERSION}-1.${row_rpm_arch}.rpm` | `tevu-${VERSION}-linux-${row_uname_m}.tar.gz` |")
    literal_regex("${line}" pattern)
    if(NOT readme MATCHES "(^|\n)${pattern}(\n|$)")
      disagree("${target}: README.md's table of machines has no line ${line}")
    endif()
  endif()

  if(NOT ci_packages_every_target AND NOT row_preset IN_LIST ci_presets)
    disagree("${target}: .ci/run builds no preset ${row_preset}, nor every target's packages")
  endif()
  string(REPLACE "," ";" compiler_packages "${row_compiler_packages}")
  foreach(package IN LISTS compiler_packages)
    literal_regex("${package}" pattern)
    if(NOT ci MATCHES "[ \t\n]${pattern}[ \t\n]")
      disagree("${target}: .ci/run does not install ${package}, which brings ${row_compiler}")
    endif()
  endforeach()
  if(NOT row_rpm_arch STREQUAL "-" AND NOT row_triplet STREQUAL "x86_64-linux-gnu"
     AND NOT row_debian_lacks MATCHES "(^|,)benchmark(,|$)")
    if(NOT ci MATCHES "[ \t\n]libbenchmark-dev:${target}[ \t\n]")
      disagree("${target}: .ci/run does not install libbenchmark-dev:${target}")
    endif()
  endif()
endforeach()

# The README's table of machines lists the Linux targets and nothing else.
string(REGEX MATCHALL "\n\\| [^|\n]+ \\| `tevu_[^`\n]+\\.deb` \\|" readme_rows "\n${readme}")
list(LENGTH readme_rows readme_count)
if(NOT readme_count EQUAL linux_targets)
  disagree("README.md's table of machines has ${readme_count} lines, "
           "packaging/targets.tsv ${linux_targets} Linux targets")
endif()

if(problems GREATER 0)
  message(FATAL_ERROR "targets_check: ${problems} disagreements with packaging/targets.tsv")
endif()
message(STATUS "targets_check: ${SOURCE}'s presets, README and .ci/run agree with packaging/targets.tsv")
