#include "store/exam_file_format.h"

#include <cmath>
#include <vector>

#include "base/error.h"
#include "base/fileio.h"
#include "base/numtext.h"

namespace zeva {

namespace {

constexpr int kMaxFileStudents = 40;
// The largest value whose 15-digit number text reads back as a double.
constexpr double kMaxStoredPoint = 1.79769313486231e308;

// A number text as the program writes it, blanks around it allowed: a sign,
// digits with or without a point (at least one digit), and an exponent
// with E or D.
bool IsNumberLine(std::string_view line) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0, end = line.size();
  while (i < end && blank(line[i])) ++i;
  while (end > i && blank(line[end - 1])) --end;
  if (i < end && (line[i] == '+' || line[i] == '-')) ++i;
  size_t digits = 0;
  while (i < end && digit(line[i])) ++i, ++digits;
  if (i < end && line[i] == '.') {
    ++i;
    while (i < end && digit(line[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < end && (line[i] == 'E' || line[i] == 'e' || line[i] == 'D' || line[i] == 'd')) {
    ++i;
    if (i < end && (line[i] == '+' || line[i] == '-')) ++i;
    size_t exponent = 0;
    while (i < end && digit(line[i])) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == end;
}

// The values of a file, one a line, in order.
class LineReader {
 public:
  explicit LineReader(std::string_view bytes) : lines_(SplitLines(bytes)) {}

  const std::string& Text() {
    if (next_ >= lines_.size()) Fail(kErrInputPastEnd);
    return lines_[next_++];
  }
  int16_t Integer() { return ToInt16(Number()); }
  // A point value is saved as a number text of 15 digits, which would round
  // the largest doubles past the range: such a file could not be read again.
  double Point() {
    const double value = Number();
    if (std::fabs(value) > kMaxStoredPoint) Fail(kErrOverflow);
    return value;
  }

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
  auto point = [&](double value) {
    // The exponent form of a file carries the letter E.
    std::string number = PrintText(value);
    for (char& ch : number)
      if (ch == 'D') ch = 'E';
    text(number);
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
  return out;
}

Exam ParseExamFile(std::string_view bytes) {
  LineReader in(bytes);
  Exam t;
  t.TestName = in.Text();
  t.TestTopic = in.Text();
  t.TestDate = in.Text();
  t.ClassName = in.Text();
  t.TaskCount() = in.Integer();
  t.BonusPoints() = in.Integer();
  t.ColumnCount() = in.Integer();
  t.StudentCount = in.Integer();
  const int columns = t.ColumnCount(), students = t.StudentCount;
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
  for (int s = 1; s <= students; ++s) {
    t.FirstName[s] = in.Text();
    t.LastName[s] = in.Text();
    double sum = 0;
    for (int c = 1; c <= columns; ++c) {
      t.Points[s][c] = in.Point();
      sum += t.Points[s][c];
    }
    if (!std::isfinite(sum)) Fail(kErrOverflow);
    t.PointSum[s] = sum;
  }
  // With a bonus column the bonus points do not count towards the total.
  if (columns != t.TaskCount()) total -= t.BonusPoints();
  t.TotalPoints = ToInt16(static_cast<double>(total));

  // Shares and task statistics divide by these; refuse them now rather than
  // on some later screen.
  for (int c = 1; c <= columns; ++c)
    if (t.MaxPoints(c) == 0) Fail(kErrDivisionByZero);
  if (students > 0 && t.TotalPoints == 0) Fail(kErrDivisionByZero);
  return t;
}

}  // namespace zeva
