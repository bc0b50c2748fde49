// SPDX-License-Identifier: GPL-3.0-or-later
// Points as text: read as the teacher types them (a comma or a point, at
// most one decimal), and written as each output shows them. The refusals of
// a typed point are worded here, so that every place that takes points says
// them alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/layer.h"
#include "core/exam.h"
#include "core/tenths.h"

namespace zeva::core {

// ---- Reading -------------------------------------------------------------

// Points are whole tenths: one place after the decimal mark.
inline constexpr int kPointDecimals = 1;
// More whole digits than any maximum has: such a text is no point of a task.
inline constexpr int kPointWholeDigits = 8;

// The comma is the decimal mark as much as the point.
constexpr bool IsDecimalMark(char c) { return c == ',' || c == '.'; }

// The points of a typed text: digits with at most one decimal after a comma
// or a point ("12", "12,5", "12.5", ",5", "7,"); blanks do not count.
// Nothing for any other text (a sign, a letter, two marks, two decimals, a
// text without a digit, more than kPointWholeDigits whole digits).
std::optional<Tenths> ReadPoints(std::string_view typed);

// The refusal of a text that ReadPoints does not read (CP437).
std::string NotAPointMessage();
// The refusal of points above the maximum of the task column (CP437):
// " Aufgabe 2: höchstens 12,5 Punkte ! ", " Zusatzaufgabe: höchstens 3 Punkte ! ".
std::string AboveMaximumMessage(const Exam& test, int column);

// ---- Writing -------------------------------------------------------------

// How an output writes a number held in tenths.
struct TenthsStyle {
  enum class Form {
    // The number text of the screens: a sign place first, no 0 before the
    // mark (" 12.5", " .5", "-3").
    NumberText,
    // The digits alone, a 0 before the mark ("12,5", "0,5", "-3").
    Plain,
  };
  Form form;
  char mark;
};

// The screens that show points with a point: the basic data, the student
// form and its check window, the change screens, the lists, the card index,
// the evaluation of the tasks.
inline constexpr TenthsStyle kScreenStyle{TenthsStyle::Form::NumberText, '.'};
// The evaluation printout, which puts the screens' number text on paper.
inline constexpr TenthsStyle kPrintoutStyle{TenthsStyle::Form::NumberText, '.'};
// The test file: the number text its lines have always held (" 12.5").
inline constexpr TenthsStyle kFileStyle{TenthsStyle::Form::NumberText, '.'};
// The block after the students' lines of a test file ("maximum 3 0.5").
inline constexpr TenthsStyle kExtrasStyle{TenthsStyle::Form::Plain, '.'};
// The words set aside beside a rescue ("höchstens 12.5 Punkte").
inline constexpr TenthsStyle kSetAsideStyle{TenthsStyle::Form::Plain, '.'};
// The grid of points: its head, its cells and its sums.
inline constexpr TenthsStyle kGridStyle{TenthsStyle::Form::Plain, ','};
// The result slips: points, maxima and the share.
inline constexpr TenthsStyle kSlipStyle{TenthsStyle::Form::Plain, ','};
// The class list with grades: sums and shares.
inline constexpr TenthsStyle kClassListStyle{TenthsStyle::Form::Plain, ','};
// The CSV export: every number of points (a spreadsheet set to German reads
// the comma).
inline constexpr TenthsStyle kCsvStyle{TenthsStyle::Form::Plain, ','};
// The tendency rule's band in its text ("je 1,5 Punkte am Rand der Notenstufe").
inline constexpr TenthsStyle kTendencyRuleStyle{TenthsStyle::Form::Plain, ','};
// The refusals of typed points, said alike in the student form and the
// grid: with the comma the teacher types and the grid's head shows.
inline constexpr TenthsStyle kMessageStyle{TenthsStyle::Form::Plain, ','};

// A number of tenths (points, or a share in tenths of a percent) in the
// style of an output: no decimal for a whole number, else one.
std::string TenthsText(int64_t tenths, TenthsStyle style);

}  // namespace zeva::core
