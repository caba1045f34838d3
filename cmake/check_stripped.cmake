# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# cmake -DREADELF=... -DPROGRAMS="A;B" -P check_stripped.cmake: fails unless
# each program is stripped as the packages strip theirs
# (packaging/cpack/install.cmake): no symbol table, no .comment section (the
# compilers' names and versions), no .note section.
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND ${READELF} -SW ${program} OUTPUT_VARIABLE sections RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program}: ${READELF} cannot read its sections")
  endif()
  foreach(section .symtab .comment .note)
    string(REPLACE "." "\\." pattern "${section}")
    if(sections MATCHES " ${pattern} ")
      message(FATAL_ERROR "${program} keeps its ${section} section: it is not stripped as the packages strip")
    endif()
  endforeach()
  message(STATUS "${program}: stripped")
endforeach()
