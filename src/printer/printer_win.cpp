// SPDX-License-Identifier: GPL-3.0-or-later
// ZEVA.PRN on Windows: each job appended in one write and flushed.
#include <windows.h>

#include "base/error.h"
#include "printer/printer.h"

namespace zeva::printer {

void FilePrinter::Print(std::string_view job, SourceLocation where) {
  // Every failure of the printer, whatever its cause, is a device fault.
  const bool existed = GetFileAttributesW(path_.c_str()) != INVALID_FILE_ATTRIBUTES;
  HANDLE h = CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) Fail(kErrDeviceFault, where);
  // Only a file on a disk or a device (a printer port) is printed to.
  const DWORD type = GetFileType(h);
  const bool regular = type == FILE_TYPE_DISK;
  if (!regular && type != FILE_TYPE_CHAR) {
    CloseHandle(h);
    Fail(kErrDeviceFault, where);
  }
  LARGE_INTEGER before{};
  bool ok = !regular || (GetFileSizeEx(h, &before) && SetFilePointerEx(h, LARGE_INTEGER{}, nullptr, FILE_END));
  size_t done = 0;
  while (ok && done < job.size()) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(job.size() - done, 1u << 20));
    if (!WriteFile(h, job.data() + done, chunk, &n, nullptr) || n == 0) ok = false;
    else done += n;
  }
  if (ok && regular && !FlushFileBuffers(h)) ok = false;
  // A job that did not get out whole is taken back, so the file never ends
  // in half a printout.
  if (!ok && done > 0 && regular) {
    SetFilePointerEx(h, before, nullptr, FILE_BEGIN);
    SetEndOfFile(h);
  }
  if (!CloseHandle(h)) ok = false;
  // A printer file this job made is not left behind empty.
  if (!ok && regular && !existed) DeleteFileW(path_.c_str());
  if (!ok) Fail(kErrDeviceFault, where);
}

}  // namespace zeva::printer
