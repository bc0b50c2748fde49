# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build (cross-built with MinGW-w64, cmake/mingw-w64-x86_64.cmake).
# The core, the store and the screens are the same; the platform parts are
# the *_win.cpp files beside the POSIX files they replace.

# The POSIX files the Windows build leaves out: files through POSIX calls,
# signals, the terminal through termios, the SDL window, the printers through
# cairo and CUPS, PNG through libpng, the launch.
set(ZEVA_PLATFORM_EXCLUDE
  "/(base/fileio|base/signals|printer/printer|printer/cups_printer|printer/new_file|printer/pdf_page|printer/print_libraries|printer/system_printer|ui/png|term/terminal|window/sdl_device|launch/device_choice|installer/installer_paths|shell/password_prompt)\\.cpp$")

# Unicode Win32 calls, Windows 10 and later, no min/max macros; the POSIX
# time functions (localtime_r) of the C library.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00
                        _POSIX_THREAD_SAFE_FUNCTIONS
                        # no disk quotas in errno.h: the value of its Winsock error
                        EDQUOT=10069)
# One program file each: the C and C++ run-time and the thread library linked
# in, so the zip needs no DLL.
add_link_options(-static -static-libgcc -static-libstdc++)
# The screens keep large values on the stack: 8 MiB as on Linux, not the
# 1 MiB Windows gives by default.
add_link_options(-Wl,--stack,8388608)

function(zeva_windows_printer)
  zeva_layer(printer BELOW zeva_base)
  target_link_libraries(zeva_printer PUBLIC winspool gdi32)
endfunction()

# The window device on the Win32 API itself (GDI).
function(zeva_windows_window)
  zeva_layer(window BELOW zeva_ui)
  target_link_libraries(zeva_window PUBLIC gdi32 user32 winmm)
  target_compile_definitions(zeva_window PUBLIC ZEVA_HAVE_WIN32_WINDOW=1)
  set(ZEVA_WINDOW_LIB zeva_window PARENT_SCOPE)
endfunction()

# The launch reads the command line in UTF-16 (CommandLineToArgvW) and finds
# the user's documents folder (SHGetKnownFolderPath).
function(zeva_windows_launch)
  target_link_libraries(zeva_launch PUBLIC shell32 ole32 uuid)
endfunction()

