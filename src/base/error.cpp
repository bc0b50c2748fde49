// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/error.h"

#include <cerrno>

#include "base/cp437.h"
#include "base/fileio.h"

namespace zeva::base {

// what() holds only the code and the line number; the detail is kept apart, because it is CP437
// text for the error box.
RuntimeError::RuntimeError(int code, int location, std::string detail)
    : std::runtime_error("run-time error " + std::to_string(code) + " at " + std::to_string(location)),
      code_(code),
      location_(location),
      detail_(std::move(detail)) {}

// The default argument is evaluated at the call, so the line is the caller's. Helpers such as
// FailErrno must pass their own where on, or their line would be reported instead.
void Fail(int code, SourceLocation where) {
  throw RuntimeError(code, static_cast<int>(where.line()));
}

void Fail(int code, std::string detail, SourceLocation where) {
  throw RuntimeError(code, static_cast<int>(where.line()), std::move(detail));
}

// Several causes share one code, and ErrnoWords tells them apart: ENOSPC and EFBIG both give 61
// but have different words.
int ErrnoToCode(int err) {
  switch (err) {
    case ENOENT:
      return kErrFileNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kErrDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return kErrPermissionDenied;
    case ENAMETOOLONG:
    case EINVAL:
      return kErrBadFileName;
    case EIO:
    case ENXIO:
    case ENODEV:
      return kErrDiskNotReady;
    // ENOTDIR ends here as 75, which is why WriteFileAtomic turns ENOENT into it. EISDIR would
    // too, so ReadFileBytes raises its own 70 for a folder.
    default:
      return kErrPathAccess;
  }
}

std::string ErrnoWords(int err) {
  const char* words = nullptr;
  switch (err) {
    case ENOSPC:
    case EDQUOT: words = "Datenträger voll"; break;
    case EFBIG: words = "Datei zu groß für den Datenträger"; break;
    case EACCES:
    case EPERM: words = "keine Berechtigung"; break;
    case EROFS: words = "Datenträger schreibgeschützt"; break;
    case ENOENT: words = "Datei nicht gefunden"; break;
    case ENOTDIR: words = "Ordner nicht gefunden"; break;
    case EISDIR: words = "ist ein Ordner, keine Datei"; break;
    case kNotARegularFile: words = "keine gewöhnliche Datei"; break;
    case ENAMETOOLONG: words = "Name zu lang"; break;
    case EINVAL: words = "ungültiger Name"; break;
    case EIO: words = "Schreib-/Lesefehler des Datenträgers"; break;
    case ENXIO:
    case ENODEV: words = "Gerät nicht bereit"; break;
    case ELOOP: words = "Verknüpfungen im Kreis"; break;
    case EMFILE:
    case ENFILE: words = "zu viele offene Dateien"; break;
#ifdef _WIN32
    // Windows refuses a file that another program holds open.
    case EBUSY:
    case ETXTBSY: words = "Datei wird gerade von einem anderen Programm benutzt"; break;
#else
    case EBUSY:
    case ETXTBSY: words = "Datei wird gerade benutzt"; break;
#endif
    case EEXIST: words = "Datei gibt es schon"; break;
    case ENOMEM: words = "zu wenig Speicher"; break;
    case EXDEV: words = "Ziel auf einem anderen Datenträger"; break;
    // Leaves at once, so words is never null at the conversion below.
    default: return "Fehler " + std::to_string(err) + " des Betriebssystems";
  }
  // The literals are UTF-8, while the error box takes CP437, where each umlaut is a single byte.
  return Utf8ToCp437(words);
}

void FailErrno(int err, SourceLocation where) {
  std::string words = ErrnoWords(err);
  // As a line of its own, the cause begins with a capital.
  if (!words.empty() && words[0] >= 'a' && words[0] <= 'z') words[0] = static_cast<char>(words[0] - 'a' + 'A');
  // The code comes from err itself, so changing the wording cannot change which error is raised.
  Fail(ErrnoToCode(err), std::move(words), where);
}

// The caller passes what already in CP437, as it is joined unconverted. ENOSPC with "Nicht
// gespeichert" gives code 61 and "Nicht gespeichert: Datenträger voll".
void FailErrno(int err, std::string_view what, SourceLocation where) {
  Fail(ErrnoToCode(err), std::string(what) + ": " + ErrnoWords(err), where);
}

}  // namespace zeva::base
