// SPDX-License-Identifier: GPL-3.0-or-later
// The results of a test as a CSV file for a spreadsheet in a German locale:
// UTF-8 with a byte-order mark, ";" between fields, a decimal comma, CR LF,
// fields quoted where they hold ";", a quotation mark or a line end.
//
// Rows: a header block (the four texts of the test, the scale and its five
// limits), the table with one row per student in entry order (number, last
// name, first name, the points of each task column, point sum, share in
// percent, grade) under a row of the obtainable points, the task sums and
// shares under their columns, then the grade counts and the mean grade.
// Shares and the mean are rounded to two places as the screens show them;
// the grades come from the grade rule. Numbers are numbers; grades with a
// tendency and texts a spreadsheet would take for a number are written so
// that they arrive as texts.
#pragma once

#include <string>
#include <string_view>

#include "store/layer.h"
#include "core/exam.h"

namespace zeva::store {

// The bytes of the CSV file for test t. Run-time error 11 for students
// without obtainable points (no share can be formed).
std::string CsvExportBytes(const Exam& t);

// A number as a German spreadsheet reads it: "7,5", "12", "0,25".
std::string CsvNumber(double value);

// One text field: a text that a spreadsheet would take for a formula gets
// a leading apostrophe, one it would take for a number ("2-", "10") is
// written as a formula of the text (="2-") unless keepNumbersText is false,
// and the field is quoted where it needs it.
std::string CsvText(std::string_view utf8, bool keepNumbersText = true);

// A grade with a tendency ("2-", "1+", "3") as a text field that every
// spreadsheet shows as that text: the formula ="2-".
std::string CsvGradeText(std::string_view text);

}  // namespace zeva::store
