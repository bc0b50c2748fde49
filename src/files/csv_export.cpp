/*
 * Builds a test's results as one semicolon-separated text in memory and returns it as a string.
 * CsvExportBytes goes from the test's details through the student table, the task totals and the
 * grade counts to the average, gathering the sums for the later blocks while it writes the student
 * rows. Numbers pass through CsvNumber and the test's own texts through Text, so a field is
 * already in its final form when Rows joins it.
 */
#include "files/csv_export.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "base/cp437.h"
#include "base/numtext.h"
#include "scales/grade.h"

namespace zeva {

namespace {

// The UTF-8 byte order mark, by which a spreadsheet can tell the encoding.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Texts of the program are CP437; the file is UTF-8.
std::string Text(const std::string& cp437) { return CsvText(Cp437ToUtf8(cp437)); }

// Fields are joined exactly as given: one that may hold a semicolon, a quote or a line break must
// go through CsvText first.
class Rows {
 public:
  Rows() { out_ += kBom; }
  void Add(const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) out_ += ';';
      out_ += fields[i];
    }
    out_ += "\r\n";
  }
  void Blank() { out_ += "\r\n"; }
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

}  // namespace

// Uses a decimal comma, which is free because fields are split by semicolons: 12.0 gives "12" and
// 2.5 gives "2,5". Whole values below 1e15 are printed without an exponent.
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

std::string CsvText(std::string_view utf8) {
  std::string value(utf8);
  // A spreadsheet would run these as a formula (or start a formula with
  // them after a blank cell); the apostrophe keeps the field a text.
  if (!value.empty() && std::string_view("=+-@\t\r").find(value[0]) != std::string_view::npos)
    value.insert(value.begin(), '\'');
  // Tested after the apostrophe is added, so that it ends up inside the quotes. Inner quotes are
  // doubled: a;"b becomes "a;""b".
  if (value.find_first_of(";\"\r\n") == std::string::npos) return value;
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string CsvExportBytes(const TestData& t) {
  Rows rows;
  const int columns = t.ColumnCount();
  const int students = t.StudentCount;
  

  rows.Add({"Name der Arbeit", Text(t.TestName)});
  rows.Add({"Thema der Arbeit", Text(t.TestTopic)});
  rows.Add({"Datum der Arbeit", Text(t.TestDate)});
  rows.Add({"Name der Klasse", Text(t.ClassName)});
  rows.Add({"Maßstab", Text(t.ScaleName)});
  for (int g = 1; g <= 5; ++g) rows.Add({"Note " + std::to_string(g) + " ab %", CsvNumber(t.GradeLimit(g))});
  rows.Blank();

  // The table: one column per task column, the bonus task last.
  std::vector<std::string> head = {"Nr.", "Nachname", "Vorname"};
  for (int c = 1; c <= columns; ++c)
    head.push_back(c > t.TaskCount() ? std::string("Zusatzaufgabe") : "Aufgabe " + std::to_string(c));
  head.insert(head.end(), {"Punktsumme", "Anteil in %", "Note"});
  rows.Add(head);

  std::vector<std::string> max = {"", "erreichbare Punkte", ""};
  for (int c = 1; c <= columns; ++c) max.push_back(CsvNumber(t.MaxPoints(c)));
  max.push_back(CsvNumber(t.TotalPoints));
  rows.Add(max);

  // Both vectors are indexed from 1 like the test's columns and grades, so slot 0 is spare and
  // grade 6 still fits.
  std::vector<double> taskSum(static_cast<size_t>(columns) + 1, 0.0);
  std::vector<int> gradeCount(7, 0);
  double given = 0;
  for (int s = 1; s <= students; ++s) {
    std::vector<std::string> row = {std::to_string(s), Text(t.LastName[s]), Text(t.FirstName[s])};
    for (int c = 1; c <= columns; ++c) {
      row.push_back(CsvNumber(t.Points[s][c]));
      taskSum[static_cast<size_t>(c)] += t.Points[s][c];
      given += t.Points[s][c];
    }
    const int grade = GradeOf(t, s);
    ++gradeCount[static_cast<size_t>(grade)];
    row.push_back(CsvNumber(t.PointSum[s]));
    row.push_back(CsvNumber(Round(Share(t.PointSum[s], t.TotalPoints), 2)));
    row.push_back(std::to_string(grade));
    rows.Add(row);
  }
  rows.Blank();

  // Task sums and shares under their columns, the whole test under the sum.
  std::vector<std::string> sums = {"", "Punktsumme", ""};
  std::vector<std::string> shares = {"", "Anteil in %", ""};
  for (int c = 1; c <= columns; ++c) {
    sums.push_back(CsvNumber(taskSum[static_cast<size_t>(c)]));
    // With 20 students and 5 points possible, 100 can be reached, so a sum of 63 gives 63 %.
    // Without students or maximum points the field stays empty, which avoids a division by zero.
    const double possible = static_cast<double>(students) * t.MaxPoints(c);
    shares.push_back(possible > 0 ? CsvNumber(Round(100 * taskSum[static_cast<size_t>(c)] / possible, 2)) : "");
  }
  sums.push_back(CsvNumber(given));
  const double possible = static_cast<double>(students) * t.TotalPoints;
  shares.push_back(possible > 0 ? CsvNumber(Round(100 * given / possible, 2)) : "");
  rows.Add(sums);
  rows.Add(shares);
  rows.Blank();

  rows.Add({"Note", "Anzahl"});
  double weighted = 0;
  for (int g = 1; g <= 6; ++g) {
    rows.Add({std::to_string(g), std::to_string(gradeCount[static_cast<size_t>(g)])});
    weighted += g * gradeCount[static_cast<size_t>(g)];
  }
  // Grades 1, 2 and 2 give 5 / 3, written as 1,67; without students the field is empty.
  rows.Add({"Durchschnitt", students > 0 ? CsvNumber(RoundHalfUp(100 * (weighted / students)) / 100) : ""});
  return rows.Take();
}

}  // namespace zeva
