# Runs the first kernel briefly with JSON output and fails unless the report
# carries the build context and counters that agree with the kernel's time.
#   cmake -DBENCH=<tevu-bench> "-DEXPECTED_COMPILER=g++ 12.2.0"
#         -DEXPECTED_BUILD_TYPE=Release -DEXPECTED_EXT80=x87 -P check_json_report.cmake
# The compiler entry must begin with EXPECTED_COMPILER: a compiler's own
# version text may carry more after the number.
execute_process(
  COMMAND "${BENCH}" "--benchmark_filter=^01_shift/int16$" --benchmark_min_time=0.01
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
require_equal("number of runs" "${runs}" 1)
string(JSON name GET "${report}" benchmarks 0 name)
string(JSON time_unit GET "${report}" benchmarks 0 time_unit)
string(JSON real_time GET "${report}" benchmarks 0 real_time)
string(JSON per_second GET "${report}" benchmarks 0 accesses_per_second)
string(JSON ns_per_access GET "${report}" benchmarks 0 ns_per_access)
require_equal("benchmark name" "${name}" "01_shift/int16")
require_equal("time unit" "${time_unit}" "ms")

# 01_shift/int16 lists 10000 x 2 x 4 = 80000 accesses.
require_true("ns_per_access against the kernel time"
  "${ns_per_access} * 80000 > 0.99 * ${real_time} * 1e6 && ${ns_per_access} * 80000 < 1.01 * ${real_time} * 1e6")
require_true("accesses_per_second against ns_per_access"
  "${per_second} * ${ns_per_access} > 0.999e9 && ${per_second} * ${ns_per_access} < 1.001e9")
