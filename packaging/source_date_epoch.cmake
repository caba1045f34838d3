# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# cpack's pre-build script (CPACK_PRE_BUILD_SCRIPTS): sets SOURCE_DATE_EPOCH
# for cpack's archive writer and for rpmbuild, from the value the build
# recorded, unless the environment has one. Without it every package is
# dated by the clock of its build.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND CPACK_TEVU_SOURCE_DATE_EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_TEVU_SOURCE_DATE_EPOCH}")
endif()
