# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# Makes the Windows zip from the build in BUILD and fails unless it holds
# exactly tevu.exe, the README and the manual as text, the manual with every
# section of the manual page:
#   cmake -DBUILD=<build folder> -DMAN=docs/tevu.1 -DWORK=<scratch folder> -P check_package.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${CMAKE_CPACK_COMMAND}" -G ZIP --config "${BUILD}/CPackConfig.cmake" -B "${WORK}"
  OUTPUT_VARIABLE log ERROR_VARIABLE log
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack -G ZIP exited with ${status}:\n${log}")
endif()
file(GLOB zips "${WORK}/*.zip")
list(LENGTH zips count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} zip files: ${zips}")
endif()

file(MAKE_DIRECTORY "${WORK}/unpacked")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${zips}" WORKING_DIRECTORY "${WORK}/unpacked"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${zips}")
endif()
file(GLOB_RECURSE entries RELATIVE "${WORK}/unpacked" "${WORK}/unpacked/*")
list(SORT entries)
set(expected "tevu-1.0.0-win64/README.md;tevu-1.0.0-win64/tevu.exe;tevu-1.0.0-win64/tevu.txt")
if(NOT entries STREQUAL expected)
  message(FATAL_ERROR "the zip holds\n  ${entries}\ninstead of\n  ${expected}")
endif()

file(READ "${WORK}/unpacked/tevu-1.0.0-win64/tevu.txt" manual)
string(REPLACE "\r\n" "\n" manual "${manual}")
file(STRINGS "${MAN}" headings REGEX "^\\.SH ")
foreach(heading IN LISTS headings)
  string(REGEX REPLACE "^\\.SH \"?([^\"]*)\"?$" "\\1" heading "${heading}")
  string(FIND "${manual}" "\n${heading}\n" at)
  if(at LESS 0)
    message(FATAL_ERROR "the text manual lacks the section ${heading}")
  endif()
endforeach()
foreach(line "\n           tevu estimating...\n" "\n           time consumption: N\n")
  string(FIND "${manual}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the text manual lacks the line \"${line}\"")
  endif()
endforeach()
