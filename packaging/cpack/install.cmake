# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# Install rules for the Linux packages, one install component per package:
# `tevu` (the program) and `bench` (tevu-bench and its tools).
#
#   tevu_install_program(TARGET COMPONENT)    the executable, in bin/
#   tevu_install_script(FILE COMPONENT)       a script, in bin/, executable
#   tevu_install_manual_page(PAGE COMPONENT)  PAGE (a man(7) source) as PAGE.gz
#   tevu_install_listed_files(TABLE COMPONENT) each row of TABLE (source,
#                                             installed), as its path says
#
# A stripped install (cpack, `cmake --install --strip`) strips as Debian's
# dh_strip does: besides the symbols, the .comment section (the compilers'
# names and versions) and the .note section go, which nothing at run time
# reads. The build ID note stays.

find_program(TEVU_GZIP gzip)
if(NOT TEVU_GZIP)
  message(FATAL_ERROR "tevu: gzip not found; the manual pages are installed gzipped (Debian package gzip)")
endif()

# The options of that strip, for every stripped copy of a program.
set(tevu_strip_options --remove-section=.comment --remove-section=.note --strip-unneeded)

function(tevu_install_program target component)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      set(file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\")
      execute_process(COMMAND \"${CMAKE_STRIP}\" ${tevu_strip_options} \"\${file}\"
                      RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR \"tevu: ${CMAKE_STRIP} failed on \${file}\")
      endif()
    endif()" COMPONENT ${component})
endfunction()

function(tevu_install_script file component)
  install(PROGRAMS ${file} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
endfunction()

# gzip -9n: the best compression, and no name or time stamp in the header,
# so that the same page always gives the same bytes.
function(tevu_install_manual_page page component)
  get_filename_component(source "${page}" ABSOLUTE)
  get_filename_component(name "${page}" NAME)
  if(NOT name MATCHES "\\.([1-9])$")
    message(FATAL_ERROR "tevu: ${page} is not named for a manual section (NAME.1 ... NAME.9)")
  endif()
  set(section ${CMAKE_MATCH_1})
  set(folder "${CMAKE_BINARY_DIR}/man")
  add_custom_command(OUTPUT "${folder}/${name}.gz"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
    COMMAND ${CMAKE_COMMAND} -E copy "${source}" "${folder}/${name}"
    COMMAND "${TEVU_GZIP}" -9nf "${folder}/${name}"
    DEPENDS "${source}"
    COMMENT "Compressing the manual page ${name}"
    VERBATIM)
  string(MAKE_C_IDENTIFIER "${name}" target_name)
  add_custom_target(tevu_manual_${target_name} ALL DEPENDS "${folder}/${name}.gz")
  install(FILES "${folder}/${name}.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
          COMPONENT ${component})
endfunction()

# TABLE (packaging/plot-files.tsv) lists a package's files under a header
# line "source<TAB>installed", # lines being comments: a source in the tree
# and its installed path. /usr/bin/NAME is a script; /usr/share/man/manN/
# PAGE.N.gz is a manual page, its @PROJECT_VERSION@ filled in; any other
# path under /usr takes the file as it is, executable when it is a script
# (it starts with "#!": a batch script that sbatch and a user may both run).
function(tevu_install_listed_files table component)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${table}")
  file(STRINGS "${table}" rows REGEX "^[^#]")
  list(POP_FRONT rows header)
  if(NOT header STREQUAL "source\tinstalled")
    message(FATAL_ERROR "tevu: ${table} does not start with the header source<TAB>installed")
  endif()
  foreach(row IN LISTS rows)
    if(NOT row MATCHES "^([^\t]+)\t/usr/([^\t]+)$")
      message(FATAL_ERROR "tevu: ${table}: \"${row}\" is not a source and a path under /usr/")
    endif()
    set(source "${PROJECT_SOURCE_DIR}/${CMAKE_MATCH_1}")
    set(installed "${CMAKE_MATCH_2}")
    get_filename_component(name "${installed}" NAME)
    get_filename_component(folder "${installed}" DIRECTORY)
    get_filename_component(source_name "${source}" NAME)
    if(NOT name STREQUAL source_name AND NOT name STREQUAL "${source_name}.gz")
      message(FATAL_ERROR "tevu: ${table}: ${CMAKE_MATCH_1} cannot be installed as /usr/${installed}: "
                          "a file keeps its name")
    endif()
    if(folder STREQUAL "bin")
      tevu_install_script("${source}" ${component})
    elseif(folder MATCHES "^share/man/man[1-9]$" AND name MATCHES "^(.*)\\.gz$")
      set(page "${CMAKE_BINARY_DIR}/listed/${CMAKE_MATCH_1}")
      configure_file("${source}" "${page}" @ONLY)
      tevu_install_manual_page("${page}" ${component})
    else()
      file(READ "${source}" opening LIMIT 2)
      if(opening MATCHES "^#!")
        install(PROGRAMS "${source}" DESTINATION "${folder}" COMPONENT ${component})
      else()
        install(FILES "${source}" DESTINATION "${folder}" COMPONENT ${component})
      endif()
    endif()
  endforeach()
endfunction()
