// SPDX-License-Identifier: GPL-3.0-or-later
// Where the installer finds the user's profile and its own medium (Windows).
#include <windows.h>

#include "base/win32.h"
#include "installer/installer.h"

namespace zeva::installer {

std::string HomeFolder() {
  wchar_t buf[MAX_PATH * 2];
  const DWORD n = GetEnvironmentVariableW(L"USERPROFILE", buf, static_cast<DWORD>(std::size(buf)));
  if (n > 0 && n < std::size(buf)) return win32::Utf8(std::wstring_view(buf, n));
  return "";
}

std::filesystem::path MediumFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  return std::filesystem::path(path).parent_path();
}

bool HeldByAProgram(const std::filesystem::path& file) {
  // A running program's file, or one another program holds open without
  // sharing it, opens for no writing whatever this one shares.
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return false;
  }
  const DWORD why = GetLastError();
  return why == ERROR_SHARING_VIOLATION || why == ERROR_LOCK_VIOLATION;
}

}  // namespace zeva::installer
