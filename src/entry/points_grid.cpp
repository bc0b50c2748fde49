// SPDX-License-Identifier: GPL-3.0-or-later
#include "entry/points_grid.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/numtext.h"
#include "base/text_fit.h"
#include "core/point_text.h"
#include "core/results.h"
#include "entry/students.h"
#include "app/messages.h"
#include "ui/kit.h"

namespace zeva::entry {

using ui::Cp;

namespace {

// In 80 x 25: rows 4..22 hold students; the number and the name take
// columns 1..17, the cells begin at column 19, five wide (four and a blank),
// nine of them; the sum, share and grade take columns 63..80 (58..80 with
// Notenpunkte, eight cells). A column whose
// values need more than four characters (a maximum above 100 with a decimal,
// a longer value being typed) is as wide as they are. The names take the room
// the cells leave before the tail, up to the longest name. A larger screen
// holds more rows and cells; the tail follows the last cell shown, never left
// of column 63 (58).
constexpr int kFirstRow = 4;
constexpr int kRowsBesides = 6;  // title, two heads, message, keys, a free last row
constexpr int kNameCol = 5;
constexpr int kLeastNameWidth = 13;
constexpr int kLeastCellWidth = 4;
// " Summe Anteil Note": the sum and the share take at least these many
// characters, and one more than their longest text, so that a blank always
// stands before each.
constexpr int kLeastSumWidth = 6;
constexpr int kLeastShareWidth = 7;
// Notenpunkte show the whole grade beside them, "11 P. (2)": five more.
constexpr int kPointsGradeWidth = 5;
// More than any value needs (999,9): a longer text is refused at Enter with
// the task's maximum, as any value above it.
constexpr size_t kMaxTyped = 6;

constexpr uint8_t kBody = 0x1F;
constexpr uint8_t kHead = 0x1E;
constexpr uint8_t kOther = 0x17;  // a student who did not write
constexpr uint8_t kCurrent = 0x2F;
constexpr uint8_t kTyping = 0x4F;
constexpr uint8_t kMessage = 0x1E;

// Points as the grid writes them: "12" or "12,5".
std::string CommaText(int64_t tenths) { return TenthsText(tenths, kGridStyle); }

class Grid {
 public:
  explicit Grid(Zeva& z) : z_(z), t_(z.exam) {}

