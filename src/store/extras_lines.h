// SPDX-License-Identifier: GPL-3.0-or-later
// The words of the lines in the blocks that test and settings files carry
// after their described lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/layer.h"
#include "core/grading.h"

namespace zeva::store {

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

// "notenpunkte 95 90 ... 20" (without line end) and back from its words.
// Run-time errors: 9 for a number of limits other than 15, 6 for a limit
// above 999, 13 for a limit that is no number and for a key that does not
// fall from 15 to 1 points (naming where, PointsKeyFault).
std::string PointsKeyLine(const PointsKey& key);
PointsKey ParsePointsKeyWords(const std::vector<std::string_view>& words);

// "tendenz anteil 3 gewicht 333" or "tendenz punkte 20 gewicht 250" (no
// line end; empty for a rule that is off) and back from its words.
// Run-time errors: 13 for words out of this form, 9 for a part other than
// 2..10, 6 for a band above 32767 tenths or a weight other than 250, 300, 333.
std::string TendencyLine(const TendencyRule& rule);
TendencyRule ParseTendencyWords(const std::vector<std::string_view>& words);

}  // namespace zeva::store
