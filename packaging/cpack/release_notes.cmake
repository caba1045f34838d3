# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# Writes the packages' copyright and changelogs from the tree's LICENSE and
# CHANGELOG.md, so that the packages always carry what the tree says:
#   cmake -DCHANGELOG=CHANGELOG.md -DLICENSE=LICENSE -DSOURCE_NAME=tevu
#         -DMAINTAINER="Name <address>" -DRELEASE=1 -DGZIP=/usr/bin/gzip
#         -DOUTPUT=dir -P release_notes.cmake
# In OUTPUT:
#   copyright       Debian's machine-readable copyright format 1.0
#   changelog.gz    Debian's changelog format, gzip -9n
#   rpm-changelog   the body of an RPM %changelog, newest entry first
#
# CHANGELOG.md is in the Keep a Changelog form: "## [MAJOR.MINOR.PATCH] - YYYY-MM-DD"
# opens a release, "### Added" and the like a group of "- " items, plain
# lines a paragraph; the Unreleased section and link references are left
# out. Each entry is dated by its release day at 00:00 UTC, so the same
# tree always gives the same bytes.

foreach(variable CHANGELOG LICENSE SOURCE_NAME MAINTAINER RELEASE GZIP OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "release_notes.cmake: -D${variable}=... is missing")
  endif()
endforeach()

set(width 78)

# Markdown that plain text does without: `code` and [text](link).
function(plain_text text var)
  string(REPLACE "`" "" text "${text}")
  string(REGEX REPLACE "\\[([^]]*)\\]\\([^)]*\\)" "\\1" text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# Fills TEXT into lines of at most `width` columns: the first starts with
# FIRST, the others with REST.
function(fill text first rest var)
  string(REGEX REPLACE "[ \t]+" ";" words "${text}")
  list(REMOVE_ITEM words "")
  set(out "")
  set(line "${first}")
  set(empty ON)
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" would)
    if(NOT empty AND would GREATER width)
      string(APPEND out "${line}\n")
      set(line "${rest}${word}")
    elseif(empty)
      string(APPEND line "${word}")
      set(empty OFF)
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  string(APPEND out "${line}\n")
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

# The day of the week of a date, 0 for Sunday (Sakamoto's method).
function(week_day year month day var)
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR result "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
  set(${var} ${result} PARENT_SCOPE)
endfunction()

set(day_names Sun Mon Tue Wed Thu Fri Sat)
set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)

# --- CHANGELOG.md into releases: each a version, a date and its items. -----
# An item is one paragraph or one "- " entry, with its group's name ("Added")
# in front of it where it has one.

# CMake lists split at semicolons: they travel as a one-character placeholder.
string(ASCII 1 semicolon)
file(READ "${CHANGELOG}" markdown)
string(REPLACE ";" "${semicolon}" markdown "${markdown}")
string(REPLACE "\n" ";" lines "${markdown}")
list(APPEND lines "## end")

set(releases "")
set(current "")
set(group "")
set(item "")
set(in_comment OFF)

macro(close_item)
  if(current AND NOT item STREQUAL "")
    plain_text("${item}" item)
    list(LENGTH items_${current} count)
    set(items_${current}_${count}_group "${group}")
    set(items_${current}_${count}_text "${item}")
    list(APPEND items_${current} ${count})
  endif()
  set(item "")
endmacro()

foreach(line IN LISTS lines)
  if(in_comment)
    if(line MATCHES "-->")
      set(in_comment OFF)
    endif()
    continue()
  endif()
  if(line MATCHES "^<!--")
    if(NOT line MATCHES "-->")
      set(in_comment ON)
    endif()
    continue()
  endif()
  if(line MATCHES "^## ")
    close_item()
    set(group "")
    if(line MATCHES "^## \\[([0-9][^]]*)\\] - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
      set(current "${CMAKE_MATCH_1}")
      list(APPEND releases "${current}")
      set(date_${current} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4})
      set(items_${current} "")
    else()
      # Unreleased, or the end: nothing to record until the next release.
      set(current "")
    endif()
  elseif(NOT current)
    continue()
  elseif(line MATCHES "^### +(.*)$")
    close_item()
    set(group "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^[-*] +(.*)$")
    close_item()
    set(item "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^[ \t]*$")
    close_item()
  elseif(line MATCHES "^\\[[^]]*\\]: ")
    close_item()
  else()
    string(STRIP "${line}" text)
    if(item STREQUAL "")
      set(item "${text}")
    else()
      string(APPEND item " ${text}")
    endif()
  endif()
