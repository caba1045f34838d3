# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# Fails unless the program imports DLLs of Windows itself only, so that the
# one tevu.exe runs on a machine with no compiler runtime installed:
#   cmake -DOBJDUMP=<objdump> -DPROGRAM=tevu.exe -P check_imports.cmake
execute_process(COMMAND "${OBJDUMP}" -p "${PROGRAM}"
  OUTPUT_VARIABLE headers
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} exited with ${status}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
if(NOT imports)
  message(FATAL_ERROR "${PROGRAM} imports no DLL at all: not a Windows program?")
endif()
foreach(import IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${import}")
  string(TOLOWER "${dll}" dll)
  if(NOT dll MATCHES "^(kernel32|ntdll|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\\.dll$")
    message(FATAL_ERROR "${PROGRAM} needs ${dll}, which Windows does not supply")
  endif()
endforeach()
