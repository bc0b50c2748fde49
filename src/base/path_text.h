// SPDX-License-Identifier: GPL-3.0-or-later
// File names as UTF-8 text, whatever encoding the system's own narrow
// strings have (on Windows they are not UTF-8).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/layer.h"

namespace zeva::base {

inline std::filesystem::path PathOfUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8OfPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A file name as the bytes a folder's listing gave, which need not be UTF-8:
// on POSIX any bytes name a file; on Windows a name is UTF-16, so only bytes
// that are UTF-8 name one (none otherwise). Never a narrow conversion, which
// on Windows goes through the C library's code page and may fail or name
// another file.
inline std::optional<std::filesystem::path> PathOfNameBytes(std::string_view bytes) {
#ifdef _WIN32
  try {
    return PathOfUtf8(bytes);
  } catch (const std::filesystem::filesystem_error&) {
    return std::nullopt;
  }
#else
  return std::filesystem::path(std::string(bytes));
#endif
}

}  // namespace zeva::base
