# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# The version lives in project(VERSION) alone. Fails unless everything that
# shows it carries VERSION: the configured manual page's header and, with
# INSTALL_TO, the installed one's (installed there from BUILD), the
# changelog's newest release, CPack's package version and file name, and, when
# BENCH names tevu-bench, its report's context; and unless no file of the
# sources but the top CMakeLists.txt and the Markdown prose (the changelog,
# the README and docs/, which name the release's files, and the recorded
# reports) spells the version out.
#   cmake -DVERSION=<version> -DSOURCE=<source folder> -DBUILD=<build folder>
#         -DMAN=<build>/tevu.1 [-DRATE_MAN=<build>/tevu-rate.1]
#         -DCPACK_CONFIG=<build>/CPackConfig.cmake
#         [-DINSTALL_TO=<scratch folder>] [-DBENCH=<tevu-bench> ["-DEMULATOR=qemu-arm -L ..."]]
#         -P version_check.cmake
set(failures "")
macro(fail message)
  string(APPEND failures "\n  ${message}")
endmacro()

# The version as a regular expression that matches it as a whole number.
string(REPLACE "." "\\." versionLiteral "${VERSION}")
set(versionPattern "(^|[^0-9.])${versionLiteral}([^0-9.]|\\.[^0-9]|\\.$|$)")

# A manual page's header: .TH name section date source manual.
function(check_manual_page page what)
  file(STRINGS "${page}" header REGEX "^\\.TH ")
  separate_arguments(fields UNIX_COMMAND "${header}")
  list(LENGTH fields fieldCount)
  if(fieldCount LESS 5)
    fail("${what}'s header \"${header}\" has no source field")
  else()
    list(GET fields 4 source)
    if(NOT source STREQUAL "tevu ${VERSION}")
      fail("${what}'s header names \"${source}\", not \"tevu ${VERSION}\"")
    endif()
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()
check_manual_page("${MAN}" "the configured manual page")
if(RATE_MAN)
  check_manual_page("${RATE_MAN}" "tevu-rate's configured manual page")
endif()

# The page as the install rules install it, gzipped or not; Windows installs
# it as text instead (tests/windows/check_package.cmake).
if(INSTALL_TO)
  file(REMOVE_RECURSE "${INSTALL_TO}")
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${INSTALL_TO}"
    OUTPUT_QUIET RESULT_VARIABLE status)
  file(GLOB_RECURSE installed "${INSTALL_TO}/tevu.1" "${INSTALL_TO}/tevu.1.gz")
  list(FILTER installed INCLUDE REGEX "/man1/[^/]*$")
  list(LENGTH installed count)
  if(NOT status EQUAL 0 OR NOT count EQUAL 1)
    fail("cmake --install exited with ${status} and installed the manual pages \"${installed}\"")
  else()
    if(installed MATCHES "\\.gz$")
      execute_process(COMMAND gzip -dc "${installed}" OUTPUT_FILE "${INSTALL_TO}/tevu.1"
        RESULT_VARIABLE status)
      set(installed "${INSTALL_TO}/tevu.1")
    endif()
    check_manual_page("${installed}" "the installed manual page")
  endif()
endif()

# Changes not yet released are gathered under "## [Unreleased]" at the top;
# the newest release below it is the version the build carries.
file(STRINGS "${SOURCE}/CHANGELOG.md" entries REGEX "^## \\[")
list(FILTER entries EXCLUDE REGEX "^## \\[Unreleased\\]$")
list(APPEND entries "(none)")
list(GET entries 0 newest)
if(NOT newest MATCHES "^## \\[${versionLiteral}\\] - [0-9]+-[0-9]+-[0-9]+$")
  fail("the changelog's newest release is \"${newest}\", not ${VERSION}")
endif()

# CPackConfig.cmake sets variables only; read in a function, they stay there.
function(check_cpack)
  include("${CPACK_CONFIG}")
  if(NOT CPACK_PACKAGE_VERSION STREQUAL VERSION)
    fail("CPack's package version is \"${CPACK_PACKAGE_VERSION}\"")
  endif()
  if(NOT CPACK_PACKAGE_FILE_NAME MATCHES "^tevu-${versionLiteral}-")
    fail("CPack's package file name is \"${CPACK_PACKAGE_FILE_NAME}\"")
  endif()
  foreach(variable CPACK_DEBIAN_PACKAGE_VERSION CPACK_RPM_PACKAGE_VERSION)
    if(DEFINED ${variable} AND NOT ${variable} STREQUAL VERSION)
      fail("${variable} is \"${${variable}}\"")
    endif()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()
check_cpack()

if(BENCH)
  # EMULATOR, where given, is the command line that runs a cross build's programs.
  separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
  execute_process(
    COMMAND ${emulator} "${BENCH}" "--benchmark_filter=^01_shift/int16$" --benchmark_min_time=0.01
            --benchmark_format=json
    OUTPUT_VARIABLE report
    RESULT_VARIABLE status)
  string(JSON benchVersion ERROR_VARIABLE missing GET "${report}" context tevu_version)
  if(NOT status EQUAL 0)
    fail("tevu-bench exited with ${status}")
  elseif(missing)
    fail("tevu-bench's context has no tevu_version: ${missing}")
  elseif(NOT benchVersion STREQUAL VERSION)
    fail("tevu-bench's context names version \"${benchVersion}\"")
  endif()
endif()

# The sources: the tracked files of a checkout, or every file of an unpacked
# source release, which has no history.
find_program(GIT git)
if(GIT AND EXISTS "${SOURCE}/.git")
  execute_process(COMMAND "${GIT}" ls-files WORKING_DIRECTORY "${SOURCE}"
    OUTPUT_VARIABLE files RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "git ls-files exited with ${status}")
  endif()
  string(REGEX REPLACE "\n$" "" files "${files}")
  string(REPLACE "\n" ";" files "${files}")
else()
  file(GLOB_RECURSE files RELATIVE "${SOURCE}" "${SOURCE}/*")
  list(FILTER files EXCLUDE REGEX "^(build|dist|\\.git)/")
endif()
list(REMOVE_ITEM files CMakeLists.txt)
# Prose may name the release's files: the changelog, the README and docs/.
# A recorded report names the version that made it, which no later release
# changes.
list(FILTER files EXCLUDE REGEX "\\.md$")
list(FILTER files EXCLUDE REGEX "^bench/recorded/")
foreach(file IN LISTS files)
  if(IS_DIRECTORY "${SOURCE}/${file}")
    continue()
  endif()
  file(STRINGS "${SOURCE}/${file}" hits REGEX "${versionPattern}")
  foreach(hit IN LISTS hits)
    fail("${file} spells the version out: ${hit}")
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "the version ${VERSION} of project(VERSION) is not the one everywhere:${failures}")
endif()
