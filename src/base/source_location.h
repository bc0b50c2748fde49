// SPDX-License-Identifier: GPL-3.0-or-later
// The caller's source position for error reports. std::source_location where
// the standard library provides it; otherwise (clang before 15 with
// libstdc++, which lacks the builtin the library needs) a small stand-in
// built on the compiler's own __builtin_LINE and __builtin_FILE.
#pragma once

#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>

#include "base/layer.h"
#endif

namespace zeva::base {

#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
class SourceLocation {
 public:
  static constexpr SourceLocation current(unsigned line = __builtin_LINE(), const char* file = __builtin_FILE()) {
    SourceLocation where;
    where.line_ = line;
    where.file_ = file;
    return where;
  }
  constexpr unsigned line() const { return line_; }
  constexpr unsigned column() const { return 0; }
  constexpr const char* file_name() const { return file_; }
  constexpr const char* function_name() const { return ""; }

 private:
  unsigned line_ = 0;
  const char* file_ = "";
};
#endif

}  // namespace zeva::base
