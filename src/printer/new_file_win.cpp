#include <windows.h>

#include <cerrno>

#include "base/path_text.h"
#include "base/win32.h"
#include "printer/new_file.h"

namespace zeva::printer {

int WriteNewFile(const std::filesystem::path& folder, const std::string& name, std::string_view bytes,
                 std::filesystem::path& written) {
  std::filesystem::path tmp;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (unsigned n = 0; n < 100 && h == INVALID_HANDLE_VALUE; ++n) {
    tmp = folder / PathOfUtf8("." + name + "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n));
    h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return win32::LastErrno();
  }
  if (h == INVALID_HANDLE_VALUE) return EEXIST;
  int err = 0;
  size_t done = 0;
  while (err == 0 && done < bytes.size()) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    if (!WriteFile(h, bytes.data() + done, chunk, &n, nullptr) || n == 0) err = win32::LastErrno();
    else done += n;
  }
  if (err == 0 && !FlushFileBuffers(h)) err = win32::LastErrno();
  if (!CloseHandle(h) && err == 0) err = win32::LastErrno();
  if (err == 0) {
    // A move without MOVEFILE_REPLACE_EXISTING takes only a free name.
    const std::string stem = name.substr(0, name.size() - 4);  // without ".pdf"
    for (int n = 1;; ++n) {
      std::string file = name;
      if (n > 1) file = std::string(stem).append("-").append(std::to_string(n)).append(".pdf");
      const std::filesystem::path target = folder / PathOfUtf8(file);
      if (MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        written = target;
        return 0;
      }
      const DWORD why = GetLastError();
      if ((why != ERROR_ALREADY_EXISTS && why != ERROR_FILE_EXISTS) || n >= 1000) {
        err = win32::ErrnoOf(why);
        break;
      }
    }
  }
  DeleteFileW(tmp.c_str());
  return err;
}

}  // namespace zeva::printer