endforeach()

if(NOT releases)
  message(FATAL_ERROR "release_notes.cmake: ${CHANGELOG} holds no release (## [VERSION] - YYYY-MM-DD)")
endif()

# --- The Debian changelog and the RPM %changelog. ---------------------------
set(debian "")
set(rpm "")
foreach(version IN LISTS releases)
  list(GET date_${version} 0 year)
  list(GET date_${version} 1 month)
  list(GET date_${version} 2 day)
  math(EXPR month_number "${month}")
  math(EXPR day_number "${day}")
  week_day(${year} ${month_number} ${day_number} week_day_index)
  list(GET day_names ${week_day_index} day_name)
  math(EXPR month_index "${month_number} - 1")
  list(GET month_names ${month_index} month_name)

  string(APPEND debian "${SOURCE_NAME} (${version}) unstable; urgency=medium\n\n")
  string(APPEND rpm "* ${day_name} ${month_name} ${day} ${year} ${MAINTAINER} - ${version}-${RELEASE}\n")

  set(last_group "")
  foreach(index IN LISTS items_${version})
    set(item_group "${items_${version}_${index}_group}")
    set(text "${items_${version}_${index}_text}")
    if(item_group STREQUAL "")
      fill("${text}" "  * " "    " lines_out)
      string(APPEND debian "${lines_out}")
      fill("${text}" "- " "  " lines_out)
      string(APPEND rpm "${lines_out}")
    else()
      if(NOT item_group STREQUAL last_group)
        string(APPEND debian "  * ${item_group}:\n")
      endif()
      fill("${text}" "    - " "      " lines_out)
      string(APPEND debian "${lines_out}")
      fill("${item_group}: ${text}" "- " "  " lines_out)
      string(APPEND rpm "${lines_out}")
    endif()
    set(last_group "${item_group}")
  endforeach()
  string(APPEND debian "\n -- ${MAINTAINER}  ${day_name}, ${day} ${month_name} ${year} 00:00:00 +0000\n\n")
  string(APPEND rpm "\n")
endforeach()
string(REGEX REPLACE "\n\n$" "\n" debian "${debian}")
string(REGEX REPLACE "\n\n$" "\n" rpm "${rpm}")
string(REPLACE "${semicolon}" ";" debian "${debian}")
string(REPLACE "${semicolon}" ";" rpm "${rpm}")

file(MAKE_DIRECTORY "${OUTPUT}")
file(WRITE "${OUTPUT}/changelog" "${debian}")
file(WRITE "${OUTPUT}/rpm-changelog" "${rpm}")
# -n keeps the name and time stamp out of the header.
execute_process(COMMAND "${GZIP}" -9n -c "${OUTPUT}/changelog"
  OUTPUT_FILE "${OUTPUT}/changelog.gz" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "release_notes.cmake: ${GZIP} failed on ${OUTPUT}/changelog")
endif()

# --- The copyright, with LICENSE's own text. --------------------------------
# LICENSE: a title line, then "Copyright (c) YEAR HOLDER", then the terms.
file(STRINGS "${LICENSE}" license_lines)
set(holder "")
set(terms "")
set(after_copyright OFF)
foreach(line IN LISTS license_lines)
  if(NOT after_copyright)
    if(line MATCHES "^Copyright (\\([cC]\\) )?(.*)$")
      set(holder "${CMAKE_MATCH_2}")
      set(after_copyright ON)
    endif()
    continue()
  endif()
  string(APPEND terms "${line}\n")
endforeach()
if(holder STREQUAL "")
  message(FATAL_ERROR "release_notes.cmake: ${LICENSE} has no Copyright line")
endif()
string(STRIP "${terms}" terms)

# Debian's format: each line of the text indented by one space, an empty
# line written as " .".
string(REPLACE "\n" ";" terms_lines "${terms}")
set(license_body "")
foreach(line IN LISTS terms_lines)
  if(line STREQUAL "")
    string(APPEND license_body " .\n")
  else()
    string(APPEND license_body " ${line}\n")
  endif()
endforeach()

file(WRITE "${OUTPUT}/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${SOURCE_NAME}
Upstream-Contact: ${MAINTAINER}

Files: *
Copyright: ${holder}
License: MIT

License: MIT
${license_body}")
