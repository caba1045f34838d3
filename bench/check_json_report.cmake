# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# Runs one array kernel and one churn kernel briefly with JSON output and
# fails unless the report carries the build context and, for each, counters
# that exist, are positive and report the kernel's listed work. Nothing here
# compares one timing with another: on a busy machine any two timings drift
# apart, and only what is deterministic is checked.
#   cmake -DBENCH=<tevu-bench> "-DEXPECTED_COMPILER=g++ 12.2.0"
#         -DEXPECTED_BUILD_TYPE=Release -DEXPECTED_EXT80=x87 -DEXPECTED_VERSION=1.2.3
#         -P check_json_report.cmake
# The compiler entry must begin with EXPECTED_COMPILER: a compiler's own
# version text may carry more after the number. With -DCPUINFO=/proc/cpuinfo
# (a build that runs on its host) the cpu entry must be that file's first
# "model name" where it has one; elsewhere it must not be empty.
# The context gives the clock before and after the benchmarks, in MHz or "not
# reported"; where it gives one, each run has its steps, its cycles per step
# and the step's floor, and the cycles per step times the steps over the clock
# before make the run's time that the ns per unit of listed work give.
# EMULATOR, where given, is the command line that runs a cross build's programs.
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
execute_process(
  COMMAND ${emulator} "${BENCH}" "--benchmark_filter=^(01_shift/int16|16_alloc/int16)$" --benchmark_min_time=0.01
          --benchmark_format=json
  OUTPUT_VARIABLE report
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  # qemu-user shows a program the host's /proc/cpuinfo, whose x86 lines
  # Google Benchmark's IBM Z build cannot parse: it throws out_of_range
  # before any benchmark runs. A real IBM Z shows its own format.
  if(EMULATOR MATCHES "^qemu-s390x" AND errors MATCHES "std::out_of_range")
    message("tevu: skipped: Google Benchmark for s390x cannot read the host's /proc/cpuinfo that qemu-user shows it")
    return()
  endif()
  message(FATAL_ERROR "tevu-bench exited with ${status}:\n${errors}")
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

string(JSON tevu_version GET "${report}" context tevu_version)
require_equal("context tevu_version" "${tevu_version}" "${EXPECTED_VERSION}")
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

string(JSON cpu ERROR_VARIABLE no_cpu GET "${report}" context cpu)
if(no_cpu OR cpu STREQUAL "")
  message(FATAL_ERROR "the context names no processor (cpu)")
endif()
if(CPUINFO)
  file(STRINGS "${CPUINFO}" model_lines REGEX "^model name[ \t]*:")
  if(model_lines)
    list(GET model_lines 0 model_line)
    string(REGEX REPLACE "^model name[ \t]*:[ \t]*" "" model_name "${model_line}")
    string(STRIP "${model_name}" model_name)
    require_equal("context cpu" "${cpu}" "${model_name}")
  endif()
endif()

foreach(moment before after)
  string(JSON clock_${moment} ERROR_VARIABLE no_clock GET "${report}" context clock_mhz_${moment})
  if(no_clock)
    message(FATAL_ERROR "the context has no clock_mhz_${moment}")
  endif()
  if(NOT clock_${moment} STREQUAL "not reported" AND NOT clock_${moment} MATCHES "^[0-9]+\\.[0-9]$")
    message(FATAL_ERROR "context clock_mhz_${moment} is \"${clock_${moment}}\", neither MHz nor \"not reported\"")
  endif()
endforeach()
# The machine's state as the benchmarks began and after they ended: each
# entry a figure, a word or "not reported", never missing or empty.
foreach(key hypervisor before_load_average before_runnable_tasks before_steal_ticks
            before_total_ticks before_governor before_boost after_load_average
            after_runnable_tasks after_steal_ticks after_total_ticks after_governor
            after_boost steal_percent)
  string(JSON state ERROR_VARIABLE no_state GET "${report}" context machine_state_${key})
  if(no_state OR state STREQUAL "")
    message(FATAL_ERROR "the context lacks machine_state_${key}")
  endif()
endforeach()
if(CPUINFO)
  # Linux tells the load and the CPUs' time.
  string(JSON load GET "${report}" context machine_state_before_load_average)
  string(JSON ticks GET "${report}" context machine_state_before_total_ticks)
  require_true("context machine_state_before_load_average" "${load} >= 0")
  require_true("context machine_state_before_total_ticks" "${ticks} > 0")
  # The CPUs' time goes on while the benchmarks run.
  string(JSON ticks_after GET "${report}" context machine_state_after_total_ticks)
  require_true("context machine_state_after_total_ticks" "${ticks_after} > ${ticks}")
  string(JSON steal GET "${report}" context machine_state_steal_percent)
  require_true("context machine_state_steal_percent" "${steal} >= 0")
endif()

string(JSON runs LENGTH "${report}" benchmarks)
require_equal("number of runs" "${runs}" 2)

# Each run: its name, then its counters. The listed work is a literal of the
# battery: 01_shift/int16 makes 10000 rows x 2 distances x 2 read-modify-writes
# x 2 accesses = 80000 accesses; 16_alloc/int16 makes 10000 cycles x 14 pairs
# = 140000 pairs. Both rates are taken against that work, so their product is
# 1e9 whatever the time was (up to rounding).
# A step of 01_shift/int16 is one distance of a row (10000 rows x 2 distances
# = 20000 steps); one of 16_alloc/int16 is a pair (140000 steps).
set(expected_runs
  "01_shift/int16|accesses|80000|accesses_per_second|ns_per_access|20000"
  "16_alloc/int16|pairs|140000|pairs_per_second|ns_per_pair|140000")
set(index 0)
foreach(expected IN LISTS expected_runs)
  string(REPLACE "|" ";" fields "${expected}")
  list(GET fields 0 expected_name)
  list(GET fields 1 work_counter)
  list(GET fields 2 expected_work)
  list(GET fields 3 rate_counter)
  list(GET fields 4 unit_counter)
  list(GET fields 5 expected_steps)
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
  string(JSON cycles ERROR_VARIABLE no_cycles GET "${report}" benchmarks ${index} cycles_per_step)
  if(clock_before STREQUAL "not reported")
    if(NOT no_cycles)
      message(FATAL_ERROR "${name} has cycles per step with no clock")
    endif()
  else()
    string(JSON steps GET "${report}" benchmarks ${index} steps)
    string(JSON floor GET "${report}" benchmarks ${index} floor_cycles_per_step)
    require_true("${name} steps" "${steps} == ${expected_steps}")
    require_true("${name} cycles_per_step and floor_cycles_per_step are positive" "${cycles} > 0 && ${floor} > 0")
    # A run's time in microseconds, from the cycles and from the ns per unit
    # of listed work: both rest on the one timed loop. (Google Benchmark's
    # real_time is timed apart, a few instructions later, and a busy machine
    # may stop the program in between.) The clock's one decimal, 0.05 MHz,
    # bounds the agreement.
    set(from_cycles "${cycles} * ${steps} / ${clock_before}")
    set(from_work "${per_unit} * ${work} / 1000")
    set(bound "(0.06 / ${clock_before} + 1e-6)")
    require_true("${name} cycles_per_step x steps / clock_mhz_before against its time"
      "${from_cycles} > (1 - ${bound}) * ${from_work} && ${from_cycles} < (1 + ${bound}) * ${from_work}")
  endif()
  math(EXPR index "${index} + 1")
endforeach()
