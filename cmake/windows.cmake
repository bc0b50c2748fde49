# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build (cross-built with MinGW-w64, cmake/mingw-w64-x86_64.cmake).
# The core, the store and the screens are the same; the platform parts are
# the *_win.cpp files beside the POSIX files they replace.

# The POSIX files the Windows build leaves out: files through POSIX calls,
# signals, the terminal through termios, the SDL window, the printers through
# cairo and CUPS, PNG through libpng, the launch.
set(ZEVA_PLATFORM_EXCLUDE
  "/(base/fileio|base/signals|printer/printer|printer/cups_printer|printer/new_file|printer/pdf_page|printer/print_libraries|printer/system_printer|ui/png|term/terminal|window/sdl_device|launch/device_choice|installer/installer_paths)\\.cpp$")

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

# The tests that need no POSIX system, built for Windows and run under Wine.
# GoogleTest is built from the sources Debian's libgtest-dev ships.
include(${CMAKE_CURRENT_LIST_DIR}/windows-tests.cmake)
function(zeva_windows_tests)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_executable(zeva_win_tests ${ZEVA_WINDOWS_TEST_FILES})
  target_link_libraries(zeva_win_tests PRIVATE zeva_shell zeva_launch zeva_installer gtest gtest_main)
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
endfunction()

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
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:zeva> $<TARGET_FILE:zeva-install>
      ${CMAKE_SOURCE_DIR}/dist/NUTZER40.DAT ${CMAKE_SOURCE_DIR}/dist/windows/LIESMICH.txt ${licences} ${stage}
    COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip .
    COMMAND ${CMAKE_COMMAND} -E echo "ZEVA for Windows: ${zip}"
    DEPENDS zeva zeva-install
    VERBATIM)
endfunction()
