# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# The release's static tarballs come from the build that makes its .deb and
# .rpm, and its suite tests both: with TEVU_STATIC_PROGRAMS (make packages
# sets it for each Linux target), tevu and tevu-rate are linked a second
# time, statically, from the very objects of the dynamic programs, into
# static/ (static/tevu, static/tevu-rate), and stripped as cmake --install
# --strip strips them (packaging/cpack/install.cmake) into static/stripped/:
# the bytes the tarball ships. A
# TEVU_STATIC build compiles the same objects (the option changes the link
# alone), so these are its programs too.
#
# The tests the static link can change run on them in the same suite: the
# stripped tevu and tevu-rate where nothing else is (tevu_static_runs_alone, in
# tests/build/),
# and the platform tests (the heap unit with calloc and free wrapped, the
# clock) linked statically, as static.HeapUnit.* and static.Clock.*; and
# tevu_static_programs_are_stripped. The rest of the suite tests code that
# the static link does not change.
option(TEVU_STATIC_PROGRAMS
  "Link tevu and tevu-rate statically too, into static/, for the release's tarballs (Linux)" OFF)
if(NOT TEVU_STATIC_PROGRAMS)
  return()
endif()
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  message(FATAL_ERROR "tevu: TEVU_STATIC_PROGRAMS links with the GNU C library and is for Linux only")
endif()
if(TEVU_STATIC)
  message(FATAL_ERROR "tevu: TEVU_STATIC links every program statically already; "
                      "TEVU_STATIC_PROGRAMS is for a dynamic build")
endif()

include(GoogleTest)
set(tevu_static_folder ${CMAKE_BINARY_DIR}/static)

# tevu_link_statically(PROGRAM COPY): COPY is PROGRAM's objects linked with
# PROGRAM's libraries and options and -static, in static/ under PROGRAM's
# file name.
function(tevu_link_statically program copy)
  add_executable(${copy} $<TARGET_OBJECTS:${program}>)
  target_link_libraries(${copy} PRIVATE $<TARGET_PROPERTY:${program},LINK_LIBRARIES>)
  target_link_options(${copy} PRIVATE $<TARGET_PROPERTY:${program},LINK_OPTIONS> -static)
  set_target_properties(${copy} PROPERTIES
    LINKER_LANGUAGE CXX
    OUTPUT_NAME $<TARGET_FILE_BASE_NAME:${program}>
    RUNTIME_OUTPUT_DIRECTORY ${tevu_static_folder})
endfunction()

# The programs of the tarball, and their stripped copies.
foreach(program IN ITEMS tevu tevu-rate)
  tevu_link_statically(${program} ${program}-static)
  add_custom_command(TARGET ${program}-static POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${program}-static> ${tevu_static_folder}/stripped/${program}
    COMMAND ${CMAKE_STRIP} ${tevu_strip_options} ${tevu_static_folder}/stripped/${program}
    VERBATIM)
endforeach()

if(NOT TARGET tevu_platform_tests)
  return()
endif()
tevu_link_statically(tevu_platform_tests tevu_platform_tests_static)
set_target_properties(tevu_platform_tests_static PROPERTIES OUTPUT_NAME tevu_platform_tests)
# One label: the discovered tests' properties take no list.
gtest_discover_tests(tevu_platform_tests_static TEST_PREFIX static. DISCOVERY_TIMEOUT 60
                     PROPERTIES LABELS static)

# The tarball's programs are stripped as the packages' are.
add_test(NAME tevu_static_programs_are_stripped
  COMMAND ${CMAKE_COMMAND} -DREADELF=${CMAKE_READELF}
    "-DPROGRAMS=${tevu_static_folder}/stripped/tevu;${tevu_static_folder}/stripped/tevu-rate"
    -P ${PROJECT_SOURCE_DIR}/cmake/check_stripped.cmake)
set_tests_properties(tevu_static_programs_are_stripped PROPERTIES LABELS "build;static")
