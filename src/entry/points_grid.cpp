// SPDX-License-Identifier: GPL-3.0-or-later
#include "entry/points_grid.h"

#include <algorithm>
#include <string>

#include "base/numtext.h"
#include "core/results.h"
#include "entry/students.h"
#include "app/messages.h"
#include "ui/kit.h"

namespace zeva::entry {

using ui::Cp;

namespace {

// Rows 4..22 hold students; the cells begin at column 19, five wide; the
// sum, share and grade take columns 63..80.
constexpr int kFirstRow = 4;
constexpr int kVisibleRows = 19;
constexpr int kFirstCellCol = 19;
constexpr int kCellWidth = 5;
constexpr int kVisibleColumns = 9;
constexpr int kTailCol = 63;
constexpr int kMessageRow = 23;
constexpr int kKeysRow = 24;
constexpr size_t kMaxTyped = 5;

constexpr uint8_t kBody = 0x1F;
constexpr uint8_t kHead = 0x1E;
constexpr uint8_t kOther = 0x17;  // a student who did not write
constexpr uint8_t kCurrent = 0x2F;
constexpr uint8_t kTyping = 0x4F;
constexpr uint8_t kMessage = 0x1E;

// Points with the German decimal comma: "12" or "12,5".
std::string CommaText(int64_t tenths) {
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text.append(",").append(std::to_string(tenths % 10));
  return text;
}

std::string RightAligned(std::string text, size_t width) {
  if (text.size() >= width) return text.substr(0, width);
  return std::string(width - text.size(), ' ') + text;
}

std::string LeftAligned(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

class Grid {
 public:
  explicit Grid(Zeva& z) : z_(z), t_(z.exam) {}

  void Run() {
    for (;;) {
      Draw();
      const ui::Event e = z_.kit.GetEvent();
      if (e.kind == ui::Event::Kind::MouseDown) {
        Click(e.row, e.col);
        continue;
      }
      if (!Key(e.key)) return;
    }
  }

 private:
  Zeva& z_;
  Exam& t_;
  int student_ = 1;
  int column_ = 1;
  int top_ = 1;      // the student on the first visible row
  int left_ = 1;     // the task column on the first visible cell
  bool typing_ = false;
  bool refused_ = false;  // the typed value was refused: the next digit starts anew
  std::string typed_;
  std::string message_;

  int Students() const { return t_.StudentCount; }
  int Columns() const { return t_.ColumnCount(); }

  void Put(int row, int col, const std::string& text, uint8_t attr) {
    for (size_t i = 0; i < text.size() && col + static_cast<int>(i) <= 80; ++i)
      z_.kit.screen().Put(row, col + static_cast<int>(i), static_cast<uint8_t>(text[i]), attr);
  }

  // False when the grid ends.
  bool Key(uint16_t key) {
    const uint8_t ch = ui::KeyChar(key);
    if (key == ui::kKeyEsc) {
      if (!typing_) return false;
      // Esc drops what is being typed; the cell keeps its value.
      typing_ = refused_ = false;
      typed_.clear();
      message_.clear();
      return true;
    }
    if (key == ui::kKeyEnter) {
      if (Take()) Advance();
      return true;
    }
    if (key == ui::kKeyBackspace) {
      refused_ = false;
      if (typing_ && !typed_.empty()) typed_.pop_back();
      return true;
    }
    if ((ch >= '0' && ch <= '9') || ch == ',' || ch == '.') {
      // A typed value replaces the cell.
      if (!typing_ || refused_) {
        typing_ = true;
        typed_.clear();
      }
      refused_ = false;
      if (typed_.size() < kMaxTyped) typed_.push_back(static_cast<char>(ch));
      else z_.kit.Beep();
      message_.clear();
      return true;
    }
    if (ch == 'f' || ch == 'F') {
      if (!Take()) return true;
      ToggleAbsent();
      return true;
    }
    int student = student_, column = column_;
    switch (key) {
      case ui::kKeyUp: --student; break;
      case ui::kKeyDown: ++student; break;
      case ui::kKeyLeft: --column; break;
      case ui::kKeyRight: ++column; break;
      case ui::kKeyTab:
        if (++column > Columns() && student < Students()) column = 1, ++student;
        break;
      case ui::kKeyShiftTab:
        if (--column < 1 && student > 1) column = Columns(), --student;
        break;
      case ui::kKeyHome: column = 1; break;
      case ui::kKeyEnd: column = Columns(); break;
      case ui::kKeyPgUp: student -= kVisibleRows; break;
      case ui::kKeyPgDn: student += kVisibleRows; break;
      default: return true;
    }
    MoveTo(student, column);
    return true;
  }

  // Any move takes what is typed first; a refused value stays in its cell.
  void MoveTo(int student, int column) {
    if (!Take()) return;
    student_ = std::clamp(student, 1, Students());
    column_ = std::clamp(column, 1, Columns());
  }

  void Click(int row, int col) {
    if (row < kFirstRow || row >= kFirstRow + kVisibleRows || col < kFirstCellCol) return;
    const int student = top_ + row - kFirstRow;
    const int cell = (col - kFirstCellCol) / kCellWidth;
    if (student > Students() || cell >= kVisibleColumns || left_ + cell > Columns()) return;
    MoveTo(student, left_ + cell);
  }

  // Enter: along the row, then to the next student's first task, passing
  // over the absent.
  void Advance() {
    if (column_ < Columns()) {
      ++column_;
      return;
    }
    for (int s = student_ + 1; s <= Students(); ++s) {
      if (t_.Mark[s] == StudentMark::Absent) continue;
      student_ = s;
      column_ = 1;
      return;
    }
  }

  // Takes the typed value into the test; false (with a beep and a message)
  // when it is no number of points or above the task's maximum. Nothing
  // typed is nothing to take.
  bool Take() {
    if (!typing_) return true;
    if (typed_.empty()) {
      typing_ = false;
      return true;
    }
    const std::optional<int> tenths = CellTenths(typed_);
    if (!tenths) return Refuse(Cp(" Punkte: eine Zahl mit höchstens einer Nachkommastelle ! "));
    const Tenths points(*tenths);
    // The one rule of the student form.
    if (!WithinMaximum(t_, column_, points)) return Refuse(TooManyPointsText(t_, column_));
    t_.Points[student_][column_] = points;
    t_.Mark[student_] = StudentMark::Marked;  // the first point entered marks the student
    typing_ = refused_ = false;
    typed_.clear();
    message_.clear();
    return true;
  }

  bool Refuse(const std::string& message) {
    z_.kit.Beep();
    refused_ = true;
    message_ = message;
    return false;
  }

  // Absent and back: back, a student with points is marked again, one
  // without has no points yet.
  void ToggleAbsent() {
    StudentMark& mark = t_.Mark[student_];
    if (mark != StudentMark::Absent) {
      mark = StudentMark::Absent;
      return;
    }
    mark = StudentMark::Unmarked;
    for (int c = 1; c <= Columns(); ++c)
      if (t_.Points[student_][c] != Tenths()) mark = StudentMark::Marked;
  }

  void Scroll() {
    if (student_ < top_) top_ = student_;
    if (student_ >= top_ + kVisibleRows) top_ = student_ - kVisibleRows + 1;
    if (column_ < left_) left_ = column_;
    if (column_ >= left_ + kVisibleColumns) left_ = column_ - kVisibleColumns + 1;
  }

  std::string ColumnTitle(int c) const { return c > t_.TaskCount() ? std::string("Zus.") : std::string("A").append(std::to_string(c)); }

  void Draw() {
    Scroll();
    ui::Screen& s = z_.kit.screen();
    s.SetColor(15, 1);
    s.Clear();
    const Results r(t_);
    Put(1, 1, LeftAligned(Cp(" Punktetabelle: ") + t_.TestName + " " + t_.ClassName, 80), 0x70);
    const int shown = std::min(kVisibleColumns, Columns() - left_ + 1);
    Put(2, 1, left_ > 1 ? " Nr Name        \xAE" : " Nr Name", kHead);
    Put(3, 1, Cp("    höchstens"), kHead);
    for (int i = 0; i < shown; ++i) {
      const int c = left_ + i;
      const int col = kFirstCellCol + i * kCellWidth;
      Put(2, col, RightAligned(ColumnTitle(c), kCellWidth - 1), kHead);
      Put(3, col, RightAligned(CommaText(t_.MaxTenths(c)), kCellWidth - 1), kHead);
    }
    Put(2, kTailCol, " Summe Anteil Note", kHead);
    if (left_ + shown <= Columns()) Put(2, kTailCol, "\xAF", kHead);
    Put(3, kTailCol, RightAligned(CommaText(t_.TotalTenths()), 6), kHead);

    for (int row = 0; row < kVisibleRows; ++row) {
      const int st = top_ + row;
      if (st > Students()) break;
      DrawStudent(r, st, kFirstRow + row, shown);
    }

    std::string status = Cp(" Schülerzahl :") + NumText(r.WriterCount());
    if (!r.Absent().empty()) status += "   fehlt :" + NumText(static_cast<int>(r.Absent().size()));
    if (!r.Unmarked().empty()) status += "   ohne Punkte :" + NumText(static_cast<int>(r.Unmarked().size()));
    Put(kMessageRow, 1, LeftAligned(message_.empty() ? status : message_, 80), message_.empty() ? kBody : kMessage);
    Put(kKeysRow, 1,
        LeftAligned(Cp(" Enter übernimmt   Pfeile, Tab, Pos1, Ende, Bild bewegen   f fehlt   Esc zurück"), 80),
        0x70);
  }

  void DrawStudent(const Results& r, int st, int row, int shown) {
    const bool wrote = r.Wrote(st);
    const uint8_t attr = wrote ? kBody : kOther;
    const std::string name = t_.LastName[st] + (t_.FirstName[st].empty() ? "" : ", " + t_.FirstName[st]);
    Put(row, 1, RightAligned(std::to_string(st), 3) + " " + LeftAligned(name, 13) + " ", attr);
    for (int i = 0; i < shown; ++i) {
      const int c = left_ + i;
      const bool current = st == student_ && c == column_;
      std::string cell = t_.Mark[st] == StudentMark::Marked ? CommaText(t_.Points[st][c].count()) : "";
      if (current && typing_) cell = typed_;
      cell = RightAligned(cell, kCellWidth - 1) + " ";
      Put(row, kFirstCellCol + i * kCellWidth, cell, current ? (typing_ ? kTyping : kCurrent) : attr);
      if (current) {
        ui::Screen& s = z_.kit.screen();
        s.Locate(row, kFirstCellCol + i * kCellWidth + kCellWidth - 2);
      }
    }
    if (!wrote) {
      Put(row, kTailCol, LeftAligned(std::string(" ") + MarkWord(t_.Mark[st]), 18), attr);
      return;
    }
    const double share = Round(r.Share(st), 1);
    std::string shareText = NumText(share);
    std::replace(shareText.begin(), shareText.end(), '.', ',');
    while (!shareText.empty() && shareText.front() == ' ') shareText.erase(0, 1);
    Put(row, kTailCol,
        RightAligned(CommaText(static_cast<int64_t>(Round(10 * r.PointSum(st), 0))), 6) +
            RightAligned(shareText + "%", 7) + RightAligned(std::to_string(r.Grade(st)), 5),
        attr);
  }
};

}  // namespace

std::optional<int> CellTenths(std::string_view text) {
  int whole = 0, digits = 0, tenth = 0, decimals = 0;
  bool point = false;
  for (char c : text) {
    if (c == ',' || c == '.') {
      if (point) return std::nullopt;
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (point) {
        if (++decimals > 1) return std::nullopt;
        tenth = c - '0';
      } else {
        if (++digits > 4) return std::nullopt;
        whole = whole * 10 + (c - '0');
      }
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 && decimals == 0) return std::nullopt;
  return whole * 10 + tenth;
}

void PointsGrid(Zeva& z) {
  if (z.exam.TotalPoints == 0) Refuse(z, Cp("Bitte erst die Grundgrößen eingeben !"));
  if (z.exam.StudentCount == 0) Refuse(z, Cp("Erst Schüler eingeben oder eine Klassenliste einlesen !"));
  z.kit.screen().cursorVisible = false;
  Grid(z).Run();
}

}  // namespace zeva::entry
