# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# Fails unless the WASI build's stack guard works (src/platform/
# wasi_stack_guard.cpp): each run draws a guard of its own, not zero, with a
# zero lowest byte; and a protected frame that returns with a canary unlike
# the guard stops the program with the message and a trap (status 134 from
# the runner), before the caller goes on.
#   cmake "-DEMULATOR=<words>" -DPROBE=<wasi_stack_guard_probe.wasm> -P wasi_stack_guard_check.cmake
function(run_probe mode)
  execute_process(COMMAND ${EMULATOR} ${PROBE} ${mode}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
  set(status "${status}" PARENT_SCOPE)
endfunction()

set(failures "")
set(guards "")
foreach(run 1 2)
  run_probe(guard)
  if(NOT status EQUAL 0 OR NOT out MATCHES "^([0-9a-f]+)00\n$")
    string(APPEND failures "\n  run ${run}: status ${status}, printed '${out}' '${err}', not a guard ending in 00")
  elseif(out STREQUAL "00000000\n")
    string(APPEND failures "\n  run ${run}: the guard is zero, never seeded")
  else()
    list(APPEND guards "${out}")
  endif()
endforeach()
list(LENGTH guards seeded)
list(REMOVE_DUPLICATES guards)
list(LENGTH guards distinct)
if(seeded EQUAL 2 AND NOT distinct EQUAL 2)
  string(APPEND failures "\n  two runs drew the same guard ${guards}: not from a random source")
endif()

run_probe(mismatch)
if(NOT status EQUAL 134 OR NOT err MATCHES "^tevu: stack smashing detected\n" OR out MATCHES "returned")
  string(APPEND failures "\n  a changed canary: status ${status}, output '${out}', error '${err}'")
endif()

if(failures)
  message(FATAL_ERROR "the stack guard fails:${failures}")
endif()
