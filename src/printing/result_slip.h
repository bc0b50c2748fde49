// SPDX-License-Identifier: GPL-3.0-or-later
// The result slip: what a student takes home with the marked paper. Two
// slips to an A4 sheet, one above the other, with a line to cut along.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "printing/layer.h"

namespace zeva::printing {

// One student's slip, every text in CP437, every point value in tenths.
struct SlipData {
  std::string School;
  std::string ClassName;
  std::string Subject;  // the cover sheet's "Fach", empty when not given
  std::string TestName;
  std::string TestTopic;
  std::string TestDate;
  std::string StudentName;

  struct Column {
    std::string Head;  // "1" .. "12", or "Zus." for the bonus task
    int PointsTenths = 0;
    int MaxTenths = 0;
  };
  std::vector<Column> Columns;
  int SumTenths = 0;
  int TotalTenths = 0;  // the regular tasks' maxima
  int BonusTenths = 0;  // the points of the bonus task within SumTenths
  std::string GradeText;  // "2", "2-" or "11 Punkte (Note 2)"

  // The class's grade mirror: a label and how many got it, best first.
  std::vector<std::pair<std::string, int>> Mirror;
  std::string AverageText;  // "2,71" or "8,4 Punkte (Note 2,9)"
  // The scale's point limits: "1" and the fewest tenths that reach it.
  std::vector<std::pair<std::string, int>> Limits;
};

inline constexpr int kSlipLines = 32;

// The lines of one slip (CP437, without line ends): 30 at the most, each
// at most 80 columns. The share is shown rounded half up to one decimal.
std::vector<std::string> SlipLines(const SlipData& slip);

// The bytes of a print job with the slips, two to a sheet in the given
// order: lines ended by CR LF, a cut line between the two slips of a sheet,
// a form feed after each sheet, the last one included.
std::string SlipsJobBytes(const std::vector<SlipData>& slips);

}  // namespace zeva::printing
