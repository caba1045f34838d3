# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# Runs one array kernel and one churn kernel briefly with JSON output and
# fails unless the report carries the build context and, for each, counters
# that exist, are positive and report the kernel's listed work. Nothing here
# compares one timing with another: on a busy machine any two timings drift
# apart, and only what is deterministic is checked.
#   cmake -DBENCH=<tevu-bench> "-DEXPECTED_COMPILER=g++ 12.2.0"
#         -DEXPECTED_BUILD_TYPE=Release -DEXPECTED_EXT80=x87 -P check_json_report.cmake
# The compiler entry must begin with EXPECTED_COMPILER: a compiler's own
# version text may carry more after the number.
execute_process(
  COMMAND "${BENCH}" "--benchmark_filter=^(01_shift/int16|16_alloc/int16)$" --benchmark_min_time=0.01
          --benchmark_format=json
  OUTPUT_VARIABLE report
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tevu-bench exited with ${status}")
endif()

function(require_equal what actual expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${what} is \"${actual}\", not \"${expected}\"")
  endif()
endfunction()

# Fails unless the arithmetic condition holds, evaluated in floating point.
function(require_true what condition)
  execute_process(COMMAND awk "BEGIN { exit !(${condition}) }" RESULT_VARIABLE awk_status)
  if(NOT awk_status EQUAL 0)
    message(FATAL_ERROR "${what}: ${condition} does not hold")
  endif()
endfunction()

string(JSON compiler GET "${report}" context compiler)
string(JSON build_type GET "${report}" context build_type)
string(JSON build_flags GET "${report}" context build_flags)
string(JSON ext80 GET "${report}" context ext80)
string(FIND "${compiler}" "${EXPECTED_COMPILER}" at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "context compiler is \"${compiler}\", not \"${EXPECTED_COMPILER}...\"")
endif()
require_equal("context build_type" "${build_type}" "${EXPECTED_BUILD_TYPE}")
if(NOT build_flags MATCHES "(^| )-ffp-contract=off( |$)")
  message(FATAL_ERROR "context build_flags \"${build_flags}\" lack -ffp-contract=off")
endif()
require_equal("context ext80" "${ext80}" "${EXPECTED_EXT80}")

string(JSON runs LENGTH "${report}" benchmarks)
require_equal("number of runs" "${runs}" 2)

# Each run: its name, then its counters. The listed work is a literal of the
# battery: 01_shift/int16 makes 10000 rows x 2 distances x 2 read-modify-writes
# x 2 accesses = 80000 accesses; 16_alloc/int16 makes 10000 cycles x 14 pairs
# = 140000 pairs. Both rates are taken against that work, so their product is
# 1e9 whatever the time was (up to rounding).
set(expected_runs
  "01_shift/int16|accesses|80000|accesses_per_second|ns_per_access"
  "16_alloc/int16|pairs|140000|pairs_per_second|ns_per_pair")
set(index 0)
foreach(expected IN LISTS expected_runs)
  string(REPLACE "|" ";" fields "${expected}")
  list(GET fields 0 expected_name)
  list(GET fields 1 work_counter)
  list(GET fields 2 expected_work)
  list(GET fields 3 rate_counter)
  list(GET fields 4 unit_counter)
  string(JSON name GET "${report}" benchmarks ${index} name)
  string(JSON time_unit GET "${report}" benchmarks ${index} time_unit)
  string(JSON work GET "${report}" benchmarks ${index} ${work_counter})
  string(JSON per_second GET "${report}" benchmarks ${index} ${rate_counter})
  string(JSON per_unit GET "${report}" benchmarks ${index} ${unit_counter})
  require_equal("benchmark ${index} name" "${name}" "${expected_name}")
  require_equal("${name} time unit" "${time_unit}" "ms")
  require_true("${name} ${work_counter}" "${work} == ${expected_work}")
  require_true("${name} ${rate_counter} and ${unit_counter} are positive" "${per_second} > 0 && ${per_unit} > 0")
  require_true("${name} ${rate_counter} times ${unit_counter}"
    "${per_second} * ${per_unit} > 0.999999e9 && ${per_second} * ${per_unit} < 1.000001e9")
  math(EXPR index "${index} + 1")
endforeach()
