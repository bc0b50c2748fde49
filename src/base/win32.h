// Helpers of the Windows platform parts: UTF-8 and UTF-16, and Win32 errors
// as the errno values the rest of the program reports.
#pragma once

#include <string>
#include <string_view>

namespace zeva::win32 {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// The errno value that stands for a Win32 error code (GetLastError).
int ErrnoOf(unsigned long winError);
// The errno value of the last Win32 error.
int LastErrno();

}  // namespace zeva::win32
