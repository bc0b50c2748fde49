// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/csv_export.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "base/cp437.h"
#include "base/numtext.h"
#include "core/point_text.h"
#include "core/results.h"

namespace zeva::store {

namespace {

// Builds the results of a test as one CSV string in memory: test data and grade limits, then a
// table of students, then sums, grade counts and averages. CsvExportBytes takes its input from an
// Exam and from the Results computed from it, and appends line by line to a Rows buffer. Texts are
// escaped by CsvText and numbers formatted by CsvNumber before they get there, since Rows only
// joins fields. ParseClassList recognises such a file by its labels and blank lines, so these are
// shared between writer and reader.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Texts of the program are CP437; the file is UTF-8.
std::string Text(const std::string& cp437) { return CsvText(Cp437ToUtf8(cp437)); }

// A date stays as it is: a spreadsheet takes "12.03.26" for the date it is.
std::string DateText(const std::string& cp437) { return CsvText(Cp437ToUtf8(cp437), false); }

// A text of nothing but digits and the marks of a number ("2-", "1+",
// "3,5", "10") is read by a spreadsheet as a number, and "2-" becomes -2.
// As the formula ="2-" it arrives as the text it is, in Calc as in a
// spreadsheet that opens CSV as Excel does; no other character can be in
// it, so the formula is never more than that text.
bool LooksLikeANumber(std::string_view text) {
  bool digit = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') digit = true;
    else if (std::string_view(" .,+-%/:eE").find(c) == std::string_view::npos) return false;
  }
  return digit;
}

std::string TextFormula(std::string_view text) { return "\"=\"\"" + std::string(text) + "\"\"\""; }

class Rows {
 public:
  Rows() { out_ += kBom; }
  // Joins the fields as they are: one holding a bare semicolon would shift the columns after it,
  // so free text has to pass through Text first.
  void Add(const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) out_ += ';';
      out_ += fields[i];
    }
    out_ += "\r\n";
  }
  void Blank() { out_ += "\r\n"; }
  // Moves the buffer out, so it comes last, after the final Add.
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

}  // namespace

