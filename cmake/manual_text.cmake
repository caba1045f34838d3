# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# Renders the manual page as plain text for readers without man(1), such as
# the Windows package's, with groff's own man macros:
#   cmake -DGROFF=/usr/bin/groff -DMAN=tevu.1 -DTEXT=tevu.txt -P manual_text.cmake
# The text is ASCII without overstrikes or escape sequences (-P-cbou), with
# CRLF line ends, as Windows' own editors expect. Any groff warning (an
# unknown request or escape, say) fails the rendering, so the page cannot take
# up something that the text would lose quietly.
execute_process(
  COMMAND "${GROFF}" -man -Tascii -P-cbou -ww -rHY=0 "${MAN}"
  OUTPUT_VARIABLE text
  ERROR_VARIABLE warnings
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff could not render ${MAN} (status ${status}):\n${warnings}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${TEXT}" "${text}")
