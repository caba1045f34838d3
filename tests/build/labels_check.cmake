# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# Every test of the build carries a label: CI selects its subsets by label
# (ctest -L), and a test without one drops out of every subset without a
# word. A test program that was not built shows as its _NOT_BUILT stand-in,
# which has no label either, and fails here too.
#   cmake -DCTEST=<ctest> -DBUILD=<build folder> -P labels_check.cmake

execute_process(COMMAND ${CTEST} --test-dir ${BUILD} -N -LE .
  RESULT_VARIABLE status OUTPUT_VARIABLE listed ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest could not list the tests of ${BUILD}: ${errors}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" unlabelled "${listed}")
if(unlabelled)
  list(TRANSFORM unlabelled REPLACE "Test +#[0-9]+: " "")
  list(JOIN unlabelled "\n  " unlabelled)
  message(FATAL_ERROR "tests without a label, which no CI subset selects:\n  ${unlabelled}")
endif()
# The listing itself must have worked: the count line says how many were
# looked at.
if(NOT listed MATCHES "Total Tests: 0")
  message(FATAL_ERROR "ctest listed no count of tests without a label:\n${listed}")
endif()
