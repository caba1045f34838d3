# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# Fails if PROGRAM refers to a library routine for an unsigned division wider
# than the processor's registers: __udivti3 (128-bit), __udivdi3 or
# __aeabi_uldivmod (64-bit on 32-bit targets). Those are what a compiler
# calls for the software ext80 unit's 128-by-64-bit division when wide.hpp
# does not supply one without them. The integer kernels divide unsigned 32-bit
# and signed 64-bit numbers only, whose routines (__aeabi_uidiv,
# __aeabi_ldivmod, __divdi3) are other names, so the names below can only come
# from the unit. PROBE is an object file whose wide division must show one of
# them: if nm cannot see it there, the check itself is broken; nor may the
# program show no symbol at all. A linked WebAssembly module has no symbol
# table, only the names of its functions (its name section), which OBJDUMP,
# where given, reads from the program instead of nm.
#   cmake -DNM=<nm> [-DOBJDUMP=<llvm-objdump>] -DPROGRAM=<tevu> -DPROBE=<object>
#         -P check_no_library_division.cmake
set(routines __udivti3 __udivdi3 __aeabi_uldivmod)
string(JOIN "|" pattern ${routines})
set(pattern "(^|[ \t])(${pattern})(@|$)")

function(symbols_of file out)
  if(OBJDUMP AND file STREQUAL PROGRAM)
    # The disassembly heads each function with "<name>:"; as nm would list it.
    execute_process(COMMAND "${OBJDUMP}" -d "${file}" OUTPUT_VARIABLE text ERROR_QUIET RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${OBJDUMP} could not read ${file}")
    endif()
    string(REGEX MATCHALL "\n[0-9a-f]+ <[^>\n]+>:" headers "${text}")
    list(TRANSFORM headers REPLACE "^\n[0-9a-f]+ <([^>\n]+)>:$" "T \\1")
    set(${out} "${headers}" PARENT_SCOPE)
    return()
  endif()
  # The static symbol table names routines linked in from libgcc.a; the
  # dynamic one names those left to libgcc_s.
  execute_process(COMMAND "${NM}" "${file}" OUTPUT_VARIABLE static_symbols ERROR_QUIET RESULT_VARIABLE static_status)
  execute_process(COMMAND "${NM}" -D "${file}" OUTPUT_VARIABLE dynamic_symbols ERROR_QUIET)
  if(NOT static_status EQUAL 0)
    message(FATAL_ERROR "${NM} could not read ${file}")
  endif()
  string(REPLACE "\n" ";" lines "${static_symbols}\n${dynamic_symbols}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

function(library_divisions_in file out)
  symbols_of("${file}" lines)
  set(found "")
  foreach(line IN LISTS lines)
    if(line MATCHES "${pattern}")
      list(APPEND found "${CMAKE_MATCH_2}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

library_divisions_in("${PROBE}" in_probe)
if(NOT in_probe)
  message(FATAL_ERROR "the probe's wide division shows none of ${routines} to ${NM}: the check cannot see them")
endif()

symbols_of("${PROGRAM}" program_symbols)
string(JOIN "\n" program_symbols ${program_symbols})
if(NOT program_symbols MATCHES "[ \t][A-Za-z_]")
  message(FATAL_ERROR "${PROGRAM} shows no symbol: the check cannot see its routines")
endif()

library_divisions_in("${PROGRAM}" in_program)
if(in_program)
  message(FATAL_ERROR "${PROGRAM} refers to ${in_program}: the ext80 division calls a library routine")
endif()
message(STATUS "no library division in ${PROGRAM} (the probe shows ${in_probe})")
