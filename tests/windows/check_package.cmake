# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# Makes the Windows zip from the build in BUILD and fails unless it is named
# for VERSION and holds, in one folder of that name, exactly tevu.exe and
# tevu-rate.exe, the README, the changelog, the license and each program's
# manual as text: the license with CRLF line ends, each manual with every
# section of its manual page (MAN, RATE_MAN) and the version in its footer.
#   cmake -DBUILD=<build folder> -DMAN=<build folder>/tevu.1
#         -DRATE_MAN=<build folder>/tevu-rate.1 -DSOURCE=<source folder>
#         -DVERSION=<version> -DWORK=<scratch folder> -P check_package.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${CMAKE_CPACK_COMMAND}" -G ZIP --config "${BUILD}/CPackConfig.cmake" -B "${WORK}"
  OUTPUT_VARIABLE log ERROR_VARIABLE log
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack -G ZIP exited with ${status}:\n${log}")
endif()
file(GLOB zips RELATIVE "${WORK}" "${WORK}/*.zip")
set(folder "tevu-${VERSION}-win64")
if(NOT zips STREQUAL "${folder}.zip")
  message(FATAL_ERROR "cpack made \"${zips}\" instead of ${folder}.zip")
endif()
set(zips "${WORK}/${zips}")

file(MAKE_DIRECTORY "${WORK}/unpacked")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${zips}" WORKING_DIRECTORY "${WORK}/unpacked"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${zips}")
endif()
file(GLOB_RECURSE entries RELATIVE "${WORK}/unpacked" "${WORK}/unpacked/*")
list(SORT entries)
set(expected "")
foreach(entry CHANGELOG.md LICENSE.txt README.md tevu-rate.exe tevu-rate.txt tevu.exe tevu.txt)
  list(APPEND expected "${folder}/${entry}")
endforeach()
if(NOT entries STREQUAL expected)
  message(FATAL_ERROR "the zip holds\n  ${entries}\ninstead of\n  ${expected}")
endif()

# The changelog byte for byte; the license byte for byte but for its line
# ends, CRLF. Read as hex, since file(READ) drops carriage returns from text.
foreach(pair "CHANGELOG.md|CHANGELOG.md" "LICENSE|LICENSE.txt")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 original)
  list(GET pair 1 packed)
  file(READ "${SOURCE}/${original}" want HEX)
  file(READ "${WORK}/unpacked/${folder}/${packed}" have HEX)
  set(form "")
  if(packed STREQUAL "LICENSE.txt")
    # A line feed is the byte 0a; in ASCII text no two neighbouring bytes spell
    # 0a across their boundary.
    string(REPLACE "0a" "0d0a" want "${want}")
    set(form " with CRLF line ends")
  endif()
  if(NOT have STREQUAL want)
    message(FATAL_ERROR "the zip's ${packed} is not ${original}${form}")
  endif()
endforeach()

# Plain text for Windows' editors: no overstrike or escape sequence, and every
# line ends in CR LF (read as bytes, since file(READ) drops carriage returns);
# every section of the manual page, and the release in the footer.
function(check_text_manual text page program)
  file(READ "${text}" manual)
  string(REPLACE "\r\n" "\n" manual "${manual}")
  file(READ "${text}" bytes HEX)
  string(REGEX REPLACE "(..)" " \\1 " bytes "${bytes}")
  if(bytes MATCHES " (08|1b) ")
    message(FATAL_ERROR "the text manual of ${program} holds overstrikes or escape sequences")
  endif()
  string(REGEX MATCHALL " 0a " lineEnds "${bytes}")
  string(REGEX MATCHALL " 0d  0a " crlfLineEnds "${bytes}")
  list(LENGTH lineEnds lineCount)
  list(LENGTH crlfLineEnds crlfCount)
  if(lineCount EQUAL 0 OR NOT crlfCount EQUAL lineCount)
    message(FATAL_ERROR "${crlfCount} of the text manual of ${program}'s ${lineCount} lines end in CR LF")
  endif()
  file(STRINGS "${page}" headings REGEX "^\\.SH ")
  foreach(heading IN LISTS headings)
    string(REGEX REPLACE "^\\.SH \"?([^\"]*)\"?$" "\\1" heading "${heading}")
    string(FIND "${manual}" "\n${heading}\n" at)
    if(at LESS 0)
      message(FATAL_ERROR "the text manual of ${program} lacks the section ${heading}")
    endif()
  endforeach()
  string(FIND "${manual}" "\ntevu ${VERSION} " at)
  if(at LESS 0)
    message(FATAL_ERROR "the text manual of ${program} names no release tevu ${VERSION} in its footer")
  endif()
  set(manual "${manual}" PARENT_SCOPE)
endfunction()

check_text_manual("${WORK}/unpacked/${folder}/tevu-rate.txt" "${RATE_MAN}" tevu-rate)
check_text_manual("${WORK}/unpacked/${folder}/tevu.txt" "${MAN}" tevu)
# tevu's output lines sit in the body's indent plus one .RS step, as man(1)
# shows them.
foreach(line "\n              tevu estimating...\n" "\n              time consumption: N\n")
  string(FIND "${manual}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the text manual lacks the line \"${line}\"")
  endif()
endforeach()
