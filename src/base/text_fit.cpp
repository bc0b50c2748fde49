// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/text_fit.h"

namespace zeva::base {

std::string Fit(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string Right(const std::string& text, size_t width) {
  if (text.size() >= width) return text.substr(0, width);
  return std::string(width - text.size(), ' ') + text;
}

std::vector<std::string> WrapAfterLabel(std::string_view label, std::string_view text, size_t width) {
  if (label.size() + text.size() <= width) return {std::string(label) + std::string(text)};
  const size_t room = label.size() < width ? width - label.size() : 1;
  std::vector<std::string> lines;
  std::string_view rest = text;
  while (!rest.empty()) {
    size_t cut = rest.size();
    if (rest.size() > room) {
      // The last break that fits: before a blank, or after a semicolon;
      // in a word longer than the line (a file's name), after a hyphen or an
      // underscore; else the text is cut at the margin.
      cut = room;
      size_t inWord = 0;
      for (size_t p = room; p > 0; --p) {
        if (rest[p] == ' ' || rest[p - 1] == ';') {
          inWord = 0;
          cut = p;
          break;
        }
        if (inWord == 0 && (rest[p - 1] == '-' || rest[p - 1] == '_')) inWord = p;
      }
      if (inWord > 0) cut = inWord;
    }
    std::string_view part = rest.substr(0, cut);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    rest.remove_prefix(cut);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    lines.push_back((lines.empty() ? std::string(label) : std::string(label.size(), ' ')) + std::string(part));
  }
  return lines;
}

}  // namespace zeva::base
