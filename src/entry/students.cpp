#include "entry/students.h"

#include <algorithm>
#include <cstdint>

#include "base/numtext.h"
#include "core/grade.h"
#include "app/messages.h"
#include "app/pick_list.h"
#include "app/run_form.h"
#include "ui/kit.h"

namespace zeva {

using ui::Cp;

namespace {

constexpr uint16_t kKeyNext = 0x0938;      // "8": Nächster Schüler
constexpr uint16_t kKeyChange = 0x0A39;    // "9": Schüler ändern / Verändern
constexpr uint16_t kKeyMenu = 0x3062;      // "b": zum Hauptmenü after an entry
constexpr uint16_t kKeyBackToMenu = 0x0837;  // "7": zum Hauptmenü on the change screen

const std::string& EntryCheckCaption() {
  static const std::string text = "Zur Kontrolle der Eingaben !";
  return text;
}

const std::string& ChangeCheckCaption() {
  static const std::string text = Cp("Zur Kontrolle der Änderung !");
  return text;
}

// The text of a point field: the number text, with ".0" after a whole number.
std::string PointFieldText(double points) {
  std::string text = NumText(points);
  if (points == Int(points)) text += ".0";
  return text;
}

// "A.Meier": the first letter of the first name, a point, the last name.
std::string ShortName(const Exam& t, int s) { return t.FirstName[s].substr(0, 1) + "." + t.LastName[s]; }

double SumOfPoints(const Exam& t, int s) {
  double sum = 0;
  for (int c = 1; c <= t.ColumnCount(); ++c) sum += t.Points[s][c];
  return sum;
}

void FillFieldTexts(Exam& t, int s) {
  for (int c = 1; c <= t.ColumnCount(); ++c) t.FieldText[c] = PointFieldText(t.Points[s][c]);
}

void TakeFieldTexts(Exam& t, int s) {
  for (int c = 1; c <= t.ColumnCount(); ++c) t.Points[s][c] = Val(t.FieldText[c]);
}

// Writes text at (row, col) at the cursor in the current colour.
void PrintLine(Zeva& z, int row, int col, std::string_view text) {
  z.kit.screen().Locate(row, col);
  z.kit.screen().Print(text);
}

// Keeps the test consistent while one student slot is being entered or
// changed: when the sequence is left early (F1, a run-time error), the
// destructor puts the slot back into a consistent state. The normal path
// calls Dismiss().
//
// A fresh slot (already counted in StudentCount) is taken back: names and
// points cleared, the sum 0, the count decremented. A slot that held a
// confirmed student (a change, or an entry repeated at once) gets back the
// names and points it had when the guard was made, and its sum is recomputed
// from them; a change is thus all or nothing.
class SlotGuard {
 public:
  enum class Kind { TakeBack, Restore };

  SlotGuard(Exam& t, int s, Kind kind)
      : t_(t), s_(s), kind_(kind), first_(t.FirstName[s]), last_(t.LastName[s]), points_(t.Points[s]) {}
  SlotGuard(const SlotGuard&) = delete;
  SlotGuard& operator=(const SlotGuard&) = delete;

  ~SlotGuard() {
    if (!armed_) return;
    try {
      if (kind_ == Kind::TakeBack) {
        t_.FirstName[s_].clear();
        t_.LastName[s_].clear();
        t_.PointSum[s_] = 0;
        const int columns = std::min<int>(t_.ColumnCount(), decltype(points_)::kHi);
        for (int c = 1; c <= columns; ++c) t_.Points[s_][c] = 0;
        if (t_.StudentCount == s_) --t_.StudentCount;
      } else {
        t_.FirstName[s_] = first_;
        t_.LastName[s_] = last_;
        t_.Points[s_] = points_;
        t_.PointSum[s_] = SumOfPoints(t_, s_);
      }
    } catch (...) {
      // A column count beyond the arrays: the slot is as far restored as the
      // arrays reach; a destructor must not throw.
    }
  }

  void Dismiss() { armed_ = false; }

