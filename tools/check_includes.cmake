# SPDX-License-Identifier: GPL-3.0-or-later
# Refuses includes that climb out of a folder ("../ui/screen.h"): such a path
# is found next to the including file and so passes by the include roots that
# keep each layer to the layers below it.
#   cmake -DROOT=src [-DSTAMP=file] -P tools/check_includes.cmake
# Fails naming every such include; writes STAMP when there is none.
if(NOT ROOT)
  message(FATAL_ERROR "check_includes: ROOT not given")
endif()
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/*.cpp ${ROOT}/*.h ${ROOT}/*.hpp ${ROOT}/*.cc)
list(SORT sources)
set(found "")
foreach(source ${sources})
  file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">]")
      set(path ${CMAKE_MATCH_1})
      if(path MATCHES "(^|/)\\.\\.(/|$)")
        string(APPEND found "\n  ${source}: #include \"${path}\"")
      endif()
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "includes that climb out of their folder (write the path from src/, "
                      "as \"ui/screen.h\"; a layer sees only the layers below it):${found}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
