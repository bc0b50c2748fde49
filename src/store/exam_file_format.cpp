// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/exam_file_format.h"

#include <vector>

#include "base/cp437.h"
#include "base/error.h"
#include "base/fileio.h"
#include "core/point_text.h"
#include "base/numtext.h"
#include "store/exam_extras.h"

namespace zeva::store {

namespace {

constexpr int kMaxFileStudents = 40;

// The values of a file, one a line, in order.
class LineReader {
 public:
  explicit LineReader(std::string_view bytes) : lines_(SplitLines(bytes)) {}

  const std::vector<std::string>& Lines() const { return lines_; }
  size_t Next() const { return next_; }

  const std::string& Text() {
    if (next_ >= lines_.size()) Fail(kErrInputPastEnd);
    return lines_[next_++];
  }
  int16_t Integer() { return ToInt16(Number()); }
  // Points are held in tenths: a finer value goes to the nearest tenth, one
  // beyond the range of the tenths is an overflow.
  Tenths Point() { return TenthsOf(Number()); }

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;

  // A line that must hold a number and holds anything else (no digits,
  // letters after the number, "nan") makes the file damaged, not 0.
  double Number() {
    const std::string& line = Text();
    if (!IsNumberLine(line)) Fail(kErrTypeMismatch);
    return Val(line);
  }
};

// What the test holds beyond the described lines.
ExamExtras ExtrasOf(const Exam& t) {
  ExamExtras extras;
  for (int s = 1; s <= t.StudentCount; ++s) {
    if (!t.Wrote(s)) extras.Marks[s] = t.Mark[s];
    if (t.Id[s] != 0) extras.Ids[s] = t.Id[s];
  }
  for (int c = 1; c <= t.ColumnCount(); ++c)
    if (t.ExactMax[c] != 0) extras.MaxTenths[c] = t.ExactMax[c];
  extras.System = t.Grading;
  extras.Key = t.Key;
  extras.Tendency = t.Tendency;
  extras.Subject = t.Subject;
  extras.Unknown = t.KeptLines;
  return extras;
}

}  // namespace

int ExamFileLines(const Exam& t) {
  const int c = t.ColumnCount(), s = t.StudentCount;
  return c + 14 + s * 2 + s * c;
}

std::string ExamFileBytes(const Exam& t) {
  std::string out;
  auto text = [&](const std::string& value) {
    out += value;
    out += "\r\n";
  };
  auto integer = [&](int16_t value) { text(PrintText(static_cast<int>(value))); };
  auto point = [&](Tenths value) {
    text(TenthsText(value.count(), kFileStyle) + " ");
  };

  text(t.TestName);
  text(t.TestTopic);
  text(t.TestDate);
  text(t.ClassName);
  integer(t.TaskCount());
  integer(t.BonusPoints());
  integer(t.ColumnCount());
  integer(t.StudentCount);
  for (int g = 1; g <= 5; ++g) integer(t.GradeLimit(g));
  text(t.ScaleName);
  for (int c = 1; c <= t.ColumnCount(); ++c) integer(t.MaxPoints(c));
  for (int s = 1; s <= t.StudentCount; ++s) {
    text(t.FirstName[s]);
    text(t.LastName[s]);
    for (int c = 1; c <= t.ColumnCount(); ++c) point(t.Points[s][c]);
  }
  // After the last student's lines, where a reader of the lines above stops.
  out += ExamExtrasBytes(ExtrasOf(t));
  return out;
}

Exam ParseExamFile(std::string_view bytes, std::vector<FileNote>* notes) {
  LineReader in(bytes);
  Exam t;
  t.TestName = in.Text();
  t.TestTopic = in.Text();
  t.TestDate = in.Text();
  t.ClassName = in.Text();
  t.TaskCount() = in.Integer();
  t.BonusPoints() = in.Integer();
  t.ColumnCount() = in.Integer();
  const int students = in.Integer();
  const int columns = t.ColumnCount();
  // More columns than the basic data can enter would not fit the task
  // screens; such a file is refused like a count beyond the arrays.
  if (columns < 0 || columns > kMaxColumns || students < 0 || students > kMaxFileStudents) Fail(kErrSubscript);
  for (int g = 1; g <= 5; ++g) t.GradeLimit(g) = in.Integer();
  t.ScaleName = in.Text();

  long total = 0;
  for (int c = 1; c <= columns; ++c) {
    t.MaxPoints(c) = in.Integer();
    total += t.MaxPoints(c);
  }
  const size_t firstMaximum = in.Next() - static_cast<size_t>(columns);
  // A student of the described lines wrote the test; the block may say
  // otherwise, and give the identity.
  std::vector<Student> read(static_cast<size_t>(students));
  for (size_t s = 0; s < read.size(); ++s) {
    Student& student = read[s];
    student.FirstName = in.Text();
    student.LastName = in.Text();
    for (int c = 1; c <= columns; ++c) {
      const size_t line = in.Next();
      student.Points[c] = in.Point();
      if (notes && student.Points[c] < Tenths())
        notes->push_back({static_cast<int>(line + 1), in.Lines()[line],
                          NoteWords("negative Punkte: Sch\u00fcler " + std::to_string(s + 1) + ", Aufgabe " +
                                      std::to_string(c) + "\nkein Formular nimmt sie an"),
                          false});
    }
    student.Mark = StudentMark::Marked;
  }
  // With a bonus column the bonus points do not count towards the total.
  if (columns != t.TaskCount()) total -= t.BonusPoints();
  t.TotalPoints = ToInt16(static_cast<double>(total));

  ExamExtras extras = ParseExamExtras(in.Lines(), in.Next(), columns, students, notes);
  for (const auto& [s, mark] : extras.Marks) read[static_cast<size_t>(s - 1)].Mark = mark;
  for (Student& student : read) AddStudent(t, std::move(student));
  // The identities as the file holds them: one that lacks its line stays
  // without one until the students are asked for again.
  for (const auto& [s, id] : extras.Ids) t.Id[s] = id;
  // A maximum with a half holds, rounded up, in its line; a line that no
  // longer matches was changed by a program without the block, and wins.
  for (const auto& [c, tenths] : extras.MaxTenths) {
    if (WholeMaximum(tenths) == t.MaxPoints(c)) {
      t.SetMaxTenths(c, tenths);
      continue;
    }
    const size_t line = firstMaximum + static_cast<size_t>(c) - 1;
    if (notes)
      notes->push_back({static_cast<int>(line + 1), in.Lines()[line],
                        NoteWords("H\u00f6chstpunkte Nr. " + std::to_string(c) + " passen nicht zu \"maximum " +
                                    std::to_string(c) + " " + std::to_string(tenths / 10) + "." +
                                    std::to_string(tenths % 10) + "\"\nes gilt " +
                                    std::to_string(t.MaxPoints(c)) + ", wie die Zeile sagt"),
                        true});
  }
  t.Grading = extras.System;
  t.Key = extras.Key;
  t.Tendency = extras.Tendency;
  t.Subject = extras.Subject;
  for (std::string& line : extras.Unknown) t.KeptLines.push_back(std::move(line));

  // Shares and task statistics divide by these; refuse them now rather than
  // on some later screen.
  for (int c = 1; c <= columns; ++c)
    if (t.MaxPoints(c) == 0) Fail(kErrDivisionByZero);
  // A test of names without basic data yet ("Neue Arbeit" with the names
  // kept) has no columns: nothing divides by its total before the basic data.
  if (columns > 0 && students > 0 && !t.HasBasicData()) Fail(kErrDivisionByZero);
  return t;
}

}  // namespace zeva::store
