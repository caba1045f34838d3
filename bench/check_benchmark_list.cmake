# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# Runs `BENCH --benchmark_list_tests` and fails unless it lists exactly the
# names in EXPECTED, in that order.
#   cmake -DBENCH=<tevu-bench> -DEXPECTED=<list file> -P check_benchmark_list.cmake
get_filename_component(bench_name "${BENCH}" NAME)
execute_process(COMMAND "${BENCH}" --benchmark_list_tests
  OUTPUT_VARIABLE listed
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${bench_name} --benchmark_list_tests exited with ${status}")
endif()

file(READ "${EXPECTED}" expected)
if(NOT listed STREQUAL expected)
  message(FATAL_ERROR "${bench_name} lists\n${listed}\ninstead of\n${expected}")
endif()
