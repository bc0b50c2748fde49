// SPDX-License-Identifier: GPL-3.0-or-later
// The words of the lines in the blocks that test and settings files carry
// after their described lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zeva {

inline constexpr const char* kExtrasMarker = "ZEVA-Zusatzdaten";
inline constexpr int kExtrasVersion = 1;

// The words of a line, split at blanks and tabs.
std::vector<std::string_view> ExtrasWords(std::string_view line);

// A whole number of at most nine digits, no sign; run-time error 13 else.
int ExtrasNumber(std::string_view word);

// Index of the block's marker line at lines[first], checked: false when the
// line is missing or not the marker; run-time error 13 when the marker has no
// version.
bool IsExtrasMarker(const std::vector<std::string>& lines, size_t first);

// "ZEVA-Zusatzdaten 1" with its CR LF.
std::string ExtrasMarkerLine();

}  // namespace zeva
