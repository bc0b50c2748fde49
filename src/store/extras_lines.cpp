// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/extras_lines.h"

#include "base/error.h"

namespace zeva::store {

// Turns the lines of the extra data block into words and values, and values back into lines.
// ExtrasWords cuts a line into views that point into it, so the line must outlive them. The two
// parse functions take such words, leave the keyword at index 0 unchecked, and get their numbers
// through ExtrasNumber. Bad input ends in Fail, so a value that is returned has passed its range
// checks. The writing functions check nothing, and of them only ExtrasMarkerLine adds the line
// end.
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
  // Nine digits give at most 999999999, which fits an int, so the loop needs no overflow check of
  // its own.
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
  // The marker word alone or with version 0 fails here, while a version above kExtrasVersion is
  // accepted like the current one.
  if (marker.size() != 2 || ExtrasNumber(marker[1]) < 1) Fail(kErrTypeMismatch);
  return true;
}

std::string ExtrasMarkerLine() { return std::string(kExtrasMarker) + " " + std::to_string(kExtrasVersion) + "\r\n"; }

std::string PointsKeyLine(const PointsKey& key) {
  std::string line = "notenpunkte";
  for (int limit : key) line.append(" ").append(std::to_string(limit));
  return line;
}

PointsKey ParsePointsKeyWords(const std::vector<std::string_view>& words) {
  // 16 words are the keyword and 15 limits; this check comes first because the loop reads words[1]
  // to words[15] without looking at the size again.
  if (words.size() != 16) Fail(kErrSubscript);
  PointsKey key{};
  for (int k = 0; k < 15; ++k) {
    const int limit = ExtrasNumber(words[static_cast<size_t>(k) + 1]);
    if (limit > 999) Fail(kErrOverflow);
    key[static_cast<size_t>(k)] = limit;
  }
  // A key whose limits do not fall would give more points for less.
  if (const std::string fault = PointsKeyFault(key); !fault.empty()) Fail(kErrTypeMismatch, "Notenpunkte: " + fault);
  return key;
}

std::string TendencyLine(const TendencyRule& t) {
  if (t.How == TendencyRule::Band::Part)
    return "tendenz anteil " + std::to_string(t.PartOf) + " gewicht " + std::to_string(t.WeightThousandths);
  if (t.How == TendencyRule::Band::Points)
    return "tendenz punkte " + std::to_string(t.BandTenths) + " gewicht " + std::to_string(t.WeightThousandths);
  return {};
}

TendencyRule ParseTendencyWords(const std::vector<std::string_view>& words) {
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
  return rule;
}

}  // namespace zeva::store