# The tests that need no POSIX system, built for Windows and run under Wine.
# GoogleTest is built from the sources Debian's libgtest-dev ships.
include(${CMAKE_CURRENT_LIST_DIR}/windows-tests.cmake)
function(zeva_windows_tests)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_executable(zeva_win_tests ${ZEVA_WINDOWS_TEST_FILES})
  target_link_libraries(zeva_win_tests PRIVATE zeva_shell zeva_launch zeva_installer gtest gtest_main)
  # The resource tests read the programs' version resources.
  target_link_libraries(zeva_win_tests PRIVATE version)
  zeva_sees_all(zeva_win_tests)
  target_include_directories(zeva_win_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(zeva_win_tests PRIVATE
    ZEVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ZEVA_BUILD_DIR="${CMAKE_BINARY_DIR}")
  # The window tests end the session for zeva.exe with the one and resize
  # its window with the other.
  add_executable(zeva_end_session ${CMAKE_SOURCE_DIR}/tests/windows/end_session.cpp)
  target_link_libraries(zeva_end_session PRIVATE user32)
  add_executable(zeva_resize_window ${CMAKE_SOURCE_DIR}/tests/windows/resize_window.cpp)
  target_link_libraries(zeva_resize_window PRIVATE user32)
  add_dependencies(zeva_win_tests zeva_end_session zeva_resize_window)
  # The file tests hold a file open in another process with it.
  add_executable(zeva_hold_file ${CMAKE_SOURCE_DIR}/tests/windows/hold_file.cpp)
  add_dependencies(zeva_win_tests zeva_hold_file)
endfunction()

# The guide as one HTML page with its pictures inside (tools/guide_html.py,
# python3-markdown), for the zip and the installer; ANLEITUNG.txt stays
# beside it for those who want the text. Debian's python3 first: a python3
# of its own earlier in PATH does not see python3-markdown.
find_program(ZEVA_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(ZEVA_PYTHON3 python3)
if(ZEVA_PYTHON3)
  execute_process(COMMAND ${ZEVA_PYTHON3} -c "import markdown" RESULT_VARIABLE ZEVA_MARKDOWN_MISSING
                  OUTPUT_QUIET ERROR_QUIET)
endif()
if(NOT ZEVA_PYTHON3 OR ZEVA_MARKDOWN_MISSING)
  message(FATAL_ERROR "The guide's HTML page needs python3 with python3-markdown: tools/install-packages windows")
endif()
set(ZEVA_GUIDE_HTML ${CMAKE_BINARY_DIR}/guide/ANLEITUNG.html)
file(GLOB ZEVA_GUIDE_PICTURES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.png)
add_custom_command(OUTPUT ${ZEVA_GUIDE_HTML}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/guide
  COMMAND ${ZEVA_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/guide_html.py ${CMAKE_SOURCE_DIR}/docs/ANLEITUNG.md ${ZEVA_GUIDE_HTML}
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/ANLEITUNG.md ${ZEVA_GUIDE_PICTURES} ${CMAKE_SOURCE_DIR}/tools/guide_html.py
  COMMENT "The guide as an HTML page with its pictures"
  VERBATIM)
add_custom_target(windows-guide DEPENDS ${ZEVA_GUIDE_HTML})

# The zip of the Windows programs: make windows, or the target windows-zip.
function(zeva_windows_zip)
  set(stage ${CMAKE_BINARY_DIR}/zeva-windows)
  set(zip ${CMAKE_BINARY_DIR}/zeva-windows-${ZEVA_WINDOWS_VERSION}.zip)
  set(licences ${CMAKE_SOURCE_DIR}/tools/FONT-LICENSE.txt)
  foreach(name LICENSE LICENSE.txt COPYING)
    if(EXISTS ${CMAKE_SOURCE_DIR}/${name})
      list(APPEND licences ${CMAKE_SOURCE_DIR}/${name})
    endif()
  endforeach()
  add_custom_target(windows-zip
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage} ${zip}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:zeva> $<TARGET_FILE:zeva-install> $<TARGET_FILE:zeva-console>
      ${CMAKE_SOURCE_DIR}/dist/NUTZER40.DAT ${CMAKE_SOURCE_DIR}/dist/windows/LIESMICH.txt ${licences} ${stage}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/docs/ANLEITUNG.md ${stage}/ANLEITUNG.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${ZEVA_GUIDE_HTML} ${stage}
    COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip .
    COMMAND ${CMAKE_COMMAND} -E echo "ZEVA for Windows: ${zip}"
    DEPENDS zeva zeva-install zeva-console ${ZEVA_GUIDE_HTML}
    VERBATIM)
  # The page is made once, by its own target, before the zip and the
  # installer take it.
  add_dependencies(windows-zip windows-guide)
endfunction()

# The installer zeva-setup-VERSION.exe (NSIS, dist/windows/zeva.nsi): make
# windows, or the target windows-installer.
function(zeva_windows_installer)
  find_program(ZEVA_MAKENSIS makensis)
  if(NOT ZEVA_MAKENSIS)
    message(FATAL_ERROR "The Windows installer needs makensis: tools/install-packages windows")
  endif()
  set(stage ${CMAKE_BINARY_DIR}/setup-stage)
  set(ZEVA_NSIS_SIGN)
  if(ZEVA_SIGN)
    set(ZEVA_NSIS_SIGN -DSIGN=${CMAKE_SOURCE_DIR}/tools/sign-windows)
  endif()
  set(setup ${CMAKE_BINARY_DIR}/zeva-setup-${ZEVA_WINDOWS_VERSION}.exe)
  add_custom_command(OUTPUT ${setup}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:zeva> $<TARGET_FILE:zeva-console>
      ${CMAKE_SOURCE_DIR}/dist/NUTZER40.DAT ${CMAKE_SOURCE_DIR}/tools/FONT-LICENSE.txt ${ZEVA_RC_ICON} ${stage}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/LICENSE ${stage}/LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/docs/ANLEITUNG.md ${stage}/ANLEITUNG.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${ZEVA_GUIDE_HTML} ${stage}
    COMMAND ${ZEVA_MAKENSIS} -V2 -INPUTCHARSET UTF8 -DVERSION=${ZEVA_WINDOWS_VERSION} -DSTAGE=${stage}
      -DOUTFILE=${setup} ${ZEVA_NSIS_SIGN} ${CMAKE_SOURCE_DIR}/dist/windows/zeva.nsi
    DEPENDS zeva zeva-console ${ZEVA_RC_ICON} ${ZEVA_GUIDE_HTML} ${CMAKE_SOURCE_DIR}/dist/windows/zeva.nsi
      ${CMAKE_SOURCE_DIR}/docs/ANLEITUNG.md ${CMAKE_SOURCE_DIR}/dist/NUTZER40.DAT ${CMAKE_SOURCE_DIR}/LICENSE
    COMMENT "The Windows installer ${setup}"
    VERBATIM)
  add_custom_target(windows-installer DEPENDS ${setup})
  add_dependencies(windows-installer windows-guide)
endfunction()

# The programs as Windows shows them: stripped, with an icon, a manifest and
# a version resource (dist/windows/zeva.rc.in, zeva.manifest).
enable_language(RC)
add_link_options($<$<NOT:$<CONFIG:Debug>>:-s>)
set(ZEVA_RC_PUBLISHER "ZEVA-Projekt")
set(ZEVA_RC_LICENCE "GNU GPL Version 3 oder neuer")
set(ZEVA_RC_ICON ${CMAKE_BINARY_DIR}/icon/zeva.ico)
find_program(ZEVA_RSVG_CONVERT rsvg-convert)
find_program(ZEVA_ICOTOOL icotool)
if(NOT ZEVA_RSVG_CONVERT OR NOT ZEVA_ICOTOOL)
  message(FATAL_ERROR "The Windows icon needs rsvg-convert and icotool: tools/install-packages windows")
endif()
set(ZEVA_ICON_PNGS)
foreach(size 16 24 32 48 64 256)
  list(APPEND ZEVA_ICON_PNGS ${CMAKE_BINARY_DIR}/icon/zeva-${size}.png)
endforeach()
add_custom_command(OUTPUT ${ZEVA_RC_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icon
  COMMAND ${ZEVA_RSVG_CONVERT} -w 16 -h 16 -o ${CMAKE_BINARY_DIR}/icon/zeva-16.png ${CMAKE_SOURCE_DIR}/dist/zeva.svg
  COMMAND ${ZEVA_RSVG_CONVERT} -w 24 -h 24 -o ${CMAKE_BINARY_DIR}/icon/zeva-24.png ${CMAKE_SOURCE_DIR}/dist/zeva.svg
  COMMAND ${ZEVA_RSVG_CONVERT} -w 32 -h 32 -o ${CMAKE_BINARY_DIR}/icon/zeva-32.png ${CMAKE_SOURCE_DIR}/dist/zeva.svg
  COMMAND ${ZEVA_RSVG_CONVERT} -w 48 -h 48 -o ${CMAKE_BINARY_DIR}/icon/zeva-48.png ${CMAKE_SOURCE_DIR}/dist/zeva.svg
  COMMAND ${ZEVA_RSVG_CONVERT} -w 64 -h 64 -o ${CMAKE_BINARY_DIR}/icon/zeva-64.png ${CMAKE_SOURCE_DIR}/dist/zeva.svg
  COMMAND ${ZEVA_RSVG_CONVERT} -w 256 -h 256 -o ${CMAKE_BINARY_DIR}/icon/zeva-256.png ${CMAKE_SOURCE_DIR}/dist/zeva.svg
  COMMAND ${ZEVA_ICOTOOL} -c -o ${ZEVA_RC_ICON} ${ZEVA_ICON_PNGS}
  DEPENDS ${CMAKE_SOURCE_DIR}/dist/zeva.svg
  COMMENT "The Windows icon from dist/zeva.svg"
  VERBATIM)
add_custom_target(windows-icon DEPENDS ${ZEVA_RC_ICON})

# ZEVA_SIGN (make windows-signed): every program, the uninstaller and the
# installer are signed as they are made, with tools/sign-windows and the
# certificate its variables name.
option(ZEVA_SIGN "Sign the Windows programs and the installer (tools/sign-windows)" OFF)
if(ZEVA_SIGN)
  find_program(ZEVA_OSSLSIGNCODE osslsigncode)
  if(NOT ZEVA_OSSLSIGNCODE)
    message(FATAL_ERROR "Signing needs osslsigncode: tools/install-packages windows")
  endif()
  if("$ENV{ZEVA_SIGN_CERT}" STREQUAL "")
    message(FATAL_ERROR "ZEVA_SIGN_CERT names no certificate (see tools/sign-windows)")
  endif()
endif()

# zeva_windows_resources(TARGET FILE DESCRIPTION): the icon, the manifest and
# the version resource of the program FILE (zeva.exe).
function(zeva_windows_resources target file description)
  set(ZEVA_RC_FILE ${file})
  get_filename_component(ZEVA_RC_NAME ${file} NAME_WE)
  set(ZEVA_RC_DESCRIPTION "${description}")
  set(ZEVA_RC_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
  set(ZEVA_RC_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
  set(dir ${CMAKE_BINARY_DIR}/resources/${file})
  set(ZEVA_RC_MANIFEST ${dir}/zeva.manifest)
  configure_file(${CMAKE_SOURCE_DIR}/dist/windows/zeva.manifest ${ZEVA_RC_MANIFEST} @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/dist/windows/zeva.rc.in ${dir}/zeva.rc @ONLY)
  target_sources(${target} PRIVATE ${dir}/zeva.rc)
  set_source_files_properties(${dir}/zeva.rc PROPERTIES OBJECT_DEPENDS "${ZEVA_RC_ICON};${ZEVA_RC_MANIFEST}")
  add_dependencies(${target} windows-icon)
  if(ZEVA_SIGN)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_SOURCE_DIR}/tools/sign-windows $<TARGET_FILE:${target}>
      VERBATIM)
  endif()
endfunction()
