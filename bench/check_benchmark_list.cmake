# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# Runs `BENCH --benchmark_list_tests` and fails unless it lists exactly the
# names in EXPECTED, followed by those in EXPECTED_MORE where given, in that
# order.
#   cmake -DBENCH=<tevu-bench> -DEXPECTED=<list file> [-DEXPECTED_MORE=<list file>]
#         ["-DEMULATOR=qemu-arm -L ..."] -P check_benchmark_list.cmake
# EMULATOR, where given, is the command line that runs a cross build's programs.
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
get_filename_component(bench_name "${BENCH}" NAME)
execute_process(COMMAND ${emulator} "${BENCH}" --benchmark_list_tests
  OUTPUT_VARIABLE listed
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${bench_name} --benchmark_list_tests exited with ${status}")
endif()

file(READ "${EXPECTED}" expected)
if(EXPECTED_MORE)
  file(READ "${EXPECTED_MORE}" more)
  string(APPEND expected "${more}")
endif()
if(NOT listed STREQUAL expected)
  message(FATAL_ERROR "${bench_name} lists\n${listed}\ninstead of\n${expected}")
endif()
