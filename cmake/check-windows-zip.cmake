# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the Windows zip (cmake -DZIP=... -P check-windows-zip.cmake): the two
# programs, the settings file, LIESMICH.txt and the licence texts, no more.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${ZIP} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot read ${ZIP}")
endif()
string(REPLACE "\n" ";" entries "${listing}")
list(TRANSFORM entries REPLACE "^\\./" "")
list(FILTER entries EXCLUDE REGEX "^$|/$")
list(SORT entries)
set(expected ${EXPECTED})
list(SORT expected)
if(NOT entries STREQUAL expected)
  message(FATAL_ERROR "the zip holds [${entries}], expected [${expected}]")
endif()
message(STATUS "zip holds ${entries}")
