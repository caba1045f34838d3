# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# Two builds of one commit give the same packages, in any folder and at any
# time. The compilers see no build path (-ffile-prefix-map, CMakeLists.txt);
# cpack dates every file it archives SOURCE_DATE_EPOCH: from the environment
# when set (packaging/release/make-packages.sh exports it), else the commit's time,
# else the SOURCE_DATE_EPOCH file that a source release carries at its root.
# cmake/Packaging.cmake fixes rpmbuild's build host and time.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(tevu_source_date_epoch "$ENV{SOURCE_DATE_EPOCH}")
elseif(EXISTS "${PROJECT_SOURCE_DIR}/.git")
  execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    OUTPUT_VARIABLE tevu_source_date_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
elseif(EXISTS "${PROJECT_SOURCE_DIR}/SOURCE_DATE_EPOCH")
  file(STRINGS "${PROJECT_SOURCE_DIR}/SOURCE_DATE_EPOCH" tevu_source_date_epoch LIMIT_COUNT 1)
endif()
if(NOT tevu_source_date_epoch MATCHES "^[0-9]+$")
  set(tevu_source_date_epoch "")
endif()

# cpack runs the pre-build script once the files are staged and before they
# are archived (packaging/cpack/source_date_epoch.cmake).
set(CPACK_TEVU_SOURCE_DATE_EPOCH "${tevu_source_date_epoch}")
list(APPEND CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/packaging/cpack/source_date_epoch.cmake")
