# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# Packages what the install rules install.
#
# Linux, one package per install component, for the target's processor:
#   component tevu   ->  tevu_<version>_<debian arch>.deb
#                        tevu-<version>-1.<rpm arch>.rpm
#   component bench  ->  tevu-bench_<version>_<debian arch>.deb
#                        (where the build has tevu-bench, that is Google
#                        Benchmark; no .rpm, packaging/cpack/cpack_generator.cmake)
#   cpack -G DEB, cpack -G RPM in the build folder; packaging/checks/check-package.sh
#   checks the result.
# One package the same on every processor, made once per release:
#   component plot   ->  tevu-plot_<version>_all.deb, tevu-plot-<version>-1.noarch.rpm
#   cpack -G DEB -D CPACK_COMPONENTS_ALL=plot (and -G RPM) in any Linux
#   target's build folder (packaging/release/make-packages.sh).
# Windows:
#   cpack -G ZIP     ->  tevu-<version>-win64.zip
# WASI: the release's web zip, tevu-<version>-web.zip, comes from
#   packaging/release/make-packages.sh (the tevu_web target's folder); cpack -G TGZ
#   packs what the install rules install (bin/tevu.wasm, the manual page).
#
# The .deb follows Debian's layout: the copyright in Debian's machine-readable
# format and the changelog in Debian's format, both made from LICENSE and
# CHANGELOG.md (packaging/cpack/release_notes.cmake), and the lintian overrides of
# packaging/cpack/lintian/ where a package has any. The .rpm carries the same
# copyright as its license file and the changelog as its %changelog.

set(CPACK_PACKAGE_NAME "${PROJECT_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The tevu developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "tevu runs one fixed battery of 22 micro-kernels (shifts, stores, integer"
  "and floating-point arithmetic, heap churn) once and prints how many"
  "microseconds it took: the smaller the figure, the faster the machine."
  "tevu-rate runs the same battery on every CPU at once and reports how"
  "the machine scales.")
if(NOT DEFINED CPACK_PACKAGE_CONTACT)
  set(CPACK_PACKAGE_CONTACT "The tevu developers <maintainers@users.noreply.c-seed-e6dead20.example>")
endif()
set(CPACK_STRIP_FILES ON)

# `make package_source` packs the sources, never build folders or history.
set(CPACK_SOURCE_GENERATOR "TGZ")
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/")

if(WIN32)
  # cpack -G ZIP -> tevu-<version>-win64.zip: tevu.exe, README.md and tevu.txt
  # in one folder.
  set(CPACK_GENERATOR "ZIP")
  set(CPACK_SYSTEM_NAME "win64")
  include(CPack)
  return()
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "WASI")
  set(CPACK_GENERATOR "TGZ")
  set(CPACK_SYSTEM_NAME "wasm32-wasi")
  include(CPack)
  return()
endif()

set(CPACK_GENERATOR "DEB;TGZ")

# --- The processor, as each distribution names it. --------------------------
# dpkg-shlibdeps gives a .deb its dependencies from Debian's own data on each
# library, which for another processor comes from that processor's multiarch
# packages (libc6:arm64 and the like). Two targets have none to read: Debian
# 12 has no riscv64 (Debian builds it from its next release on), and its
# security archive has no s390x, so libc6:s390x lags the host's libc6 and
# cannot be installed beside it (Multi-Arch: same takes one version). For
# those two the dependencies are read from the binary's symbol versions.
# The names come from packaging/targets.tsv, the row whose `uname -m` is the
# processor: a native build's CMAKE_SYSTEM_PROCESSOR, and the toolchain
# files' (armv7l: ARMv7-A with VFPv3-D16 and the hard-float calling
# convention, which RPM distributions call armv7hl).
include(${CMAKE_CURRENT_LIST_DIR}/Targets.cmake)
tevu_target_row(uname_m "${CMAKE_SYSTEM_PROCESSOR}" package_target)
if(package_target_FOUND AND NOT package_target_rpm_arch STREQUAL "-")
  set(deb_arch ${package_target_target})
  set(rpm_arch ${package_target_rpm_arch})
else()
  message(STATUS "tevu: no package architecture known for ${CMAKE_SYSTEM_PROCESSOR}; cpack uses the host's")
  set(deb_arch "")
  set(rpm_arch "")
endif()
set(deb_arches_with_library_data amd64 i386 arm64 armhf ppc64el)

# --- Components: which package holds what. ----------------------------------
set(components tevu)
set(bench_programs "")
if(TARGET tevu-bench)
  list(APPEND components bench)
  foreach(program tevu-bench tevu-extended-bench)
    if(TARGET ${program})
      list(APPEND bench_programs "$<TARGET_FILE:${program}>")
    endif()
  endforeach()
endif()
set(CPACK_COMPONENTS_ALL ${components})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_RPM_COMPONENT_INSTALL ON)

