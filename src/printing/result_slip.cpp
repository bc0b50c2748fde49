// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/result_slip.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/point_text.h"

namespace zeva::printing {

namespace {

constexpr size_t kWidth = 80;
constexpr size_t kCell = 6;  // one task's column in the table

std::string RightIn(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Label and values in cells of the given width, broken into as many lines
// as the 80 columns need; later lines are indented like the first one's
// values.
void CellRows(std::vector<std::string>& out, const std::string& label, const std::vector<std::string>& cells,
              size_t width = kCell) {
  const size_t indent = label.size();
  std::string line = label;
  for (const std::string& cell : cells) {
    if (line.size() + width > kWidth) {
      out.push_back(line);
      line = std::string(indent, ' ');
    }
    line += RightIn(cell, width);
  }
  out.push_back(line);
}

// Cuts a text to the line's width: a slip never wraps a name into the next line.
std::string Fit(std::string text) {
  if (text.size() > kWidth) text.resize(kWidth);
  return text;
}

// The share of sum in total in percent with one decimal, rounded half up
// on the exact fraction.
std::string ShareText(int64_t sumTenths, int64_t totalTenths) {
  if (totalTenths <= 0) return "-";
  const bool negative = sumTenths < 0;
  const int64_t sum = negative ? -sumTenths : sumTenths;
  const int64_t tenthsOfPercent = (2000 * sum + totalTenths) / (2 * totalTenths);
  return (negative ? "-" : "") + TenthsText(tenthsOfPercent, kSlipStyle);
}

}  // namespace


std::vector<std::string> SlipLines(const SlipData& s) {
  std::vector<std::string> out;
  out.push_back(Fit(s.School));
  out.push_back(Fit("R\x81" "ckmeldung zur Klassenarbeit"));  // "Rückmeldung" in CP437
  std::string head = "Klasse: " + s.ClassName;
  if (!s.Subject.empty()) head.append("   Fach: ").append(s.Subject);
  head.append("   Datum: ").append(s.TestDate);
  out.push_back(Fit(head));
  std::string test = "Arbeit: " + s.TestName;
  if (!s.TestTopic.empty()) test += " - " + s.TestTopic;
  out.push_back(Fit(test));
  out.push_back(Fit("Name: " + s.StudentName));
  out.push_back("");

  std::vector<std::string> heads, points, maxima;
  size_t widest = 0;
  for (const SlipData::Column& c : s.Columns) {
    heads.push_back(c.Head);
    points.push_back(TenthsText(c.PointsTenths, kSlipStyle));
    maxima.push_back(TenthsText(c.MaxTenths, kSlipStyle));
    widest = std::max({widest, heads.back().size(), points.back().size(), maxima.back().size()});
  }
  // The table in one block of rows where its cells fit the line, with
  // narrower cells where the texts leave a blank between them; otherwise in
  // blocks of columns of equal size, one under the other, so a column never
  // leaves its head.
  const size_t label = 10;
  size_t cell = kCell;
  size_t blocks = 1;
  if (label + heads.size() * kCell > kWidth) {
    const size_t narrow = (kWidth - label) / heads.size();
    if (narrow > widest) {
      cell = narrow;
    } else {
      const size_t perBlock = (kWidth - label) / kCell;
      blocks = (heads.size() + perBlock - 1) / perBlock;
    }
  }
  const size_t perBlock = (heads.size() + blocks - 1) / blocks;
  for (size_t from = 0; from < heads.size() || from == 0; from += perBlock) {
    const auto part = [&](const std::vector<std::string>& all) {
      return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(from),
                                      all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), from + perBlock)));
    };
    CellRows(out, "Aufgabe   ", part(heads), cell);
    CellRows(out, "Punkte    ", part(points), cell);
    CellRows(out, "von       ", part(maxima), cell);
    if (heads.empty()) break;
  }
  out.push_back("");
  out.push_back(Fit("Gesamt: " + TenthsText(s.SumTenths, kSlipStyle) + " von " + TenthsText(s.TotalTenths, kSlipStyle) +
                    " Punkten = " +
                    ShareText(s.SumTenths, s.TotalTenths) + " %      Note: " + s.GradeText));
  // Points of the bonus task count beyond the total, so the share can pass
  // 100 %: the slip says why.
  size_t bonusLine = 0;
  if (s.BonusTenths > 0) {
    bonusLine = out.size();
    out.push_back(Fit("In der Summe " + std::string(s.BonusTenths == 10 ? "ist " : "sind ") + TenthsText(s.BonusTenths, kSlipStyle) +
                      (s.BonusTenths == 10 ? " Zusatzpunkt" : " Zusatzpunkte") + " der Zusatzaufgabe enthalten."));
  }
  out.push_back("");

  // The mirror in as many pairs of lines as the 80 columns need, each
  // count under its label.
  const std::string mirrorLabel = "Notenspiegel der Klasse ";
  const size_t perLine = (kWidth - mirrorLabel.size()) / kCell;
  for (size_t from = 0; from < s.Mirror.size() || from == 0; from += perLine) {
    std::vector<std::string> labels, counts;
    for (size_t i = from; i < s.Mirror.size() && i < from + perLine; ++i) {
      labels.push_back(s.Mirror[i].first);
      counts.push_back(std::to_string(s.Mirror[i].second));
    }
    CellRows(out, from == 0 ? mirrorLabel : std::string(mirrorLabel.size(), ' '), labels);
    CellRows(out, std::string(mirrorLabel.size(), ' '), counts);
    if (s.Mirror.empty()) break;
  }
  out.push_back(Fit("Durchschnitt der Klasse: " + s.AverageText));
  out.push_back("");
  std::string limits = "Punktgrenzen:";
  std::vector<std::string> limitLines;
  for (const auto& [label, tenths] : s.Limits) {
    const std::string item = " " + label + " ab " + TenthsText(tenths, kSlipStyle) + ";";
    if (limits.size() + item.size() > kWidth) {
      limitLines.push_back(limits);
      limits = std::string(13, ' ');
    }
    limits += item;
  }
  if (!limits.empty() && limits.back() == ';') limits.pop_back();
  limitLines.push_back(limits);
  for (const std::string& line : limitLines) out.push_back(line);
  out.push_back("");
  out.push_back("Bemerkung: " + std::string(60, '_'));
  out.push_back("           " + std::string(60, '_'));
  out.push_back("");
  out.push_back("Datum, Unterschrift eines Erziehungsberechtigten: " + std::string(29, '_'));
  // The largest slip keeps its last line: the blank under the line of the
  // bonus goes first.
  if (out.size() > kSlipLines - 2 && bonusLine > 0) out.erase(out.begin() + static_cast<std::ptrdiff_t>(bonusLine + 1));
  if (out.size() > kSlipLines - 2) out.resize(kSlipLines - 2);
  return out;
}

std::string SlipsJobBytes(const std::vector<SlipData>& slips) {
  std::string job;
  for (size_t i = 0; i < slips.size(); ++i) {
    if (i > 0 && i % 2 == 0) job += "\f";
    std::vector<std::string> lines = SlipLines(slips[i]);
    // The upper slip fills its half of the sheet; the line to cut along
    // stands alone between the halves.
    if (i % 2 == 0 && i + 1 < slips.size()) lines.resize(kSlipLines - 1);
    for (const std::string& line : lines) job += line + "\r\n";
    if (i % 2 == 0 && i + 1 < slips.size()) job += std::string(30, '-') + " hier abschneiden " + std::string(32, '-') + "\r\n";
  }
  // The last sheet goes out too: the next printout begins on a sheet of
  // its own, not below the last slip.
  if (!slips.empty()) job += "\f";
  return job;
}

}  // namespace zeva::printing
