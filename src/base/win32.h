// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the Windows platform parts: UTF-8 and UTF-16, and Win32 errors
// as the errno values the rest of the program reports.
#pragma once

#include <string>
#include <string_view>

#include "base/layer.h"

namespace zeva::base::win32 {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// The errno value that stands for a Win32 error code (GetLastError).
int ErrnoOf(unsigned long winError);
// The errno value of the last Win32 error.
int LastErrno();

}  // namespace zeva::base::win32

#include <filesystem>

namespace zeva::base::win32 {

// Makes the temporary file that will become path, as OpenTempFile does: the
// same hidden name, opened for writing and for its rename, shared with no
// other handle (nobody can delete it while it is open). The handle, or
// INVALID_HANDLE_VALUE with the errno in err; tmp receives the name.
void* CreateTempFile(const std::filesystem::path& path, std::filesystem::path& tmp, int& err);

// Gives the open temporary file the name target, through its handle, so
// that it stays held until it has the name: replacing what is there, or
// (replace false) EEXIST where something is. 0 or the errno.
int RenameOpenFile(void* handle, const std::filesystem::path& target, bool replace);

}  // namespace zeva::base::win32
