# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# Packages what the install rules install, tevu and its manual page:
#   cpack -G DEB   ->  tevu_<version>_<arch>.deb, files under /usr
#   cpack -G TGZ   ->  tevu-<version>-Linux.tar.gz
#   cpack -G ZIP   ->  tevu-<version>-win64.zip (Windows builds)
# tevu-bench has no install rule and so stays out of both.

set(CPACK_PACKAGE_NAME "${PROJECT_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "tevu runs one fixed battery of 22 micro-kernels (shifts, stores, integer"
  "and floating-point arithmetic, heap churn) once and prints how many"
  "microseconds it took: the smaller the figure, the faster the machine.")
if(NOT DEFINED CPACK_PACKAGE_CONTACT)
  set(CPACK_PACKAGE_CONTACT "Seed e6dead20 maintainers <maintainers@users.noreply.c-seed-e6dead20.example>")
endif()
if(WIN32)
  # cpack -G ZIP -> tevu-<version>-win64.zip: tevu.exe, README.md and tevu.txt
  # in one folder.
  set(CPACK_GENERATOR "ZIP")
  set(CPACK_SYSTEM_NAME "win64")
else()
  set(CPACK_GENERATOR "DEB;TGZ")
endif()
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")

# The Debian package installs under /usr; the tarball keeps bin/ and share/ at
# its top, to be unpacked anywhere. cpack reads this file once per generator.
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake")
file(CONFIGURE OUTPUT "${CPACK_PROJECT_CONFIG_FILE}" CONTENT [[
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
endif()
]])

# dpkg-shlibdeps derives the exact library dependencies from the binary;
# without it, the libraries any g++ or clang++ build of tevu links.
find_program(TEVU_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TEVU_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
endif()

# `make package_source` packs the sources, never build folders or history.
set(CPACK_SOURCE_GENERATOR "TGZ")
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/")

include(CPack)
