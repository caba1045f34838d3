# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# tevu itself needs CMake and a C++20 compiler only. The test suites,
# tevu-bench and the access check each need a library or tool more; where it
# is missing that part is left out, with a status line, and `make test`
# stops before building with the packages to install (the file
# missing-test-packages.txt in the build folder, which the Makefile shows).

# Leaves a part out: says so, and records the packages that would bring it
# (Debian and Fedora names; either may be empty).
function(tevu_left_out part needs debian fedora)
  message(STATUS "tevu: ${part} left out: ${needs} not found")
  set_property(GLOBAL APPEND PROPERTY tevu_missing_needs "${needs}")
  set_property(GLOBAL APPEND PROPERTY tevu_missing_debian ${debian})
  set_property(GLOBAL APPEND PROPERTY tevu_missing_fedora ${fedora})
endfunction()

# Writes missing-test-packages.txt when a part was left out, and removes a
# stale one when nothing was.
function(tevu_record_missing_packages)
  set(file "${CMAKE_BINARY_DIR}/missing-test-packages.txt")
  get_property(needs GLOBAL PROPERTY tevu_missing_needs)
  if(NOT needs)
    file(REMOVE "${file}")
    return()
  endif()
  get_property(debian GLOBAL PROPERTY tevu_missing_debian)
  get_property(fedora GLOBAL PROPERTY tevu_missing_fedora)
  list(REMOVE_DUPLICATES debian)
  list(REMOVE_DUPLICATES fedora)
  list(JOIN needs ", " needs)
  list(JOIN debian " " debian)
  list(JOIN fedora " " fedora)
  set(text "tevu: `make test` needs ${needs}, which this machine lacks. Install\n")
  if(debian)
    string(APPEND text "  Debian, Ubuntu:  sudo apt-get install ${debian}\n")
  endif()
  if(fedora)
    string(APPEND text "  Fedora:          sudo dnf install ${fedora}\n")
  endif()
  string(APPEND text "and run `make test` again. (`make run` needs none of them.)\n")
  file(WRITE "${file}" "${text}")
endfunction()

# The row of packaging/targets.tsv whose triplet is the compiler's: the
# target's facts, as every tool of the release reads them. Sets
# tevu_target_<column> for each column of the row, or nothing where no row
# is the compiler's.
function(tevu_read_target_row)
  if(CMAKE_CXX_COMPILER_TARGET)
    set(triplet ${CMAKE_CXX_COMPILER_TARGET})
  else()
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
      OUTPUT_VARIABLE triplet OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/targets.tsv lines REGEX "^[^#]")
  list(POP_FRONT lines header)
  string(REPLACE "\t" ";" columns "${header}")
  list(FIND columns triplet triplet_column)
  foreach(line IN LISTS lines)
    string(REPLACE "\t" ";" fields "${line}")
    list(GET fields ${triplet_column} row_triplet)
    if(row_triplet STREQUAL triplet)
      foreach(column IN LISTS columns)
        list(POP_FRONT fields value)
        set(tevu_target_${column} "${value}" PARENT_SCOPE)
      endforeach()
      return()
    endif()
  endforeach()
endfunction()

if(TEVU_BUILD_TESTS)
  # Natively, the machine's GoogleTest. A cross build takes the target's
  # from Debian's multiarch package (libgtest-dev:ARCH), found through the
  # toolchain's find root, and compiles it from its sources
  # (/usr/src/googletest, tests/CMakeLists.txt) where Debian 12 has none for
  # the target: its row of packaging/targets.tsv says so (debian_lacks), as
  # does the absence of a row.
  set(tevu_gtest_from_sources OFF)
  if(CMAKE_CROSSCOMPILING)
    tevu_read_target_row()
    string(REPLACE "," ";" debian_lacks "${tevu_target_debian_lacks}")
    if(NOT tevu_target_target OR "gtest" IN_LIST debian_lacks)
      set(tevu_gtest_from_sources ON)
    endif()
  endif()
  if(tevu_gtest_from_sources)
    if(EXISTS /usr/src/googletest/CMakeLists.txt)
      set(tevu_have_gtest ON)
    else()
      set(tevu_have_gtest OFF)
      tevu_left_out("the tests" "GoogleTest's sources in /usr/src/googletest" googletest "")
    endif()
  else()
    find_package(GTest)
    set(tevu_have_gtest ${GTest_FOUND})
    if(NOT tevu_have_gtest AND CMAKE_CROSSCOMPILING)
      # Multiarch installs it once dpkg knows the architecture
      # (dpkg --add-architecture ${tevu_target_target}).
      tevu_left_out("the tests" "GoogleTest for ${tevu_target_target} (multiarch)"
                    libgtest-dev:${tevu_target_target} "")
    elseif(NOT tevu_have_gtest)
      tevu_left_out("the tests" "GoogleTest" libgtest-dev gtest-devel)
    endif()
  endif()
endif()

# The tevu-rate tests read its JSON reports with nlohmann/json, a header-only
# library: the host's copy serves every target (tests/rate/CMakeLists.txt).
# WASI has no tevu-rate (src/CMakeLists.txt), so no such tests.
if(TEVU_BUILD_TESTS AND NOT CMAKE_SYSTEM_NAME STREQUAL "WASI")
  find_path(TEVU_NLOHMANN_JSON_INCLUDE nlohmann/json.hpp NO_CMAKE_FIND_ROOT_PATH)
  if(NOT TEVU_NLOHMANN_JSON_INCLUDE)
    tevu_left_out("the tevu-rate tests" "nlohmann/json" nlohmann-json3-dev json-devel)
  endif()
endif()

# The access check runs the optimised tevu under cachegrind, natively and
# without sanitizers (their runtimes do not run under valgrind).
set(tevu_access_check OFF)
if(TEVU_BUILD_TESTS AND NOT CMAKE_CROSSCOMPILING AND CMAKE_BUILD_TYPE STREQUAL "Release"
   AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  find_program(VALGRIND valgrind)
  if(VALGRIND)
    set(tevu_access_check ON)
  else()
    tevu_left_out("the access check" "valgrind" valgrind valgrind)
  endif()
endif()

if(TEVU_BUILD_BENCH)
  find_package(benchmark QUIET)
  set(tevu_have_benchmark ${benchmark_FOUND})
  if(NOT tevu_have_benchmark)
    if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "riscv64")
      # Debian 12 has no riscv64 architecture, so no multiarch package.
      message(STATUS "tevu: tevu-bench left out: Debian 12 ships no Google Benchmark for riscv64")
    elseif(CMAKE_CROSSCOMPILING)
      # A cross build finds the target's copy through multiarch; .ci/run
      # installs it, and without it tevu-bench is left out like the tests.
      message(STATUS "tevu: tevu-bench left out: no Google Benchmark for ${CMAKE_SYSTEM_PROCESSOR}")
    else()
      tevu_left_out("tevu-bench" "Google Benchmark" libbenchmark-dev google-benchmark-devel)
    endif()
  endif()
endif()
