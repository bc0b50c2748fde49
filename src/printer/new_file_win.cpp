// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <cerrno>

#include "base/path_text.h"
#include "base/win32.h"
#include "printer/new_file.h"

namespace zeva::printer {

int WriteNewFile(const std::filesystem::path& folder, const std::string& name, std::string_view bytes,
                 std::filesystem::path& written) {
  // Held open while it is written, so that a program starting in the folder
  // cannot take it for one a killed run left.
  std::filesystem::path tmp;
  int err = 0;
  HANDLE h = win32::CreateTempFile(folder / PathOfUtf8(name), tmp, err);
  if (h == INVALID_HANDLE_VALUE) return err;
  size_t done = 0;
  while (err == 0 && done < bytes.size()) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    if (!WriteFile(h, bytes.data() + done, chunk, &n, nullptr) || n == 0) err = win32::LastErrno();
    else done += n;
  }
  if (err == 0 && !FlushFileBuffers(h)) err = win32::LastErrno();
  if (err == 0) {
    // A rename that does not replace takes only a free name.
    // The number goes before ".pdf" (and the ".age" of an encrypted one).
    const size_t dot = name.rfind(".pdf");
    const std::string stem = name.substr(0, dot), ext = name.substr(dot);
    for (int n = 1;; ++n) {
      std::string file = name;
      if (n > 1) file = std::string(stem).append("-").append(std::to_string(n)).append(ext);
      const std::filesystem::path target = folder / PathOfUtf8(file);
      err = win32::RenameOpenFile(h, target, false);
      if (err == 0) {
        written = target;
        CloseHandle(h);
        return 0;
      }
      if (err != EEXIST || n >= 1000) break;
    }
  }
  // Deleted on close: the handle is the only one that may delete it.
  FILE_DISPOSITION_INFO gone{TRUE};
  const bool marked = SetFileInformationByHandle(h, FileDispositionInfo, &gone, sizeof gone) != 0;
  CloseHandle(h);
  if (!marked) DeleteFileW(tmp.c_str());
  return err;
}

}  // namespace zeva::printer