 private:
  Exam& t_;
  int s_;
  Kind kind_;
  std::string first_, last_;
  Bounded<double, 0, 20> points_;
  bool armed_ = true;
};

// The check window without its final wait: the student's points, sum,
// share and provisional grade. Adds the points to PointSum(Current), which
// must be 0 before.
void DrawCheck(Zeva& z) {
  ui::Kit& kit = z.kit;
  Exam& t = z.exam;
  const int s = z.Current;
  const int height = std::max(t.ColumnCount() + 5, 9);
  kit.screen().SetColor(15, 1);
  kit.screen().Clear();
  kit.WinOpen(3, 3, height, 75, 31, 2, 2);
  kit.WinTitle(2, z.Caption, 31);
  if (z.Caption == ChangeCheckCaption()) kit.WinCloseBox();
  PrintLine(z, 5, 10,
            " Die Punkte von " + t.FirstName[s] + " " + t.LastName[s] + " (" + PrintText(s) + Cp(".Schüler) "));
  for (int c = 1; c <= t.ColumnCount(); ++c) {
    PrintLine(z, c + 6, 10, PrintText(c) + ".Aufgabe :" + PrintText(t.Points[s][c]) + "Punkte ");
    t.PointSum[s] = t.PointSum[s] + t.Points[s][c];
  }
  PrintLine(z, 7, 37, " Punktsumme :" + PrintText(t.PointSum[s]) + " ");
  const double share = Share(t.PointSum[s], t.TotalPoints);
  PrintLine(z, 8, 37, " Punkteanteil:" + PrintText(Round(share, 2)) + "% ");
  const int grade = GradeForShare(t, share);
  std::string line = Cp(" vorläufige Note : ") + std::to_string(grade);
  if (grade < 6) line += " ";
  PrintLine(z, 10, 37, line);
}

// After a change the check window waits for any key or click.
void WaitAndCloseCheck(Zeva& z) {
  z.kit.GetKey(-1);
  z.kit.WinClose();
}

}  // namespace

void NewStudent(Zeva& z) {
  ui::Kit& kit = z.kit;
  Exam& t = z.exam;
  bool again = false;  // the slot is entered again at once ("Schüler ändern")
  for (;;) {
    if (t.TotalPoints == 0) Refuse(z, Cp("Bitte erst die Grundgrößen eingeben !"));
    t.StudentCount = static_cast<int16_t>(t.StudentCount + 1);
    if (t.StudentCount > kMaxStudents) {
      t.StudentCount = static_cast<int16_t>(t.StudentCount - 1);
      Refuse(z, Cp("Maximal 36 Schüler !"));
    }
    const int s = t.StudentCount;
    SlotGuard guard(t, s, again ? SlotGuard::Kind::Restore : SlotGuard::Kind::TakeBack);
    again = false;
    FillFieldTexts(t, s);
    if (t.FirstName[s].empty())
      z.Caption = "Eingabe des " + NumText(s) + Cp(".Schülers !");
    else
      z.Caption = Cp("Sofortänderung von ") + ShortName(t, s) + " !";
    z.Current = s;
    StudentForm(z);
    if (t.FirstName[z.Current].empty()) {
      guard.Dismiss();
      DeleteStudent(z);
      return;
    }
    TakeFieldTexts(t, s);
    t.PointSum[s] = 0;  // the check window adds the points up from 0
    z.Caption = EntryCheckCaption();
    StudentCheck(z);
    guard.Dismiss();

    kit.Button(20, 22, Cp("Nächster Schüler"), kKeyNext);
    kit.Button(23, 22, Cp("Schüler ändern  "), kKeyChange);
    kit.Button(23, 42, Cp("zum Hauptmenü   "), kKeyMenu);
    uint16_t key = 0;
    do key = kit.GetKey(-1);
    while (key != kKeyNext && key != kKeyChange && key != kKeyMenu);
    kit.WinClose();
    if (key == kKeyMenu) return;
    if (key == kKeyChange) {
      t.PointSum[t.StudentCount] = 0;
      t.StudentCount = static_cast<int16_t>(t.StudentCount - 1);
      again = true;
    }
  }
}

void ChangeStudent(Zeva& z) {
  ui::Kit& kit = z.kit;
  Exam& t = z.exam;
  if (t.TotalPoints == 0) Refuse(z, Cp("Bitte erst die Grundgrößen eingeben !"));
  if (t.StudentCount == 0) Refuse(z, Cp("Erst Schüler-Werte eingeben !"));

  kit.screen().SetColor(15, 1);
  kit.screen().Clear();
  z.StudentList.fill(std::string());
  for (int i = 0; i < t.StudentCount; ++i) {
    std::string line = t.FirstName[i + 1] + " " + t.LastName[i + 1];
    if (line.empty()) break;
    z.StudentList[i] = line;
  }
  z.Current = PickFromList(z, 7, 20, Cp("Wer soll geändert werden ?"),
                           std::span<const std::string>(z.StudentList.begin(), z.StudentList.end()), 0);
  if (z.Current == 0) return;
  const int s = z.Current;

  kit.screen().SetColor(15, 1);
  kit.screen().Clear();
  kit.WinOpen(2, 3, t.ColumnCount() + 6, 75, 31, 2, 2);
  PrintLine(z, 3, 15, "Sie haben die Nr." + PrintText(s) + "(" + ShortName(t, s) + Cp(") gewählt !"));
  kit.PrintAt(5, 15, Cp("Alle getätigten Eingaben :"));
  for (int c = 1; c <= t.ColumnCount(); ++c)
    PrintLine(z, c + 6, 15, "Nr.:" + PrintText(c) + " :" + PrintText(t.Points[s][c]) + "P.");
  kit.Button(23, 2, Cp("zum Hauptmenü   "), kKeyBackToMenu);
  kit.Button(23, 22, Cp("Verändern       "), kKeyChange);
  kit.Button(23, 62, Cp("Löschen         "), ui::kKeyEnter);
  uint16_t key = 0;
  for (;;) {
    key = kit.GetKey(-1);
    if (key == kKeyBackToMenu || key == kKeyChange) break;
    // The Enter that confirmed the pick, pressed once more, must not delete.
    if (key == ui::kKeyEnter && Ask(z, ShortName(t, s) + Cp(" wirklich löschen ? (j/n)")) == Answer::Yes) break;
  }
  kit.WinClose();
  if (key == kKeyBackToMenu) return;
  if (key == ui::kKeyEnter) {
    DeleteStudent(z);
    return;
  }

  // The change: left early, the student keeps the names and points it had.
  SlotGuard guard(t, s, SlotGuard::Kind::Restore);
  FillFieldTexts(t, s);
  t.PointSum[s] = 0;
  z.Caption = Cp("Nachträgliches Ändern von ") + ShortName(t, s) + " !";
  StudentForm(z);
  TakeFieldTexts(t, s);
  z.Caption = ChangeCheckCaption();
  DrawCheck(z);
  guard.Dismiss();
  WaitAndCloseCheck(z);
}

void StudentForm(Zeva& z) {
  ui::Kit& kit = z.kit;
  Exam& t = z.exam;
  const int s = z.Current;
  if (z.EntryWinRow == 0) z.EntryWinRow = 2;
  kit.FieldViewMax = 30;
  kit.screen().SetColor(15, 1);
  kit.screen().Clear();
  kit.DlgBegin(z.EntryWinRow, z.WinCol, t.ColumnCount() + 6, 64, z.Caption, -1);
  kit.DlgText(2, 2, "Vorname  :", 2, 14, 20, t.FirstName[s]);
  kit.DlgText(3, 2, "Nachname :", 3, 14, 20, t.LastName[s]);
  for (int c = 1; c <= t.ColumnCount(); ++c) {
    kit.DlgMask(c + 4, 2, "Aufgabe " + NumText(c) + ":", c + 4, 14, 'N', 5, 1, t.FieldText[c]);
    kit.PrintAt(c + 6, 28, "P. [ von" + NumText(t.MaxPoints(c)) + " P. ]");
  }
  RunForm(z);
}

void StudentCheck(Zeva& z) {
  DrawCheck(z);
  if (z.Caption == EntryCheckCaption()) return;
  WaitAndCloseCheck(z);
}

void DeleteStudent(Zeva& z) {
  ui::Kit& kit = z.kit;
  Exam& t = z.exam;
  const int k = z.Current;
  kit.screen().Clear();
  z.DeletedText = ShortName(t, k) + Cp(" wurde gelöscht !");

  const int last = t.StudentCount;
  for (int i = k; i <= last; ++i) t.PointSum[i] = 0;
  for (int i = k + 1; i <= last; ++i) {
    for (int c = 1; c <= t.ColumnCount(); ++c) t.Points[i - 1][c] = t.Points[i][c];
    t.FirstName[i - 1] = t.FirstName[i];
    t.LastName[i - 1] = t.LastName[i];
  }
  t.FirstName[last].clear();
  t.LastName[last].clear();
  for (int c = 1; c <= t.ColumnCount(); ++c) t.Points[last][c] = 0;
  t.StudentCount = static_cast<int16_t>(last - 1);
  for (int i = k; i <= t.StudentCount; ++i) t.PointSum[i] = SumOfPoints(t, i);

  kit.WinOpen(2, 3, 22, 75, 31, 2, 2);
  kit.WinTitle(2, Cp("Liste aller noch gespeicherten Schüler"), 31);
  kit.WinTitle(5, z.DeletedText, 31);
  kit.WinCloseBox();
  for (int i = 1; i <= t.StudentCount; ++i) {
    const bool left = i <= 18;
    const int row = left ? i + 3 : i - 15;
    PrintLine(z, row, left ? 5 : 37, PrintText(i) + " " + t.FirstName[i].substr(0, 1) + "." + t.LastName[i].substr(0, 6));
    PrintLine(z, row, left ? 18 : 51, std::string(":") + PrintText(t.PointSum[i]) + "P.");
  }
  kit.GetKey(-1);
  kit.WinClose();
}

}  // namespace zeva
