// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/error.h"

#include <cerrno>

namespace zeva {

RuntimeError::RuntimeError(int code, int location, std::string detail)
    : std::runtime_error("run-time error " + std::to_string(code) + " at " + std::to_string(location)),
      code_(code),
      location_(location),
      detail_(std::move(detail)) {}

void Fail(int code, SourceLocation where) {
  throw RuntimeError(code, static_cast<int>(where.line()));
}

void Fail(int code, std::string detail, SourceLocation where) {
  throw RuntimeError(code, static_cast<int>(where.line()), std::move(detail));
}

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
    default:
      return kErrPathAccess;
  }
}

void FailErrno(int err, SourceLocation where) { Fail(ErrnoToCode(err), where); }

}  // namespace zeva
