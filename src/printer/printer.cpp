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
  // Every failure of the printer is a device fault, with its cause in words
  // as a save says it ("Datenträger voll").
  const auto fail = [&](int err) {
    Fail(kErrDeviceFault, "Nicht angeh\x84ngt an " + path_.filename().string() + ": " + ErrnoWords(err), where);
  };
  // Opened without waiting (a FIFO without a reader fails at once); only a
  // regular file or a device (ZEVA.PRN as a link to a printer) is printed to.
  struct stat earlier {};
  const bool existed = ::stat(path_.c_str(), &earlier) == 0;
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, kPrivateMode);
  if (fd < 0) fail(errno);
  struct stat before {};
  const bool sized = ::fstat(fd, &before) == 0;
  const bool regular = sized && S_ISREG(before.st_mode);
  const int flags = ::fcntl(fd, F_GETFL);
  if (!sized || !(regular || S_ISCHR(before.st_mode) || S_ISBLK(before.st_mode)) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int err = !sized || flags < 0 ? errno : kNotARegularFile;
    ::close(fd);
    fail(err);
  }
  size_t done = 0;
  int err = 0;
  while (err == 0 && done < job.size()) {
    const ssize_t n = ::write(fd, job.data() + done, job.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    else if (n == 0) err = ENOSPC;
    else done += static_cast<size_t>(n);
  }
  // A device has nothing to flush to a disk.
  if (err == 0 && regular && ::fsync(fd) != 0) err = errno;
  // A job that did not get out whole is taken back, so the file never ends
  // in half a printout.
  if (err != 0 && done > 0 && regular) {
    [[maybe_unused]] int ignored = ::ftruncate(fd, before.st_size);
  }
  if (::close(fd) != 0 && err == 0) err = errno;
  // A printer file this job made is not left behind empty.
  if (err != 0 && regular && !existed) ::unlink(path_.c_str());
  if (err != 0) fail(err);
}

}  // namespace zeva::printer
