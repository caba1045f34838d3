# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# tevu_debian_depends_from_elf(READELF VAR FILE...)
#
# Sets VAR to a Debian Depends field for the executables FILE...: each
# shared library they need (readelf's NEEDED entries) becomes its package,
# at the oldest version that defines every symbol version they use from it
# (readelf's version needs). This stands in for dpkg-shlibdeps where Debian
# has no data on the target's libraries. A library not in the table below
# stops the packaging: its package and versions are unknown.

# Shared library -> Debian package, and how its symbol versions are named.
set(tevu_elf_library_packages
  "libc.so.6=libc6"
  "libm.so.6=libc6"
  "libstdc++.so.6=libstdc++6"
  "libgcc_s.so.1=libgcc-s1"
  "libbenchmark.so.1debian=libbenchmark1debian")

# Libraries without symbol versions: the floor that Debian 12's shlibs file
# names (/var/lib/dpkg/info/libbenchmark1debian:amd64.shlibs reads
# "libbenchmark 1debian libbenchmark1debian (>= 1.7.1)").
set(tevu_elf_package_floors
  "libbenchmark1debian=1.7.1")

# Symbol version -> the package version that first defines it. glibc names
# its versions after its own releases (GLIBC_2.34 first came with glibc 2.34),
# and so does Debian's libc6. For the GCC runtime the table is the version
# nodes' lines of Debian 12's symbols files for libstdc++6 and libgcc-s1 on
# amd64, i386, arm64, armhf and ppc64el (/var/lib/dpkg/info/*.symbols,
# " GLIBCXX_3.4.30@GLIBCXX_3.4.30 12" reads: version node GLIBCXX_3.4.30,
# libstdc++6 12 or later), the very data dpkg-shlibdeps reads there; the
# nodes of one processor (CXXABI_ARM_, GCC_3.5 on Arm, the IEEE128 and LDBL
# ones on POWER) are among them. packaging/checks/check_elf_depends.cmake checks the
# table against dpkg-shlibdeps on every build that tests its packages.
set(tevu_elf_symbol_versions
  "GLIBCXX_3.4=4.1.1" "GLIBCXX_3.4.1=4.1.1" "GLIBCXX_3.4.2=4.1.1" "GLIBCXX_3.4.3=4.1.1"
  "GLIBCXX_3.4.4=4.1.1" "GLIBCXX_3.4.5=4.1.1" "GLIBCXX_3.4.6=4.1.1" "GLIBCXX_3.4.7=4.1.1"
  "GLIBCXX_3.4.8=4.1.1" "GLIBCXX_3.4.9=4.2.1" "GLIBCXX_3.4.10=4.3" "GLIBCXX_3.4.11=4.4"
  "GLIBCXX_3.4.12=4.4" "GLIBCXX_3.4.13=4.4.2" "GLIBCXX_3.4.14=4.5" "GLIBCXX_3.4.15=4.6"
  "GLIBCXX_3.4.16=4.6" "GLIBCXX_3.4.17=4.7" "GLIBCXX_3.4.18=4.8" "GLIBCXX_3.4.19=4.8"
  "GLIBCXX_3.4.20=4.9" "GLIBCXX_3.4.21=5.2" "GLIBCXX_3.4.22=6" "GLIBCXX_3.4.23=10.2"
  "GLIBCXX_3.4.24=7" "GLIBCXX_3.4.25=8" "GLIBCXX_3.4.26=9" "GLIBCXX_3.4.27=9.1"
  "GLIBCXX_3.4.28=10.2" "GLIBCXX_3.4.29=11" "GLIBCXX_3.4.30=12"
  "CXXABI_1.3=4.1.1" "CXXABI_1.3.1=4.1.1" "CXXABI_1.3.2=4.3" "CXXABI_1.3.3=4.3"
  "CXXABI_1.3.4=4.3" "CXXABI_1.3.5=4.3" "CXXABI_1.3.6=4.3" "CXXABI_1.3.7=4.3"
  "CXXABI_1.3.8=4.3" "CXXABI_1.3.9=5" "CXXABI_1.3.10=6" "CXXABI_1.3.11=10.2"
  "CXXABI_1.3.12=9" "CXXABI_1.3.13=11" "CXXABI_TM_1=4.7" "CXXABI_FLOAT128=5"
  "CXXABI_ARM_1.3.3=4.4" "CXXABI_IEEE128_1.3.13=11" "CXXABI_LDBL_1.3=4.2.1"
  "GLIBCXX_IEEE128_3.4.29=11" "GLIBCXX_IEEE128_3.4.30=12" "GLIBCXX_LDBL_3.4=4.2.1"
  "GLIBCXX_LDBL_3.4.7=4.2.1" "GLIBCXX_LDBL_3.4.10=4.3" "GLIBCXX_LDBL_3.4.21=5"
  "GLIBCXX_LDBL_3.4.29=11"
  "GCC_3.0=3.0" "GCC_3.3=3.3" "GCC_3.3.1=3.3.1" "GCC_3.3.4=3.3.4" "GCC_3.4=3.4"
  "GCC_3.4.2=3.4.2" "GCC_3.4.4=3.4.4" "GCC_3.5=3.5" "GCC_4.0.0=4.0" "GCC_4.2.0=4.2"
  "GCC_4.3.0=4.3" "GCC_4.4.0=4.4" "GCC_4.5.0=4.5" "GCC_4.7.0=4.7" "GCC_4.8.0=4.8"
  "GCC_7.0.0=7" "GCC_11.0=11" "GCC_12.0.0=12")

