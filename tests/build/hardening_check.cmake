# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# Fails unless the program carries the hardening its build asks for, read
# from the binary itself: a position-independent executable, bound at load
# (BIND_NOW) with a read-only relocation segment (GNU_RELRO), stack canaries
# (__stack_chk_fail) and, when FORTIFIED, the C library's checked calls (a
# __*_chk symbol; tevu's output goes through printf and its kin). A statically
# linked program has no dynamic section: only the canary and the checked calls
# are asked of it.
#   cmake -DREADELF=<readelf> -DPROGRAM=<tevu> -DFORTIFIED=ON|OFF -P hardening_check.cmake
function(readelf option var)
  execute_process(COMMAND "${READELF}" -W ${option} "${PROGRAM}"
    OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${READELF} ${option} ${PROGRAM} exited with ${status}")
  endif()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

readelf(-lh segments)
readelf(-d dynamic)
readelf(-s symbols)
get_filename_component(name "${PROGRAM}" NAME)
set(failures "")

if(segments MATCHES "\n +INTERP ")
  if(NOT segments MATCHES "Type: +DYN ")
    string(APPEND failures "\n  not a position-independent executable")
  endif()
  if(NOT segments MATCHES "\n +GNU_RELRO ")
    string(APPEND failures "\n  no GNU_RELRO segment")
  endif()
  # GNU readelf writes "(FLAGS_1) Flags: NOW PIE", llvm-readelf "(FLAGS_1) NOW PIE".
  if(NOT dynamic MATCHES "\\(FLAGS\\) +[A-Z_ ]*BIND_NOW"
     AND NOT dynamic MATCHES "\\(FLAGS_1\\) +(Flags: )?[A-Z_ ]*NOW")
    string(APPEND failures "\n  not bound at load: no BIND_NOW flag")
  endif()
endif()
if(NOT symbols MATCHES " __stack_chk_fail(@|\n)")
  string(APPEND failures "\n  no stack canary: no __stack_chk_fail")
endif()
if(FORTIFIED AND NOT symbols MATCHES " __[a-z]+_chk(@|\n)")
  string(APPEND failures "\n  no checked C library call (__*_chk): not built with _FORTIFY_SOURCE")
endif()

if(failures)
  message(FATAL_ERROR "${name} lacks its hardening:${failures}")
endif()