  // The grid takes the device's room while it is shown and lays itself out
  // anew when the room changes; every screen after it is 80 x 25 again.
  void Run() {
    struct Room {
      ui::Kit& kit;
      explicit Room(ui::Kit& k) : kit(k) { kit.TakeDeviceRoom(); }
      ~Room() { kit.DefaultRoom(); }
    } room(z_.kit);
    for (;;) {
      Draw();
      const ui::Event e = z_.kit.GetEvent();
      if (e.kind == ui::Event::Kind::Resize) {
        z_.kit.TakeDeviceRoom();
        continue;
      }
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
  std::vector<int> width_;  // by column: the characters of its values
  int nameWidth_ = kLeastNameWidth;
  int sumWidth_ = kLeastSumWidth;
  int shareWidth_ = kLeastShareWidth;
  std::vector<std::string> names_;  // by student: the name as shown

  int Students() const { return t_.StudentCount; }
  int Columns() const { return t_.ColumnCount(); }

  // The layout follows the screen's size.
  int Width() const { return z_.kit.screen().cols(); }
  int VisibleRows() const { return z_.kit.screen().rows() - kRowsBesides; }
  int MessageRow() const { return kFirstRow + VisibleRows(); }
  int KeysRow() const { return MessageRow() + 1; }
  // The tail's first column is the last cell's trailing blank; it begins at
  // the latest here.
  int LastTailCol() const { return Width() - TailWidth() + 1; }
  // The grade in the test's system; Notenpunkte need a wider tail, and the
  // cells begin to scroll one column earlier in 80 x 25.
  int GradeWidth() const { return 5 + (t_.Grading == GradingSystem::Points ? kPointsGradeWidth : 0); }
  int TailWidth() const { return sumWidth_ + shareWidth_ + GradeWidth(); }
  int LeastTailCol() const { return 80 - TailWidth() + 1; }

  // The characters of column c's values: the longest that its maximum
  // allows, a longer one held (read from a file) and the text being typed.
  int ContentWidth(int c) const {
    const int32_t max = t_.MaxTenths(c);
    size_t width = std::max<size_t>(kLeastCellWidth, CommaText(max).size());
    // The largest whole part with a decimal: 99 for a maximum of 100, 100 for 100,5.
    if (max > 0) width = std::max(width, std::to_string((max - 1) / 10).size() + 2);
    for (int s = 1; s <= Students(); ++s)
      if (t_.Wrote(s)) width = std::max(width, CommaText(t_.Points[s][c].count()).size());
    if (typing_ && c == column_) width = std::max(width, typed_.size());
    return static_cast<int>(width);
  }

  std::string Name(int s) const {
    return t_.LastName[s] + (t_.FirstName[s].empty() ? "" : ", " + t_.FirstName[s]);
  }

  // The name in width characters. Too long, it gives up the first name
  // but its initial, then the end of the last name: "Schneider-Wagner,
  // Lena" becomes "Schneider-W., L". With keepEnd the middle of the last
  // name goes instead, "Langer-Nachname12, Max" becomes "Langer~e12, M", for
  // names that would else look the same.
  // firstChars keeps more of the first name, for students of one last name.
  std::string ShortName(int s, size_t width, bool keepEnd, size_t firstChars = 1) const {
    const std::string full = Name(s);
    if (full.size() <= width) return full;
    const std::string& last = t_.LastName[s];
    const std::string& first = t_.FirstName[s];
    const std::string initial = first.empty() ? "" : ", " + first.substr(0, firstChars);
    if (!first.empty() && last.size() + initial.size() + 1 <= width) return last + initial + ".";
    const size_t room = width - std::min(width, initial.size());
    if (last.size() <= room) return last + initial;
    constexpr size_t kEnd = 3;  // the last name's end that is kept
    if (room < kEnd + 2) return full.substr(0, width);
    if (keepEnd) return last.substr(0, room - kEnd - 1) + "~" + last.substr(last.size() - kEnd) + initial;
    return last.substr(0, room - 1) + "." + initial;
  }

  // The names as shown, every one cut to the name column's width.
  void ShortenNames() {
    const auto width = static_cast<size_t>(nameWidth_);
    names_.assign(static_cast<size_t>(Students()) + 1, std::string());
    std::map<std::string, int> seen;
    for (int s = 1; s <= Students(); ++s) ++seen[names_[static_cast<size_t>(s)] = ShortName(s, width, false)];
    for (int s = 1; s <= Students(); ++s)
      if (seen[names_[static_cast<size_t>(s)]] > 1) names_[static_cast<size_t>(s)] = ShortName(s, width, true);
    // Names still alike (one last name, first names of one initial) keep
    // more of the first name until they differ: "Schneide., Le", "Schneide., Lu".
    for (size_t first = 2; first < width; ++first) {
      std::map<std::string, int> alike;
      for (int s = 1; s <= Students(); ++s) ++alike[names_[static_cast<size_t>(s)]];
      bool changed = false;
      for (int s = 1; s <= Students(); ++s) {
        std::string& name = names_[static_cast<size_t>(s)];
        if (alike[name] < 2 || t_.FirstName[s].size() < first) continue;
        name = ShortName(s, width, false, first);
        changed = true;
      }
      if (!changed) break;
    }
  }

  // The widths of the columns and of the names, for the screen's size and
  // the values shown. The names are as long as the longest while every cell
  // and the tail fit beside them; else 13 characters, and the cells scroll.
  void Lay() {
    const Results r(t_);
    sumWidth_ = std::max(kLeastSumWidth, static_cast<int>(CommaText(t_.TotalTenths()).size()) + 1);
    shareWidth_ = kLeastShareWidth;
    for (int s = 1; s <= Students(); ++s)
      if (r.Wrote(s)) {
        sumWidth_ = std::max(sumWidth_, static_cast<int>(SumText(r, s).size()) + 1);
        shareWidth_ = std::max(shareWidth_, static_cast<int>(ShareText(r, s).size()) + 1);
      }
    width_.assign(static_cast<size_t>(Columns()) + 1, kLeastCellWidth);
    int cells = 0;
    for (int c = 1; c <= Columns(); ++c) {
      width_[static_cast<size_t>(c)] = ContentWidth(c);
      cells += CellWidth(c);
    }
    nameWidth_ = kLeastNameWidth;
    const int room = LastTailCol() - (kNameCol + kLeastNameWidth) - cells;
    if (room > 0) {
      int longest = 0;
      for (int s = 1; s <= Students(); ++s) longest = std::max(longest, static_cast<int>(Name(s).size()));
      nameWidth_ += std::clamp(longest - kLeastNameWidth, 0, room);
    }
    ShortenNames();
  }
  int ValueWidth(int c) const { return width_[static_cast<size_t>(c)]; }
  int CellWidth(int c) const { return ValueWidth(c) + 1; }

  int FirstCellCol() const { return kNameCol + nameWidth_ + 1; }
  // The columns from column first on that fit before the tail (one at least).
  int ColumnsFrom(int first) const {
    int col = FirstCellCol() - 1, n = 0;
    for (int c = first; c <= Columns(); ++c, ++n) {
      col += CellWidth(c);
      if (col > LastTailCol() && n > 0) break;
    }
    return n;
  }
  // Where the cell of column c begins, for a column in view.
  int CellCol(int c) const {
    int col = FirstCellCol();
    for (int i = left_; i < c; ++i) col += CellWidth(i);
    return col;
  }
  int TailCol() const {
    const int shown = ColumnsFrom(left_);
    return std::max(LeastTailCol(), CellCol(left_ + shown) - 1);
  }

  void Put(int row, int col, const std::string& text, uint8_t attr) {
    for (size_t i = 0; i < text.size() && col + static_cast<int>(i) <= Width(); ++i)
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
    if (key == ui::kKeyDel || (key == ui::kKeyBackspace && !typing_)) {
      EmptyCell();
      return true;
    }
    if (key == ui::kKeyBackspace) {
      refused_ = false;
      if (!typed_.empty()) typed_.pop_back();
      return true;
    }
    if (ch == 'f' || ch == 'F') {
      // While a value is being typed "f" is a slip of the finger: it neither
      // takes the value nor drops it.
      if (typing_) {
        z_.kit.Beep();
        message_ = Cp(" Erst den Wert mit Enter übernehmen oder mit Esc verwerfen ! ");
        return true;
      }
      SetAbsent(t_, student_, t_.Mark[student_] != StudentMark::Absent);
      message_.clear();  // a refusal said about the row before is over
      return true;
    }
    // Any other character is typed into the cell: what is no number ("-1",
    // "1e1") is refused at Enter as "1,,5" is, never dropped unseen.
    if (ch > ' ' && ch != 0x7F) {
      // An absent student gets no points until "f" takes the mark back.
      if (t_.Mark[student_] == StudentMark::Absent) {
        z_.kit.Beep();
        message_ = Cp(" Fehlt - erst mit f zurücknehmen ! ");
        return true;
      }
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
      case ui::kKeyPgUp: student -= VisibleRows(); break;
      case ui::kKeyPgDn: student += VisibleRows(); break;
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
    if (row < kFirstRow || row >= kFirstRow + VisibleRows()) return;
    const int student = top_ + row - kFirstRow;
    if (student > Students()) return;
    const int shown = ColumnsFrom(left_);
    for (int c = left_, start = FirstCellCol(); c < left_ + shown; start += CellWidth(c), ++c)
      if (col >= start && col < start + CellWidth(c)) {
        MoveTo(student, c);
        return;
      }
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
    const std::optional<Tenths> tenths = ReadPoints(typed_);
    if (!tenths) return Refuse(NotAPointMessage());
    // The one rule of the student form, and its message; the first point
    // entered marks the student.
    if (!SetPoint(t_, student_, column_, *tenths)) return Refuse(AboveMaximumMessage(t_, column_));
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

  // Entf: the cell's points are gone, and what is being typed with them. A
  // student without a point left has no points yet. The cells of a student
  // who did not write are empty already (an absent student keeps the points
  // for the way back).
  void EmptyCell() {
    typing_ = refused_ = false;
    typed_.clear();
    message_.clear();
    ClearPoint(t_, student_, column_);
  }

  // The current cell in view; no empty rows or cells after the last while
  // earlier ones are out of view (after the screen grew).
  void Scroll() {
    const int rows = VisibleRows();
    if (student_ < top_) top_ = student_;
    if (student_ >= top_ + rows) top_ = student_ - rows + 1;
    top_ = std::max(1, std::min(top_, Students() - rows + 1));
    left_ = std::clamp(left_, 1, std::max(1, Columns()));
    if (column_ < left_) left_ = column_;
    while (column_ >= left_ + ColumnsFrom(left_)) ++left_;
    while (left_ > 1 && ColumnsFrom(left_ - 1) > Columns() - left_ + 1) --left_;
  }

  std::string ColumnTitle(int c) const { return c > t_.TaskCount() ? std::string("Zus.") : std::string("A").append(std::to_string(c)); }

  void Draw() {
    Lay();
    Scroll();
    ui::Screen& s = z_.kit.screen();
    s.SetColor(15, 1);
    s.Clear();
    const Results r(t_);
    Put(1, 1, Fit(Cp(" Punktetabelle: ") + t_.TestName + " " + t_.ClassName, static_cast<size_t>(Width())),
        0x70);
    const int shown = ColumnsFrom(left_);
    const int tail = TailCol();
    Put(2, 1, " Nr Name", kHead);
    if (left_ > 1) Put(2, FirstCellCol() - 2, "\xAE", kHead);
    Put(3, 1, Cp("    höchstens"), kHead);
    for (int c = left_; c < left_ + shown; ++c) {
      const auto width = static_cast<size_t>(ValueWidth(c));
      Put(2, CellCol(c), Right(ColumnTitle(c), width), kHead);
      Put(3, CellCol(c), Right(CommaText(t_.MaxTenths(c)), width), kHead);
    }
    Put(2, tail,
        Right("Summe", static_cast<size_t>(sumWidth_)) + Right("Anteil", static_cast<size_t>(shareWidth_)) +
            Right("Note", static_cast<size_t>(GradeWidth())),
        kHead);
    if (left_ + shown <= Columns()) Put(2, tail, "\xAF", kHead);
    Put(3, tail, Right(CommaText(t_.TotalTenths()), static_cast<size_t>(sumWidth_)), kHead);

    for (int row = 0; row < VisibleRows(); ++row) {
      const int st = top_ + row;
      if (st > Students()) break;
      DrawStudent(r, st, kFirstRow + row, shown, tail);
    }

    std::string status = Cp(" Schülerzahl :") + NumText(r.WriterCount());
    if (!r.Absent().empty()) status += "   fehlt :" + NumText(static_cast<int>(r.Absent().size()));
    if (!r.Unmarked().empty()) status += "   ohne Punkte :" + NumText(static_cast<int>(r.Unmarked().size()));
    const auto width = static_cast<size_t>(Width());
    Put(MessageRow(), 1, Fit(message_.empty() ? status : message_, width), message_.empty() ? kBody : kMessage);
    Put(KeysRow(), 1,
        Fit(Cp(" Enter übernimmt   Pfeile, Tab, Pos1, Ende, Bild bewegen   f fehlt   Esc zurück"), width),
        0x70);
  }

  void DrawStudent(const Results& r, int st, int row, int shown, int tail) {
    const bool wrote = r.Wrote(st);
    const uint8_t attr = wrote ? kBody : kOther;
    Put(row, 1, Right(std::to_string(st), 3) + " " + Fit(names_[static_cast<size_t>(st)], static_cast<size_t>(nameWidth_)) + " ",
        attr);
    for (int c = left_; c < left_ + shown; ++c) {
      const bool current = st == student_ && c == column_;
      const int width = ValueWidth(c), col = CellCol(c);
      std::string cell = t_.Mark[st] == StudentMark::Marked ? CommaText(t_.Points[st][c].count()) : "";
      if (current && typing_) cell = typed_;
      cell = Right(cell, static_cast<size_t>(width)) + " ";
      Put(row, col, cell, current ? (typing_ ? kTyping : kCurrent) : attr);
      if (current) z_.kit.screen().Locate(row, col + width - 1);
    }
    if (!wrote) {
      Put(row, tail, Fit(std::string(" ") + MarkWord(t_.Mark[st]), static_cast<size_t>(TailWidth())), attr);
      return;
    }
    Put(row, tail,
        Right(SumText(r, st), static_cast<size_t>(sumWidth_)) +
            Right(ShareText(r, st), static_cast<size_t>(shareWidth_)) +
            Right(r.GradeLongText(st), static_cast<size_t>(GradeWidth())),
        attr);
  }

  static std::string SumText(const Results& r, int st) { return CommaText(r.PointTenths(st)); }
  // One decimal, half up on the exact fraction, as on the slips.
  static std::string ShareText(const Results& r, int st) { return CommaText(r.ShareTenthsOfPercent(st)) + "%"; }
};

}  // namespace

void PointsGrid(Zeva& z) {
  if (!z.exam.HasBasicData()) Refuse(z, Cp("Bitte erst die Grundgrößen eingeben !"));
  if (z.exam.StudentCount == 0) Refuse(z, Cp("Erst Schüler eingeben oder eine Klassenliste einlesen !"));
  z.kit.screen().cursorVisible = false;
  Grid(z).Run();
}

}  // namespace zeva::entry
