// SPDX-License-Identifier: GPL-3.0-or-later
// ZEVA.PRN on Windows: each job appended in one write and flushed.
#include <windows.h>

#include "base/cp437.h"
#include "base/error.h"
#include "base/fileio.h"
#include "base/win32.h"
#include "printer/printer.h"

namespace zeva::printer {

void FilePrinter::Print(std::string_view job, SourceLocation where) {
  // Every failure of the printer is a device fault, with its cause in words
  // as a save says it ("Datenträger voll").
  const auto fail = [&](int err) {
    Fail(kErrDeviceFault,
         "Nicht angeh\x84ngt an " + Utf8ToCp437(win32::Utf8(path_.filename().wstring())) + ": " + ErrnoWords(err),
         where);
  };
  const bool existed = GetFileAttributesW(path_.c_str()) != INVALID_FILE_ATTRIBUTES;
  HANDLE h = CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) fail(win32::LastErrno());
  // Only a file on a disk or a device (a printer port) is printed to.
  const DWORD type = GetFileType(h);
  const bool regular = type == FILE_TYPE_DISK;
  if (!regular && type != FILE_TYPE_CHAR) {
    CloseHandle(h);
    fail(kNotARegularFile);
  }
  LARGE_INTEGER before{};
  int err = 0;
  if (regular && !(GetFileSizeEx(h, &before) && SetFilePointerEx(h, LARGE_INTEGER{}, nullptr, FILE_END)))
    err = win32::LastErrno();
  size_t done = 0;
  while (err == 0 && done < job.size()) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(job.size() - done, 1u << 20));
    if (!WriteFile(h, job.data() + done, chunk, &n, nullptr)) err = win32::LastErrno();
    else if (n == 0) err = ENOSPC;
    else done += n;
  }
  if (err == 0 && regular && !FlushFileBuffers(h)) err = win32::LastErrno();
  // A job that did not get out whole is taken back, so the file never ends
  // in half a printout.
  if (err != 0 && done > 0 && regular) {
    SetFilePointerEx(h, before, nullptr, FILE_BEGIN);
    SetEndOfFile(h);
  }
  if (!CloseHandle(h) && err == 0) err = win32::LastErrno();
  // A printer file this job made is not left behind empty.
  if (err != 0 && regular && !existed) DeleteFileW(path_.c_str());
  if (err != 0) fail(err);
}

}  // namespace zeva::printer
