// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/file_read.h"

#include <cerrno>

#include "base/cp437.h"
#include "base/error.h"
#include "base/fileio.h"
#include "base/vault.h"

namespace zeva::base {

int ReadWholeFile(const std::filesystem::path& path, std::string& out) {
  return ReadFileUpTo(path, out, static_cast<size_t>(-1));
}

namespace {

// An age file: by its name, or by its first two lines where a file of
// pupils' data was encrypted under its plain name.
bool IsEncrypted(const std::filesystem::path& path, std::string_view bytes) {
  const std::string name = path.filename().string();
  const bool named = name.size() > kAgeSuffix.size() && name.ends_with(kAgeSuffix);
  return named || (bytes.starts_with("age-encryption.org/v1\n-> ") && HoldsPupilsData(path));
}

}  // namespace

std::string ReadFileBytes(const std::filesystem::path& path, size_t limit, std::string_view tooLarge,
                          SourceLocation where) {
  // A file of pupils' data is read where it is, encrypted or not, and
  // decrypted in memory only.
  const std::filesystem::path file = HoldsPupilsData(path) ? DataFileOnDisk(path) : path;
  std::string out;
  const int err = ReadFileUpTo(file, out, limit);
  if (err == EFBIG) Fail(kErrOutOfMemory, std::string(tooLarge), where);
  // A folder is a file that may not be read as one (70), said as a folder.
  if (err == EISDIR) Fail(kErrPermissionDenied, ErrnoWords(EISDIR), where);
  if (err != 0) FailErrno(err, Utf8ToCp437("Nicht gelesen"), where);
  if (IsEncrypted(file, out)) return TheVault().Open(out, where);
  return out;
}

std::string ReadFileBytes(const std::filesystem::path& path, SourceLocation where) {
  return ReadFileBytes(path, static_cast<size_t>(-1), {}, where);
}

}  // namespace zeva::base