# A node of one library that bears another's name: libgcc_s on i386, Arm and
# POWER has a GLIBC_2.0 node of its own (libgcc-s1.symbols:
# " GLIBC_2.0@GLIBC_2.0 4.2").
set(tevu_elf_package_nodes
  "libgcc-s1:GLIBC_2.0=4.2")

function(tevu_elf_package_version package node var)
  foreach(entry IN LISTS tevu_elf_package_nodes)
    if(entry MATCHES "^([^=]+)=(.*)$" AND CMAKE_MATCH_1 STREQUAL "${package}:${node}")
      set(${var} "${CMAKE_MATCH_2}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  if(package STREQUAL "libc6")
    if(node MATCHES "^GLIBC_([0-9.]+)$")
      set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    else()
      set(${var} "" PARENT_SCOPE)
    endif()
    return()
  endif()
  foreach(entry IN LISTS tevu_elf_symbol_versions)
    if(entry MATCHES "^([^=]+)=(.*)$" AND CMAKE_MATCH_1 STREQUAL node)
      set(${var} "${CMAKE_MATCH_2}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${var} "" PARENT_SCOPE)
endfunction()

function(tevu_debian_depends_from_elf readelf var)
  set(packages "")
  foreach(file IN LISTS ARGN)
    execute_process(COMMAND "${readelf}" --wide --dynamic --version-info "${file}"
      OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE error)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "tevu: ${readelf} cannot read ${file}: ${error}")
    endif()
    string(REPLACE "\n" ";" lines "${listing}")
    set(library "")
    foreach(line IN LISTS lines)
      set(found_library "")
      set(found_node "")
      if(line MATCHES "\\(NEEDED\\) +Shared library: \\[([^]]+)\\]")
        set(found_library "${CMAKE_MATCH_1}")
      elseif(line MATCHES "Version: [0-9]+ +File: ([^ ]+) +Cnt:")
        set(library "${CMAKE_MATCH_1}")
      elseif(library AND line MATCHES "Name: ([A-Za-z0-9_.]+) +Flags:")
        set(found_library "${library}")
        set(found_node "${CMAKE_MATCH_1}")
      endif()
      if(found_library STREQUAL "")
        continue()
      endif()
      # The dynamic loader comes with the C library.
      if(found_library MATCHES "^ld(-linux)?[-.].*so")
        set(package libc6)
      else()
        set(package "")
        foreach(entry IN LISTS tevu_elf_library_packages)
          if(entry MATCHES "^([^=]+)=(.*)$" AND CMAKE_MATCH_1 STREQUAL found_library)
            set(package "${CMAKE_MATCH_2}")
          endif()
        endforeach()
      endif()
      if(package STREQUAL "")
        message(FATAL_ERROR "tevu: ${file} needs ${found_library}, whose Debian package is unknown")
      endif()
      if(NOT package IN_LIST packages)
        list(APPEND packages ${package})
        set(minimum_${package} "")
        foreach(entry IN LISTS tevu_elf_package_floors)
          if(entry MATCHES "^([^=]+)=(.*)$" AND CMAKE_MATCH_1 STREQUAL package)
            set(minimum_${package} "${CMAKE_MATCH_2}")
          endif()
        endforeach()
      endif()
      if(found_node)
        tevu_elf_package_version(${package} "${found_node}" version)
        if(version STREQUAL "")
          message(FATAL_ERROR "tevu: ${file} needs ${found_node} of ${found_library}, "
            "which packaging/elf_depends.cmake does not map to a version of ${package}")
        endif()
        if(minimum_${package} STREQUAL "" OR version VERSION_GREATER minimum_${package})
          set(minimum_${package} "${version}")
        endif()
      endif()
    endforeach()
  endforeach()
  list(SORT packages)
  set(depends "")
  foreach(package IN LISTS packages)
    if(minimum_${package} STREQUAL "")
      list(APPEND depends "${package}")
    else()
      list(APPEND depends "${package} (>= ${minimum_${package}})")
    endif()
  endforeach()
  list(JOIN depends ", " depends)
  set(${var} "${depends}" PARENT_SCOPE)
endfunction()
