// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer/pdf_printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "base/cp437.h"
#include "base/error.h"
#include "base/fileio.h"
#include "printer/pdf_page.h"

namespace zeva::printer {

namespace {

// A CP437 text as a part of a file name (UTF-8).
std::string SafePart(std::string_view cp437) {
  std::string out;
  for (unsigned char c : cp437) {
    const bool unsafe = c < 0x20 || c == 0x7F || c == ' ' || c == '/' || c == '\\' || c == ':' || c == '*' ||
                        c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
    out += unsafe ? '_' : static_cast<char>(c);
  }
  out = Cp437ToUtf8(out);
  // A leading dot would hide the file.
  if (!out.empty() && out[0] == '.') out[0] = '_';
  return out;
}

// The reason a file could not be written, for the error box (CP437).
std::string Reason(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
      return "PDF nicht gespeichert: keine Schreibrechte im Ordner";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return "PDF nicht gespeichert: Datentr\x84ger voll";
    case ENOENT:
    case ENOTDIR:
      return "PDF nicht gespeichert: Ordner nicht gefunden";
    default:
      return "PDF nicht gespeichert: Schreibfehler";
  }
}

// Writes bytes to a hidden temporary file in the folder, flushes it and gives
// it the first free name of name, name-2, name-3 ...: a printout never
// replaces an earlier one, and nobody sees half a file. 0 or the errno.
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
    const std::string stem = name.substr(0, name.size() - 4);  // without ".pdf"
    for (int n = 1;; ++n) {
      std::string file = name;
      if (n > 1) file = std::string(stem).append("-").append(std::to_string(n)).append(".pdf");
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

}  // namespace

std::string PdfFileName(const ui::JobTitle& title, std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M", &local);
  std::string name = SafePart(title.printout.empty() ? std::string("Ausdruck") : title.printout);
  // The test's name is cut where the file name would grow too long for a
  // file system (a name read from a file may be any length).
  constexpr size_t kTestNameCut = 40;
  if (!title.test.empty()) name.append("-").append(SafePart(title.test.substr(0, kTestNameCut)));
  name.append("-").append(stamp).append(".pdf");
  return name;
}

void PdfPrinter::Print(std::string_view job, SourceLocation where) { Send(job, ui::JobTitle{"Ausdruck", ""}, where); }

std::string PdfPrinter::Send(std::string_view job, const ui::JobTitle& title, SourceLocation where) {
  const std::string pdf = RenderPdf(job, title, where);
  std::filesystem::path written;
  if (const int err = WriteNewFile(folder_, PdfFileName(title, clock_()), pdf, written); err != 0)
    Fail(kErrDeviceFault, Reason(err), where);
  last_ = written;
  return "Gespeichert als " + Utf8ToCp437(written.filename().string());
}

}  // namespace zeva::printer
