// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer/printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/error.h"
#include "base/fileio.h"

namespace zeva::printer {

void FilePrinter::Print(std::string_view job, SourceLocation where) {
  IgnoreFileSizeSignal();
  // Every failure of the printer, whatever its cause, is a device fault.
  // Opened without waiting (a FIFO without a reader fails at once); only a
  // regular file or a device (ZEVA.PRN as a link to a printer) is printed to.
  struct stat earlier {};
  const bool existed = ::stat(path_.c_str(), &earlier) == 0;
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, kPrivateMode);
  if (fd < 0) Fail(kErrDeviceFault, where);
  struct stat before {};
  const bool sized = ::fstat(fd, &before) == 0;
  const bool regular = sized && S_ISREG(before.st_mode);
  const int flags = ::fcntl(fd, F_GETFL);
  if (!sized || !(regular || S_ISCHR(before.st_mode) || S_ISBLK(before.st_mode)) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    Fail(kErrDeviceFault, where);
  }
  size_t done = 0;
  bool ok = true;
  while (ok && done < job.size()) {
    const ssize_t n = ::write(fd, job.data() + done, job.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  // A device has nothing to flush to a disk.
  if (ok && regular && ::fsync(fd) != 0) ok = false;
  // A job that did not get out whole is taken back, so the file never ends
  // in half a printout.
  if (!ok && done > 0 && regular) {
    [[maybe_unused]] int ignored = ::ftruncate(fd, before.st_size);
  }
  if (::close(fd) != 0) ok = false;
  // A printer file this job made is not left behind empty.
  if (!ok && regular && !existed) ::unlink(path_.c_str());
  if (!ok) Fail(kErrDeviceFault, where);
}

}  // namespace zeva::printer
