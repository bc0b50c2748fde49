// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/settings_extras.h"

#include <string_view>

#include "base/error.h"
#include "store/extras_lines.h"

namespace zeva {

std::string SettingsExtrasBytes(const SettingsExtras& extras) {
  if (extras.Empty()) return {};
  std::string out = ExtrasMarkerLine();
  out += "notenpunkte-name " + extras.PointsModelName + "\r\n";
  out += "notenpunkte";
  for (int limit : extras.PointsLimits) out += " " + std::to_string(limit);
  out += "\r\n";
  const TendencyRule& t = extras.Tendency;
  if (t.How == TendencyRule::Band::Part)
    out += "tendenz anteil " + std::to_string(t.PartOf) + " gewicht " + std::to_string(t.WeightThousandths) + "\r\n";
  if (t.How == TendencyRule::Band::Points)
    out += "tendenz punkte " + std::to_string(t.BandTenths) + " gewicht " + std::to_string(t.WeightThousandths) + "\r\n";
  for (const std::string& line : extras.Unknown) out += line + "\r\n";
  return out;
}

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
      extras.PointsModelName = start < line.size() ? line.substr(start + 1) : std::string{};
    } else if (word == "notenpunkte") {
      if (words.size() != 16) Fail(kErrSubscript);
      for (int k = 0; k < 15; ++k) {
        const int limit = ExtrasNumber(words[k + 1]);
        if (limit > 999) Fail(kErrOverflow);
        extras.PointsLimits[k] = limit;
      }
    } else if (word == "tendenz") {
      if (words.size() != 5 || words[3] != "gewicht") Fail(kErrTypeMismatch);
      TendencyRule rule;
      const int amount = ExtrasNumber(words[2]);
      if (words[1] == "anteil") {
        if (amount < 2 || amount > 10) Fail(kErrSubscript);
        rule.How = TendencyRule::Band::Part;
        rule.PartOf = amount;
      } else if (words[1] == "punkte") {
        if (amount < 1 || amount > 32767) Fail(kErrOverflow);
        rule.How = TendencyRule::Band::Points;
        rule.BandTenths = amount;
      } else {
        Fail(kErrTypeMismatch);
      }
      rule.WeightThousandths = ExtrasNumber(words[4]);
      if (rule.WeightThousandths != 250 && rule.WeightThousandths != 300 && rule.WeightThousandths != 333)
        Fail(kErrOverflow);
      extras.Tendency = rule;
    } else {
      extras.Unknown.push_back(line);
    }
  }
  return extras;
}

}  // namespace zeva
