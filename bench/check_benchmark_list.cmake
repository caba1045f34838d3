# Runs `tevu-bench --benchmark_list_tests` and fails unless it lists exactly
# the names in EXPECTED, in that order.
#   cmake -DBENCH=<tevu-bench> -DEXPECTED=<list file> -P check_benchmark_list.cmake
execute_process(COMMAND "${BENCH}" --benchmark_list_tests
  OUTPUT_VARIABLE listed
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tevu-bench --benchmark_list_tests exited with ${status}")
endif()

file(READ "${EXPECTED}" expected)
if(NOT listed STREQUAL expected)
  message(FATAL_ERROR "tevu-bench lists\n${listed}\ninstead of\n${expected}")
endif()
