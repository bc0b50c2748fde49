// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/file_read.h"

#include <cerrno>

#include "base/cp437.h"
#include "base/error.h"
#include "base/fileio.h"

namespace zeva::base {

int ReadWholeFile(const std::filesystem::path& path, std::string& out) {
  return ReadFileUpTo(path, out, static_cast<size_t>(-1));
}

std::string ReadFileBytes(const std::filesystem::path& path, size_t limit, std::string_view tooLarge,
                          SourceLocation where) {
  std::string out;
  const int err = ReadFileUpTo(path, out, limit);
  if (err == EFBIG) Fail(kErrOutOfMemory, std::string(tooLarge), where);
  // A folder is a file that may not be read as one (70), said as a folder.
  if (err == EISDIR) Fail(kErrPermissionDenied, ErrnoWords(EISDIR), where);
  if (err != 0) FailErrno(err, Utf8ToCp437("Nicht gelesen"), where);
  return out;
}

std::string ReadFileBytes(const std::filesystem::path& path, SourceLocation where) {
  return ReadFileBytes(path, static_cast<size_t>(-1), {}, where);
}

}  // namespace zeva::base
