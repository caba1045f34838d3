# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# cpack reads this once per generator (CPACK_PROJECT_CONFIG_FILE, written by
# cmake/Packaging.cmake with the build's own values in front of it):
#   tevu_deb_arch            Debian's name for the target's processor
#   tevu_deb_depends_source  shlibdeps, or symbol-versions where Debian 12
#                            has no such architecture
#   tevu_readelf             the target's readelf
#   tevu_programs, bench_programs   the executables of each package
#   tevu_components          the install components packaged

cmake_policy(VERSION 3.25)

if(CPACK_GENERATOR STREQUAL "DEB")
  # The Debian package installs under /usr; the tarball keeps bin/ and share/
  # at its top, to be unpacked anywhere.
  set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")

  # Each component's description starts with its own summary line, so the
  # project's summary goes in front of none of them.
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)

  if(tevu_deb_depends_source STREQUAL "shlibdeps")
    # dpkg-shlibdeps answers for another processor from that processor's
    # multiarch packages; without them it has nothing to read.
    set(needed libc6:${tevu_deb_arch} libstdc++6:${tevu_deb_arch})
    if("bench" IN_LIST tevu_components)
      list(APPEND needed libbenchmark1debian:${tevu_deb_arch})
    endif()
    set(missing "")
    foreach(package IN LISTS needed)
      execute_process(COMMAND dpkg-query -W -f=\${Status} ${package}
        OUTPUT_VARIABLE status ERROR_QUIET RESULT_VARIABLE result)
      if(NOT result EQUAL 0 OR NOT status MATCHES "installed$")
        list(APPEND missing ${package})
      endif()
    endforeach()
    find_program(TEVU_DPKG_SHLIBDEPS dpkg-shlibdeps)
    if(NOT TEVU_DPKG_SHLIBDEPS)
      set(missing "dpkg-dev")
    endif()
    if(missing)
      list(JOIN missing " " missing)
      message(WARNING "tevu: dpkg-shlibdeps cannot read Debian's data for ${tevu_deb_arch} "
        "(missing: ${missing}; install them, after `dpkg --add-architecture ${tevu_deb_arch}` "
        "for another processor): the dependencies come from the binaries' symbol versions")
      set(tevu_deb_depends_source symbol-versions)
    endif()
  endif()

  if(tevu_deb_depends_source STREQUAL "shlibdeps")
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(ENV{DEB_HOST_ARCH} "${tevu_deb_arch}")
  else()
    include("${CMAKE_CURRENT_LIST_DIR}/elf_depends.cmake")
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
    tevu_debian_depends_from_elf("${tevu_readelf}" depends ${tevu_programs})
    set(CPACK_DEBIAN_TEVU_PACKAGE_DEPENDS "${depends}")
    if("bench" IN_LIST tevu_components)
      tevu_debian_depends_from_elf("${tevu_readelf}" depends ${bench_programs})
      if(CPACK_DEBIAN_BENCH_PACKAGE_DEPENDS)
        string(APPEND depends ", ${CPACK_DEBIAN_BENCH_PACKAGE_DEPENDS}")
      endif()
      set(CPACK_DEBIAN_BENCH_PACKAGE_DEPENDS "${depends}")
    endif()
  endif()
endif()

if(CPACK_GENERATOR STREQUAL "RPM")
  # tevu-bench goes out as a .deb alone: it links Google Benchmark's library,
  # whose name Debian builds as libbenchmark.so.1debian, a name that no RPM
  # distribution's package provides, so an .rpm of it would install nowhere.
  # On an RPM distribution it builds from the source (README.md).
  list(REMOVE_ITEM CPACK_COMPONENTS_ALL bench)

  # CPack 3.25 asks `${RPM_EXECUTABLE} --suggests` whether rpmbuild takes the
  # weak dependency tags but never sets RPM_EXECUTABLE, and so drops
  # Suggests (tevu's tevu-plot, tevu-plot's python3-scipy) unless it is set here.
  find_program(RPM_EXECUTABLE rpm)
endif()
