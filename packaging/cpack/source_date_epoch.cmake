# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# cpack's pre-build script (CPACK_PRE_BUILD_SCRIPTS), run once the files are
# staged and before they are archived: dates every staged file and folder
# SOURCE_DATE_EPOCH (from the environment, else the value the build
# recorded), and sets it for rpmbuild. A .deb, .rpm or .zip then carries no
# time of its build, whether or not cpack's environment has the variable.
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(NOT epoch)
  set(epoch "${CPACK_TEVU_SOURCE_DATE_EPOCH}")
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  return()
endif()
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
if(staged)
  execute_process(COMMAND touch -h -d "@${epoch}" ${staged} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "tevu: cannot date the staged files SOURCE_DATE_EPOCH (${epoch})")
  endif()
endif()
