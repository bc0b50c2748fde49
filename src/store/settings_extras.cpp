// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/settings_extras.h"

#include <string_view>

#include "base/error.h"
#include "store/extras_lines.h"

namespace zeva::store {

// Once any field differs from its default, the name and points lines are both written, while the
// others appear only when set. ParseSettingsExtras starts from the defaults, so a line left out
// here reads back as its default.
std::string SettingsExtrasBytes(const SettingsExtras& extras) {
  if (extras.Empty()) return {};
  std::string out = ExtrasMarkerLine();
  out += "notenpunkte-name " + extras.PointsModelName + "\r\n";
  out += PointsKeyLine(extras.PointsLimits) + "\r\n";
  if (const std::string tendency = TendencyLine(extras.Tendency); !tendency.empty()) out += tendency + "\r\n";
  if (extras.Encrypted) out += "verschluesselung age\r\n";
  if (extras.LockMinutes > 0) out.append("sperre ").append(std::to_string(extras.LockMinutes)).append("\r\n");
  switch (extras.Deletion.rule) {
    case DeletionRule::kNone: break;
    case DeletionRule::kNrw: out += "loeschfrist nrw\r\n"; break;
    case DeletionRule::kHessen: out += "loeschfrist hessen\r\n"; break;
    case DeletionRule::kMonths:
      out.append("loeschfrist monate ").append(std::to_string(extras.Deletion.months)).append("\r\n");
      break;
  }
  // Unknown lines keep their order among themselves but end up behind the known ones.
  for (const std::string& line : extras.Unknown) out += line + "\r\n";
  return out;
}

// Lines may come in any order, and a repeated setting overrides the earlier one. Errors thrown by
// the points or tendency parser pass through to ParseSettings, which then keeps the raw lines.
SettingsExtras ParseSettingsExtras(const std::vector<std::string>& lines, size_t first) {
  SettingsExtras extras;
  if (!IsExtrasMarker(lines, first)) return extras;
  for (size_t i = first + 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const auto words = ExtrasWords(line);
    const std::string_view word = words.empty() ? std::string_view{} : words[0];
    if (word == "notenpunkte-name") {
      // The name is the rest of the line after the word and one blank, as typed.
      const size_t start = line.find(word) + word.size();
      // For "notenpunkte-name Oberstufe" start is 16 and the name begins at 17. The size check
      // keeps substr within range when the word stands alone.
      extras.PointsModelName = start < line.size() ? line.substr(start + 1) : std::string{};
    } else if (word == "notenpunkte") {
      extras.PointsLimits = ParsePointsKeyWords(words);
    } else if (word == "tendenz") {
      extras.Tendency = ParseTendencyWords(words);
    } else if (word == "verschluesselung" && words.size() == 2 && words[1] == "age") {
      extras.Encrypted = true;
    } else if (word == "sperre" && words.size() == 2 && words[1].size() <= 3 &&
               words[1].find_first_not_of("0123456789") == std::string_view::npos && !words[1].empty()) {
      // At most three digits get here, so stoi can neither throw nor overflow; "sperre 1000" is
      // kept as unknown instead.
      extras.LockMinutes = std::stoi(std::string(words[1]));
    } else if (word == "loeschfrist" && words.size() == 2 && (words[1] == "nrw" || words[1] == "hessen")) {
      extras.Deletion = {words[1] == "nrw" ? DeletionRule::kNrw : DeletionRule::kHessen, 0};
    } else if (word == "loeschfrist" && words.size() == 3 && words[1] == "monate" && !words[2].empty() &&
               words[2].size() <= 3 && words[2].find_first_not_of("0123456789") == std::string_view::npos &&
               std::stoi(std::string(words[2])) >= 1 && std::stoi(std::string(words[2])) <= 120) {
      // The digit test runs before stoi in the condition, and 0 or 121 months falls through to the
      // unknown lines.
      extras.Deletion = {DeletionRule::kMonths, std::stoi(std::string(words[2]))};
    } else {
      // Blank lines land here too, as do lock, encryption and deletion lines with unexpected
      // values; they raise no error and make Empty() false.
      extras.Unknown.push_back(line);
    }
  }
  return extras;
}

}  // namespace zeva::store