# tevu-plot's package: programs of the system's Python and their manual
# pages, the files of packaging/plot-files.tsv, the same bytes on every
# processor. Every Linux build installs them; the package is made once per
# release, with CPACK_COMPONENTS_ALL=plot given to cpack, so a target's own
# packages leave it out.
tevu_install_listed_files(${PROJECT_SOURCE_DIR}/packaging/plot-files.tsv plot)
set(packaged_components ${components} plot)

set(CPACK_COMPONENT_TEVU_DISPLAY_NAME "tevu")
set(CPACK_COMPONENT_BENCH_DISPLAY_NAME "tevu-bench")
set(CPACK_COMPONENT_PLOT_DISPLAY_NAME "tevu-plot")

set(tevu_summary "${PROJECT_DESCRIPTION}")
set(tevu_description "${CPACK_PACKAGE_DESCRIPTION}")
set(bench_summary "Per-kernel benchmarks of tevu's battery, under Google Benchmark")
string(JOIN "\n" bench_description
  "tevu-bench runs each of tevu's 22 kernels as a benchmark of its own, on"
  "the very kernel and heap code tevu runs, and reports it in Google"
  "Benchmark's formats; tevu-extended-bench times the operations of tevu's"
  "software 80-bit extended real, beside the x87's on x86. tevu-plot, in"
  "its own package, draws two or more of its reports as one picture.")
set(plot_summary "Pictures of tevu's reports, and screening of a fleet of machines")
string(JOIN "\n" plot_description
  "tevu-plot draws the JSON reports of tevu-rate as a picture of how a"
  "machine scales, copy by copy and kernel by kernel, and two or more"
  "reports of tevu-bench as one picture of where machines differ."
  "tevu-fleet reads one tevu-rate report a node and names the nodes that"
  "are slower than their siblings, as a whole, in some kernels or on one"
  "CPU; with it comes a Slurm batch script that measures and screens the"
  "nodes of a job. Both run on the system's Python with matplotlib and"
  "numpy; with scipy tevu-plot marks the differences that stand out from"
  "the noise.")

# --- Documents: copyright, changelogs, lintian overrides. -------------------
set(notes "${CMAKE_BINARY_DIR}/packaging")
add_custom_command(
  OUTPUT "${notes}/copyright" "${notes}/changelog.gz" "${notes}/rpm-changelog"
  COMMAND ${CMAKE_COMMAND}
    -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md
    -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
    -DSOURCE_NAME=${PROJECT_NAME}
    "-DMAINTAINER=${CPACK_PACKAGE_CONTACT}"
    -DRELEASE=1
    -DGZIP=${TEVU_GZIP}
    -DOUTPUT=${notes}
    -P ${PROJECT_SOURCE_DIR}/packaging/cpack/release_notes.cmake
  DEPENDS CHANGELOG.md LICENSE packaging/cpack/release_notes.cmake
  COMMENT "Writing the packages' copyright and changelogs"
  VERBATIM)
add_custom_target(tevu_release_notes ALL
  DEPENDS "${notes}/copyright" "${notes}/changelog.gz" "${notes}/rpm-changelog")

# Each package has its own documentation folder, as Debian wants.
set(tevu_package_name tevu)
set(bench_package_name tevu-bench)
set(plot_package_name tevu-plot)
foreach(component IN LISTS packaged_components)
  set(package ${${component}_package_name})
  install(FILES "${notes}/copyright" "${notes}/changelog.gz"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  # A package with a tag to override has packaging/cpack/lintian/PACKAGE, each
  # override under a comment that says why.
  if(EXISTS "${PROJECT_SOURCE_DIR}/packaging/cpack/lintian/${package}")
    install(FILES packaging/cpack/lintian/${package}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT ${component})
    set(${component}_has_overrides ON)
  endif()
endforeach()

# --- Debian. ----------------------------------------------------------------
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${deb_arch}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_TEVU_PACKAGE_NAME tevu)
set(CPACK_DEBIAN_TEVU_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TEVU_DESCRIPTION "${tevu_summary}\n${tevu_description}")
set(CPACK_DEBIAN_TEVU_PACKAGE_SUGGESTS "tevu-plot")
set(CPACK_DEBIAN_BENCH_PACKAGE_NAME tevu-bench)
set(CPACK_DEBIAN_BENCH_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_BENCH_PACKAGE_SOURCE tevu)
set(CPACK_DEBIAN_BENCH_DESCRIPTION "${bench_summary}\n${bench_description}")
# tevu-plot draws tevu-bench's reports.
set(CPACK_DEBIAN_BENCH_PACKAGE_RECOMMENDS "tevu-plot")
set(CPACK_DEBIAN_PLOT_PACKAGE_NAME tevu-plot)
set(CPACK_DEBIAN_PLOT_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PLOT_PACKAGE_SOURCE tevu)
set(CPACK_DEBIAN_PLOT_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PLOT_DESCRIPTION "${plot_summary}\n${plot_description}")
# tevu-plot's interpreter and libraries; scipy adds the significance marks.
set(CPACK_DEBIAN_PLOT_PACKAGE_DEPENDS "python3, python3-matplotlib, python3-numpy")
set(CPACK_DEBIAN_PLOT_PACKAGE_RECOMMENDS "python3-scipy")

