// SPDX-License-Identifier: GPL-3.0-or-later
// Run-time errors, and the control-flow signals of the main loop.
#pragma once

#include "base/layer.h"
#include "base/source_location.h"
#include <stdexcept>
#include <string>
#include <string_view>

namespace zeva::base {

// Run-time error codes as the program reports them in its error box.
enum ErrorCode : int {
  kErrOverflow = 6,
  kErrOutOfMemory = 7,
  kErrSubscript = 9,
  kErrDivisionByZero = 11,
  kErrTypeMismatch = 13,
  kErrDeviceFault = 25,
  kErrOutOfPaper = 27,
  kErrFileNotFound = 53,
  kErrDiskFull = 61,
  kErrInputPastEnd = 62,
  kErrBadFileName = 64,
  kErrPermissionDenied = 70,
  kErrDiskNotReady = 71,
  kErrPathAccess = 75,
};

// A run-time error: its code and the source line of the failing operation,
// and where a device can say more, what failed in plain words (CP437).
class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(int code, int location, std::string detail = {});
  int code() const { return code_; }
  int location() const { return location_; }
  const std::string& detail() const { return detail_; }

 private:
  int code_;
  int location_;
  std::string detail_;
};

// Throws RuntimeError for the caller's source line.
[[noreturn]] void Fail(int code, SourceLocation where = SourceLocation::current());
// The same with a second line for the error box that says what failed.
[[noreturn]] void Fail(int code, std::string detail, SourceLocation where = SourceLocation::current());

// Turns an errno value into the run-time error code of a failed file operation.
int ErrnoToCode(int err);

// What failed, in words for the second line of the error box (CP437): the
// cause an errno value stands for ("Datenträger voll", "keine Berechtigung").
std::string ErrnoWords(int err);

// Throws the run-time error for errno value err, with its cause in words.
[[noreturn]] void FailErrno(int err, SourceLocation where = SourceLocation::current());
// The same with the operation that failed first ("Nicht gespeichert"), then
// the cause.
[[noreturn]] void FailErrno(int err, std::string_view what, SourceLocation where = SourceLocation::current());

// Thrown to continue at the title screen (F1, end of the error box).
struct Restart {};

// Thrown by "Beenden": ends the program.
struct Quit {};

}  // namespace zeva::base
