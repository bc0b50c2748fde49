// SPDX-License-Identifier: GPL-3.0-or-later
// File names as UTF-8 text, whatever encoding the system's own narrow
// strings have (on Windows they are not UTF-8).
#pragma once

#include <filesystem>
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

}  // namespace zeva::base