# --- RPM. -------------------------------------------------------------------
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE "MIT")
set(CPACK_RPM_PACKAGE_ARCHITECTURE "${rpm_arch}")
set(CPACK_RPM_PACKAGE_GROUP "Applications/System")
set(CPACK_RPM_TEVU_PACKAGE_NAME tevu)
set(CPACK_RPM_TEVU_PACKAGE_SUMMARY "${tevu_summary}")
set(CPACK_RPM_TEVU_PACKAGE_DESCRIPTION "${tevu_description}")
set(CPACK_RPM_TEVU_PACKAGE_SUGGESTS "tevu-plot")
set(CPACK_RPM_PLOT_PACKAGE_NAME tevu-plot)
set(CPACK_RPM_PLOT_PACKAGE_ARCHITECTURE noarch)
set(CPACK_RPM_PLOT_PACKAGE_SUMMARY "${plot_summary}")
set(CPACK_RPM_PLOT_PACKAGE_DESCRIPTION "${plot_description}")
# The Python modules as the RPM distributions' packages provide them,
# python3dist(MODULE), whatever each distribution names its packages.
# CPack 3.25 writes no Recommends tag into an .rpm, so scipy is suggested.
set(CPACK_RPM_PLOT_PACKAGE_REQUIRES "python3, python3dist(matplotlib), python3dist(numpy)")
set(CPACK_RPM_PLOT_PACKAGE_SUGGESTS "python3dist(scipy)")
set(CPACK_RPM_CHANGELOG_FILE "${notes}/rpm-changelog")
# The packager, who is also the maintainer, in the Packager tag.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${CPACK_PACKAGE_CONTACT}")
# The files are stripped and compressed at install; rpmbuild's own pass would
# run the host's strip over another processor's binaries.
set(CPACK_RPM_SPEC_INSTALL_POST "/bin/true")
# The directories of the file system belong to the distribution's own
# packages; each package owns only its files and its documentation folder.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
  /usr/share/man /usr/share/man/man1 /usr/share/lintian /usr/share/lintian/overrides)
# Debian's files stay out of the .rpm: the changelog goes into %changelog and
# the lintian overrides mean nothing there; the copyright is its license file.
foreach(component IN LISTS packaged_components)
  string(TOUPPER "${component}" upper)
  set(package ${${component}_package_name})
  set(CPACK_RPM_${upper}_USER_FILELIST
    "%license /usr/share/doc/${package}/copyright"
    "%exclude /usr/share/doc/${package}/changelog.gz")
  if(${component}_has_overrides)
    list(APPEND CPACK_RPM_${upper}_USER_FILELIST "%exclude /usr/share/lintian/overrides/${package}")
  endif()
endforeach()

# --- Per generator, read by cpack once per generator. -----------------------
# Dependencies come from the binaries themselves. dpkg-shlibdeps reads
# Debian's own data on each library the binaries need; for another processor
# it reads the target's multiarch packages (libc6:ARCH, libstdc++6:ARCH),
# found through DEB_HOST_ARCH. Where Debian 12 has no such architecture,
# packaging/cpack/elf_depends.cmake maps the symbol versions the binaries need to
# package versions.
if(deb_arch IN_LIST deb_arches_with_library_data)
  set(deb_depends_source shlibdeps)
else()
  set(deb_depends_source symbol-versions)
endif()
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake")
file(GENERATE OUTPUT "${CPACK_PROJECT_CONFIG_FILE}" CONTENT "
set(tevu_deb_arch \"${deb_arch}\")
set(tevu_deb_depends_source \"${deb_depends_source}\")
set(tevu_readelf \"${CMAKE_READELF}\")
set(tevu_programs \"$<TARGET_FILE:tevu>;$<TARGET_FILE:tevu-rate>\")
set(bench_programs \"${bench_programs}\")
set(tevu_components \"${components}\")
include(\"${PROJECT_SOURCE_DIR}/packaging/cpack/cpack_generator.cmake\")
")

# --- Reproducible packages. -------------------------------------------------
# cmake/Reproducible.cmake dates every staged file SOURCE_DATE_EPOCH.
# rpmbuild takes its build time and the host's name from the machine: here
# the build time is SOURCE_DATE_EPOCH, no file is dated later than it, and
# the host has one name. The changelog does not set the time:
# SOURCE_DATE_EPOCH comes from the commit, to the second.
string(APPEND CPACK_RPM_SPEC_MORE_DEFINE "
%define _buildhost reproducible
%define source_date_epoch_from_changelog 0
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1")

include(CPack)

# The packages' test: this build's .deb and .rpm made and checked as each
# distribution and a user would (packaging/checks/check-package.sh). It takes tevu's
# whole run per package, so the presets switch it on for one native and one
# emulated target. The tests are tests/packaging/CMakeLists.txt.
option(TEVU_TEST_PACKAGES "Test the .deb and .rpm packages of this build" OFF)
if(TEVU_TEST_PACKAGES AND TEVU_BUILD_TESTS AND tevu_have_gtest)
  add_subdirectory(tests/packaging)
endif()