// Whole values below 1e15 print without decimals, others with up to 15 significant digits; the
// point then becomes a comma: 12.0 gives "12", 2.5 gives "2,5".
std::string CsvNumber(double value) {
  if (value == 0) value = 0;  // no "-0"
  char buf[40];
  if (value == std::floor(value) && std::fabs(value) < 1e15)
    std::snprintf(buf, sizeof buf, "%.0f", value);
  else
    std::snprintf(buf, sizeof buf, "%.15g", value);
  std::string s = buf;
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

std::string CsvGradeText(std::string_view text) { return TextFormula(text); }

std::string CsvText(std::string_view utf8, bool keepNumbersText) {
  std::string value(utf8);
  // A spreadsheet would run these as a formula (or start a formula with
  // them after a blank cell); the apostrophe keeps the field a text.
  if (!value.empty() && std::string_view("=+-@\t\r").find(value[0]) != std::string_view::npos)
    value.insert(value.begin(), '\'');
  else if (keepNumbersText && LooksLikeANumber(value))
    return TextFormula(value);
  if (value.find_first_of(";\"\r\n") == std::string::npos) return value;
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string CsvExportBytes(const Exam& t) {
  Rows rows;
  const int columns = t.ColumnCount();
  const int students = t.StudentCount;
  const Results r(t);

  rows.Add({"Name der Arbeit", Text(t.TestName)});
  rows.Add({"Thema der Arbeit", Text(t.TestTopic)});
  rows.Add({"Datum der Arbeit", DateText(t.TestDate)});
  rows.Add({"Name der Klasse", Text(t.ClassName)});
  rows.Add({"Maßstab", Text(t.ScaleName)});
  const GradingSystem system = t.Grading;
  if (system == GradingSystem::Points) {
    rows.Add({"Notensystem", "Notenpunkte 0-15"});
    for (int n = 15; n >= 1; --n)
      rows.Add({std::to_string(n) + (n == 1 ? " Punkt ab %" : " Punkte ab %"), CsvNumber(t.Key[static_cast<size_t>(15 - n)])});
  } else {
    for (int g = 1; g <= 5; ++g) rows.Add({"Note " + std::to_string(g) + " ab %", CsvNumber(t.GradeLimit(g))});
    if (system == GradingSystem::Tendency) rows.Add({"Notensystem", Text(TendencyRuleText(t.Tendency))});
  }
  rows.Blank();

  // The table: one column per task column, the bonus task last.
  std::vector<std::string> head = {"Nr.", "Nachname", "Vorname"};
  for (int c = 1; c <= columns; ++c)
    head.push_back(c > t.TaskCount() ? std::string("Zusatzaufgabe") : "Aufgabe " + std::to_string(c));
  head.insert(head.end(), {"Punktsumme", "Anteil in %"});
  if (system == GradingSystem::Points) head.push_back("Notenpunkte");
  head.push_back("Note");
  rows.Add(head);

  std::vector<std::string> max = {"", "erreichbare Punkte", ""};
  for (int c = 1; c <= columns; ++c) max.push_back(TenthsText(t.MaxTenths(c), kCsvStyle));
  max.push_back(TenthsText(r.TotalTenths(), kCsvStyle));
  rows.Add(max);

  for (int s = 1; s <= students; ++s) {
    std::vector<std::string> row = {std::to_string(s), Text(t.LastName[s]), Text(t.FirstName[s])};
    if (!r.Wrote(s)) {
      // No points, no sum, no grade: "fehlt" for the absent, empty cells
      // for a student not yet marked.
      row.resize(row.size() + static_cast<size_t>(columns) + (system == GradingSystem::Points ? 3 : 2));
      row.push_back(t.Mark[s] == StudentMark::Absent ? "fehlt" : "");
      rows.Add(row);
      continue;
    }
    for (int c = 1; c <= columns; ++c) row.push_back(TenthsText(t.Points[s][c].count(), kCsvStyle));
    row.push_back(TenthsText(r.PointTenths(s), kCsvStyle));
    row.push_back(CsvNumber(Round(r.Share(s), 2)));
    if (system == GradingSystem::Points) row.push_back(r.GradeText(s));
    // A grade with a tendency is a text ("2-", "1+", and so "2" beside
    // them); whole grades and Notenpunkte are numbers.
    row.push_back(system == GradingSystem::Tendency ? CsvGradeText(r.GradeText(s)) : std::to_string(r.Grade(s)));
    rows.Add(row);
  }
  rows.Blank();

  // Task sums and shares under their columns, the whole test under the sum.
  std::vector<std::string> sums = {"", "Punktsumme", ""};
  std::vector<std::string> shares = {"", "Anteil in %", ""};
  for (int c = 1; c <= columns; ++c) {
    sums.push_back(TenthsText(r.TaskTenths(c), kCsvStyle));
    shares.push_back(r.TaskMaxTotal(c) > 0 ? CsvNumber(Round(r.TaskShare(c), 2)) : "");
  }
  sums.push_back(TenthsText(r.GivenTenths(), kCsvStyle));
  shares.push_back(r.MaxTotal() > 0 ? CsvNumber(Round(r.GivenShare(), 2)) : "");
  rows.Add(sums);
  rows.Add(shares);
  rows.Blank();

  if (system == GradingSystem::Whole) {
    rows.Add({"Note", "Anzahl"});
    for (int g = 1; g <= 6; ++g) rows.Add({std::to_string(g), std::to_string(r.GradeCount(g))});
    rows.Add({"Durchschnitt", r.WriterCount() > 0 ? CsvNumber(RoundHalfUp(100 * r.Average()) / 100) : ""});
    return rows.Take();
  }
  rows.Add({system == GradingSystem::Points ? "Notenpunkte" : "Note", "Anzahl"});
  for (const auto& [label, count] : GradeMirror(r))
    rows.Add({system == GradingSystem::Tendency ? CsvGradeText(label) : label, std::to_string(count)});
  const double average = r.WriterCount() > 0 ? SystemAverage(r) : 0;
  rows.Add({"Durchschnitt", r.WriterCount() > 0 ? CsvNumber(RoundHalfUp(100 * average) / 100) : ""});
  if (system == GradingSystem::Points)
    rows.Add({"entspricht Note",
              r.WriterCount() > 0 ? CsvNumber(RoundHalfUp(100 * GradeForAverageNotenpunkte(average)) / 100) : ""});
  return rows.Take();
}

}  // namespace zeva::store
