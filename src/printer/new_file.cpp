// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "base/fileio.h"

namespace zeva::printer {

int WriteNewFile(const std::filesystem::path& folder, const std::string& name, std::string_view bytes,
                 std::filesystem::path& written) {
  // Locked while it is written, so that a program starting in the folder
  // does not take it for one a killed run left.
  std::string tmpName;
  const int fd = OpenTempFile(folder / name, tmpName);
  if (fd < 0) return errno;
  std::vector<char> tmp(tmpName.begin(), tmpName.end());
  tmp.push_back('\0');
  int err = 0;
  size_t done = 0;
  while (err == 0 && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    else done += static_cast<size_t>(n);
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (err == 0 && ::fchmod(fd, kPrivateMode & ~mask) != 0) err = errno;
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (err == 0) {
    // The number goes before ".pdf" (and the ".age" of an encrypted one).
    const size_t dot = name.rfind(".pdf");
    const std::string stem = name.substr(0, dot), ext = name.substr(dot);
    for (int n = 1;; ++n) {
      std::string file = name;
      if (n > 1) file = std::string(stem).append("-").append(std::to_string(n)).append(ext);
      const std::filesystem::path target = folder / file;
      if (::link(tmp.data(), target.c_str()) == 0) {
        written = target;
        break;
      }
      if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS) {
        // A file system without hard links: a rename onto a free name.
        struct stat st {};
        if (::lstat(target.c_str(), &st) == 0) {
          if (n < 1000) continue;
          err = EEXIST;
          break;
        }
        if (::rename(tmp.data(), target.c_str()) == 0) {
          written = target;
          break;
        }
      }
      if (errno != EEXIST || n >= 1000) {
        err = errno;
        break;
      }
    }
  }
  ::unlink(tmp.data());
  // Closed (and unlocked) once it has its name; the data was flushed before.
  ::close(fd);
  if (err == 0) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  return err;
}

}  // namespace zeva::printer
