# SPDX-License-Identifier: GPL-3.0-or-later
# The version in the zip's name.
if(DEFINED PROJECT_VERSION AND NOT PROJECT_VERSION STREQUAL "")
  set(ZEVA_WINDOWS_VERSION ${PROJECT_VERSION})
else()
  set(ZEVA_WINDOWS_VERSION 0.0.0)
endif()

# The tests that need no POSIX system: built for Windows into one program
# (zeva_win_tests.exe) and run under Wine, one ctest test per test suite.
include(${CMAKE_CURRENT_LIST_DIR}/self-contained-tests.cmake)
set(ZEVA_WINDOWS_TEST_FILES ${ZEVA_SELF_CONTAINED_TEST_FILES})
# And the tests of the Windows parts themselves.
file(GLOB ZEVA_WINDOWS_OWN_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/windows/*_test.cpp)
list(APPEND ZEVA_WINDOWS_TEST_FILES ${ZEVA_WINDOWS_OWN_TESTS})

# The suites of those files: TEST(Suite, ...), TEST_F, TEST_P.
function(zeva_windows_test_suites out)
  set(suites)
  foreach(file ${ZEVA_WINDOWS_TEST_FILES})
    file(STRINGS ${file} lines REGEX "^(TEST|TEST_F|TEST_P)\\(")
    foreach(line ${lines})
      string(REGEX REPLACE "^TEST(_F|_P)?\\(([A-Za-z0-9_]+).*" "\\2" suite "${line}")
      list(APPEND suites ${suite})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  set(${out} ${suites} PARENT_SCOPE)
endfunction()

# On Linux, make test also cross-builds the Windows programs and tests (in
# the build's folder windows/) and runs them under Wine: the unit tests one
# ctest test per suite, the window by tests/windows_window_test.cpp.
function(zeva_windows_tests_from_linux)
  find_program(ZEVA_MINGW_CXX x86_64-w64-mingw32-g++-posix)
  find_program(ZEVA_WINE_PROGRAM wine)
  if(NOT ZEVA_MINGW_CXX OR NOT ZEVA_WINE_PROGRAM)
    if(ZEVA_REQUIRE_WINDOW)
      message(FATAL_ERROR "The Windows tests need MinGW-w64 and Wine: tools/install-packages test")
    endif()
    message(STATUS "ZEVA: MinGW-w64 or Wine missing, no Windows tests")
    return()
  endif()
  include(ExternalProject)
  set(bin ${CMAKE_BINARY_DIR}/windows)
  set(prefix ${CMAKE_BINARY_DIR}/wine-prefix)
  set(run ${CMAKE_SOURCE_DIR}/cmake/wine-run.sh)
  # The cross-build runs in parallel: under make it joins the build's own
  # jobs ($(MAKE) shares make's job slots, so -j N stays N in all); other
  # generators give it the machine's cores.
  set(targets zeva_win_tests zeva zeva-install windows-zip)
  list(APPEND targets windows-installer)  # the installer, which the setup tests run
  if(CMAKE_GENERATOR MATCHES "Makefiles")
    # The build folder's Makefiles are brought up to date first: a target
    # that came with a pull is unknown to the ones made before it.
    set(build_command $(MAKE) -C ${bin} cmake_check_build_system COMMAND $(MAKE) -C ${bin} ${targets})
  else()
    set(build_command ${CMAKE_COMMAND} --build ${bin} --parallel --target ${targets})
  endif()
  ExternalProject_Add(zeva_windows
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${bin}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
               -DCMAKE_BUILD_TYPE=Release -DZEVA_TESTS=ON
    BUILD_COMMAND ${build_command}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD OFF)
  # The Wine prefix is made at build time, not by the first test. Every
  # test copies this prefix, which nothing runs in.
  ExternalProject_Add_Step(zeva_windows wine-prefix
    COMMAND ${run} ${prefix}-template cmd /c exit
    DEPENDEES build
    ALWAYS ON)
  zeva_windows_test_suites(suites)
  # Without the caller's locale, as on a minimal machine or a CI runner:
  # wine-run.sh sets what Wine needs. wine-test.sh runs each in a prefix of
  # its own and ends a process that Wine leaves hanging after its results.
  set(no_locale env -u LANG -u LC_ALL -u LC_CTYPE -u LANGUAGE)
  foreach(suite ${suites})
    add_test(NAME windows.${suite}
      COMMAND ${ZEVA_TEST_RUN} ${no_locale} sh ${CMAKE_SOURCE_DIR}/cmake/wine-test.sh ${prefix}-template
              ${bin}/zeva_win_tests.exe --gtest_brief=1
              "--gtest_filter=${suite}.*:*/${suite}.*:${suite}/*")
    # A filter that finds no test fails too.
    set_tests_properties(windows.${suite} PROPERTIES LABELS windows
      FAIL_REGULAR_EXPRESSION "PASSED  \\] 0 tests" TIMEOUT 700)
  endforeach()
  # The zip make windows packs.
  set(texts zeva.exe zeva-install.exe NUTZER40.DAT LIESMICH.txt FONT-LICENSE.txt zeva.com ANLEITUNG.txt ANLEITUNG.html)
  foreach(name LICENSE LICENSE.txt COPYING)
    if(EXISTS ${CMAKE_SOURCE_DIR}/${name})
      list(APPEND texts ${name})
    endif()
  endforeach()
  string(REPLACE ";" "\\;" texts "${texts}")
  add_test(NAME windows.ZipHoldsTheProgramsAndTexts
    COMMAND ${CMAKE_COMMAND} -DZIP=${bin}/zeva-windows-${ZEVA_WINDOWS_VERSION}.zip "-DEXPECTED=${texts}"
            -P ${CMAKE_SOURCE_DIR}/cmake/check-windows-zip.cmake)
  set_tests_properties(windows.ZipHoldsTheProgramsAndTexts PROPERTIES LABELS windows)
  # The guide's HTML page of the zip and the installer, read back.
  find_program(ZEVA_TEST_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
  find_program(ZEVA_TEST_PYTHON3 python3)
  add_test(NAME windows.GuideIsOnePageWithItsPictures
    COMMAND ${ZEVA_TEST_RUN} ${ZEVA_TEST_PYTHON3} ${CMAKE_SOURCE_DIR}/tests/guide_html_check.py ${bin}/guide/ANLEITUNG.html
            ${CMAKE_SOURCE_DIR}/docs/ANLEITUNG.md ${CMAKE_SOURCE_DIR}/tools/guide_html.py)
  set_tests_properties(windows.GuideIsOnePageWithItsPictures PROPERTIES LABELS windows)
  set(ZEVA_WINDOWS_BIN ${bin} PARENT_SCOPE)
  set(ZEVA_WINE_PREFIX ${prefix} PARENT_SCOPE)
  set(ZEVA_WINE_TEMPLATE ${prefix}-template PARENT_SCOPE)
endfunction()
