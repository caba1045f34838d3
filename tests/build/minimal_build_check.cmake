# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# A user's own machine: with neither GoogleTest nor Google Benchmark to be
# found, the project configures with a line for each part it leaves out,
# builds, and tevu runs; `make test` there stops at once with the packages
# to install, and goes on once they are there.
#   cmake -DSOURCE=<source> -DWORK=<scratch folder> -DCOMPILER=<c++> -DMAKE=<make>
#         -P minimal_build_check.cmake
file(REMOVE_RECURSE "${WORK}")

function(require_match what text pattern)
  if(NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "${what} does not match \"${pattern}\":\n${text}")
  endif()
endfunction()

execute_process(
  COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${WORK}" -DCMAKE_BUILD_TYPE=Release
          "-DCMAKE_CXX_COMPILER=${COMPILER}"
          -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
  OUTPUT_VARIABLE configured ERROR_VARIABLE configured
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configure without the test libraries failed:\n${configured}")
endif()
require_match("configure" "${configured}" "-- tevu: the tests left out: GoogleTest not found\n")
require_match("configure" "${configured}" "-- tevu: tevu-bench left out: Google Benchmark not found\n")

execute_process(COMMAND ${CMAKE_COMMAND} --build "${WORK}" -j 2
  OUTPUT_VARIABLE built ERROR_VARIABLE built
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "build without the test libraries failed:\n${built}")
endif()

execute_process(COMMAND "${WORK}/tevu"
  OUTPUT_VARIABLE out ERROR_VARIABLE err
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "tevu exited with ${status}:\n${err}")
endif()
require_match("tevu's output" "${out}" "^tevu estimating\\.\\.\\.\ntime consumption: [0-9]+\n$")

execute_process(COMMAND "${MAKE}" -s -C "${SOURCE}" require-test-packages "BUILD=${WORK}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err
  RESULT_VARIABLE status)
if(status EQUAL 0)
  message(FATAL_ERROR "make test would go on without GoogleTest and Google Benchmark")
endif()
require_match("make test's message" "${err}"
  "needs GoogleTest, Google Benchmark,.*apt-get install libgtest-dev libbenchmark-dev\n.*dnf install gtest-devel google-benchmark-devel\n")

# Once the libraries are there (as they are for this check), configuring
# again brings the tests back and make test goes on.
execute_process(
  COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${WORK}"
          -DCMAKE_DISABLE_FIND_PACKAGE_GTest=OFF -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=OFF
  OUTPUT_VARIABLE configured ERROR_VARIABLE configured
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR configured MATCHES "left out")
  message(FATAL_ERROR "configure with the test libraries failed or left a part out:\n${configured}")
endif()
execute_process(COMMAND "${MAKE}" -s -C "${SOURCE}" require-test-packages "BUILD=${WORK}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make test stops in a build that has every test library:\n${err}")
endif()
file(REMOVE_RECURSE "${WORK}")
