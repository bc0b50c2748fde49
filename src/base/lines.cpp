// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/fileio.h"

namespace zeva::base {

// Cuts a text into lines at CR, LF or CR LF, reading only up to the first 0x1A byte.
std::vector<std::string> SplitLines(std::string_view content) {
  size_t eof = content.find('\x1A');
  if (eof != std::string_view::npos) content = content.substr(0, eof);
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < content.size(); ++i) {
    char c = content[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
    } else {
      line.push_back(c);
    }
  }
  // Text after the last line end counts only when not empty: "a\n" gives one line, "a\n\n" two.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace zeva::base
