// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/extras_lines.h"

#include "base/error.h"

namespace zeva {

std::vector<std::string_view> ExtrasWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

int ExtrasNumber(std::string_view word) {
  if (word.empty() || word.size() > 9) Fail(kErrTypeMismatch);
  int value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') Fail(kErrTypeMismatch);
    value = value * 10 + (c - '0');
  }
  return value;
}

bool IsExtrasMarker(const std::vector<std::string>& lines, size_t first) {
  if (first >= lines.size()) return false;
  const auto marker = ExtrasWords(lines[first]);
  if (marker.empty() || marker[0] != kExtrasMarker) return false;
  if (marker.size() != 2 || ExtrasNumber(marker[1]) < 1) Fail(kErrTypeMismatch);
  return true;
}

std::string ExtrasMarkerLine() { return std::string(kExtrasMarker) + " " + std::to_string(kExtrasVersion) + "\r\n"; }

}  // namespace zeva
