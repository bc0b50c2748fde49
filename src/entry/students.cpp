// SPDX-License-Identifier: GPL-3.0-or-later
#include "entry/students.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "core/point_text.h"
#include "base/numtext.h"
#include "core/results.h"
#include "app/draft.h"
#include "app/messages.h"
#include "app/pick_list.h"
#include "app/run_form.h"
#include "ui/kit.h"

namespace zeva::entry {

using ui::Cp;

namespace {

constexpr uint16_t kKeyNext = 0x0938;      // "8": Nächster Schüler
constexpr uint16_t kKeyChange = 0x0A39;    // "9": Schüler ändern / Verändern
constexpr uint16_t kKeyMenu = 0x3062;      // "b": zum Hauptmenü after an entry
constexpr uint16_t kKeyBackToMenu = 0x0837;  // "7": zum Hauptmenü on the change screen
constexpr uint16_t kKeyAbsent = 0x2166;    // "f": fehlt, and back

// The button that marks a student absent, or back when absent. Its key is
// a letter of its own, far from the keys pressed to go on.
std::string AbsentCaption(const Exam& t, int s) {
  return t.Mark[s] == StudentMark::Absent ? "anwesend (f)    " : "fehlt (f)       ";
}

const std::string& EntryCheckCaption() {
  static const std::string text = "Zur Kontrolle der Eingaben !";
  return text;
}

const std::string& ChangeCheckCaption() {
  static const std::string text = Cp("Zur Kontrolle der Änderung !");
  return text;
}

// The text of a point field: the number text, with ".0" after a whole number.
std::string PointFieldText(Tenths points) {
  std::string text = TenthsText(points.count(), kScreenStyle);
  if (points.count() % 10 == 0) text += ".0";
  return text;
}

// "A.Meier": the first letter of the first name, a point, the last name.
std::string ShortName(const Exam& t, int s) { return t.FirstName[s].substr(0, 1) + "." + t.LastName[s]; }

// The texts of the point fields of the student form, by task column.
using PointTexts = Bounded<std::string, 0, kMaxColumns>;

// A student who did not write has empty fields: a field left empty is no
// point entered.
PointTexts FieldTexts(const Exam& t, int s) {
  PointTexts texts;
  if (!t.Wrote(s)) return texts;
  for (int c = 1; c <= t.ColumnCount(); ++c) texts[c] = PointFieldText(t.Points[s][c]);
  return texts;
}

bool AllEmpty(const PointTexts& texts) {
  for (const std::string& text : texts)
    if (text.find_first_not_of(' ') != std::string::npos) return false;
  return true;
}

// Writes text at (row, col) at the cursor in the current colour.
void PrintLine(Zeva& z, int row, int col, std::string_view text) {
  z.kit.screen().Locate(row, col);
  z.kit.screen().Print(text);
}

// The check window without its final wait: the student's points, sum,
// share and provisional grade, from the results of the test. After a change
// the window has a close box.
void DrawCheck(Zeva& z, const Exam& t, int s, const std::string& caption, bool change) {
  ui::Kit& kit = z.kit;
  const int height = std::max(t.ColumnCount() + 5, 9);
  kit.screen().SetColor(15, 1);
  kit.screen().Clear();
  kit.WinOpen(3, 3, height, 75, 31, 2, 2);
  kit.WinTitle(2, caption, 31);
  if (change) kit.WinCloseBox();
  PrintLine(z, 5, 10,
            " Die Punkte von " + t.FirstName[s] + " " + t.LastName[s] + " (" + PrintText(s) + Cp(".Schüler) "));
  // A student who did not write has no points to show: a dash, not a 0.
  for (int c = 1; c <= t.ColumnCount(); ++c) {
    PrintLine(z, c + 6, 10,
              PrintText(c) + ".Aufgabe :" +
                  (t.Wrote(s) ? TenthsText(t.Points[s][c].count(), kScreenStyle) + " Punkte " : " -"));
  }
  const Results results(t);
  if (!results.Wrote(s)) {
    PrintLine(z, 7, 37, std::string(" ") + MarkWord(t.Mark[s]) + " ");
    return;
  }
  PrintLine(z, 7, 37, " Punktsumme :" + TenthsText(results.PointTenths(s), kScreenStyle) + "  ");
  PrintLine(z, 8, 37, " Punkteanteil:" + PrintText(Round(results.Share(s), 2)) + "% ");
  const int grade = results.Grade(s);
  std::string line = Cp(" vorläufige Note : ") + results.GradeLongText(s);
  if (grade < 6 || results.System() != GradingSystem::Whole) line += " ";
  PrintLine(z, 10, 37, line);
}

// After a change the check window waits for any key or click.
void WaitAndCloseCheck(Zeva& z) {
  z.kit.GetKey(-1);
  z.kit.WinClose();
}

// Takes the points of the form's texts into student s of the draft: the
// first point entered marks the student; with every field empty an absent
// student stays absent, any other has no points yet. The empty fields of a
// student who did not write leave the points that student has (an absent
// student keeps them for the way back).
void TakePoints(Exam& draft, int s, const PointTexts& texts, const Bounded<Tenths, 0, 20>& points) {
  const bool empty = AllEmpty(texts);
  for (int c = 1; c <= draft.ColumnCount(); ++c)
    if (empty) ClearPoint(draft, s, c);
    else SetPoint(draft, s, c, points[c]);
}

// Where the program ends with the form open, what it shows goes into the
// draft as its end would take it, so the rescue holds every point entered.
// A value above its maximum, which the form would refuse, keeps the
// student's point there and is set aside in words.
void TakeOnEnd(Exam& draft, int s, const PointTexts& texts, bool newEntry) {
  if (newEntry && draft.FirstName[s].empty() && AllEmpty(texts)) return;
  Bounded<Tenths, 0, 20> points;
  PointTexts taken = texts;  // a refused value counts as a field left as it was
  std::string refused;
  for (int c = 1; c <= draft.ColumnCount(); ++c) {
    // An empty field is no point entered; a text that is no number (which
    // the form would refuse too) is set aside as one above the maximum is.
    const std::optional<Tenths> read = ReadPoints(texts[c]);
    points[c] = read.value_or(Tenths(0));
    if ((read || texts[c].find_first_not_of(' ') == std::string::npos) && WithinMaximum(draft, c, points[c])) continue;
    taken[c] = draft.Wrote(s) ? PointFieldText(draft.Points[s][c]) : std::string();
    const std::string task = c > draft.TaskCount() ? std::string("Zusatzaufgabe") : "Aufgabe " + std::to_string(c);
    const std::string why =
        read ? "höchstens " + TenthsText(draft.MaxTenths(c), kSetAsideStyle) + " Punkte" : std::string("keine Zahl");
    refused += task + ": " + Cp437ToUtf8(texts[c]) + " eingegeben, " + why + "\n";
    points[c] = draft.Wrote(s) ? draft.Points[s][c] : Tenths();
  }
  TakePoints(draft, s, taken, points);
  if (!refused.empty())
    SetAsideDraft("Nicht übernommene Punkte von " + Cp437ToUtf8(draft.FirstName[s] + " " + draft.LastName[s]) +
                  " (" + std::to_string(s) + ". Schüler):\n" + refused);
}

// The form for student s of the draft, until its points fit their tasks:
// points above a task's maximum are refused with a beep and a message, and
// the form comes again as typed. Then the points are taken into the draft.
// A new entry left with an empty first name takes no points: the caller
// discards the slot.
void EnterStudent(Zeva& z, Exam& draft, int s, const std::string& caption, bool newEntry) {
  PointTexts texts = FieldTexts(draft, s);
  int refused = 0;  // the column refused last: the form comes back on it
  for (;;) {
    FillOnEnd([&] { TakeOnEnd(draft, s, texts, newEntry); }, [&] { StudentForm(z, draft, s, caption, texts, refused); });
    if (newEntry && draft.FirstName[s].empty()) return;
    Bounded<Tenths, 0, 20> points;
    refused = 0;
    std::string refusal;
    for (int c = 1; c <= draft.ColumnCount() && refused == 0; ++c) {
      // An empty field is no point entered.
      const std::optional<Tenths> read = ReadPoints(texts[c]);
      points[c] = read.value_or(Tenths(0));
      if (!read && texts[c].find_first_not_of(' ') != std::string::npos) {
        refused = c;
        refusal = NotAPointMessage();
      } else if (!WithinMaximum(draft, c, points[c])) {
        refused = c;
        refusal = AboveMaximumMessage(draft, c);
      }
    }
    if (refused == 0) {
      TakePoints(draft, s, texts, points);
      return;
    }
    z.kit.Beep();
    Notice(z, refusal, "");
  }
}

}  // namespace

void NewStudent(Zeva& z) {
  ui::Kit& kit = z.kit;
  bool again = false;  // the slot is entered again at once ("Schüler ändern")
  for (;;) {
    if (!z.exam.HasBasicData()) Refuse(z, Cp("Bitte erst die Grundgrößen eingeben !"));
    const int s = again ? z.exam.StudentCount : z.exam.StudentCount + 1;
    if (s > kMaxStudents) Refuse(z, Cp("Maximal 36 Schüler !"));
    again = false;
    // The new or re-entered slot is a draft until the check window shows
    // it; left before (F1, a run-time error), the test stays as it was.
    bool discarded = false;
    EditDraft(z.exam, [&](Exam& draft) {
      if (s > draft.StudentCount) AddStudent(draft, Student{});  // a new slot: no points yet
      const std::string caption = draft.FirstName[s].empty() ? "Eingabe des " + NumText(s) + Cp(".Schülers !")
                                                             : Cp("Sofortänderung von ") + ShortName(draft, s) + " !";
      EnterStudent(z, draft, s, caption, true);
      if (draft.FirstName[s].empty()) {
        discarded = true;
        return true;  // with the names as typed, for the deletion's message
      }
      DrawCheck(z, draft, s, EntryCheckCaption(), false);
      return true;
    });
    if (discarded) {
      DeleteStudent(z, s);
      return;
    }

    uint16_t key = 0;
    for (;;) {
      kit.Button(20, 22, Cp("Nächster Schüler"), kKeyNext);
      kit.Button(20, 42, AbsentCaption(z.exam, s), kKeyAbsent);
      kit.Button(23, 22, Cp("Schüler ändern  "), kKeyChange);
      kit.Button(23, 42, Cp("zum Hauptmenü   "), kKeyMenu);
      do key = kit.GetKey(-1);
      while (key != kKeyNext && key != kKeyChange && key != kKeyMenu && key != kKeyAbsent);
      if (key != kKeyAbsent) break;
      // Absent and back: the check window shows the student as the lists do.
      kit.WinClose();
      SetAbsent(z.exam, s, z.exam.Mark[s] != StudentMark::Absent);
      DrawCheck(z, z.exam, s, EntryCheckCaption(), false);
    }
    kit.WinClose();
    if (key == kKeyMenu) return;
    again = key == kKeyChange;
  }
}

void ChangeStudent(Zeva& z) {
  ui::Kit& kit = z.kit;
  const Exam& t = z.exam;
  if (!t.HasBasicData()) Refuse(z, Cp("Bitte erst die Grundgrößen eingeben !"));
  if (t.StudentCount == 0) Refuse(z, Cp("Erst Schüler-Werte eingeben !"));

  kit.screen().SetColor(15, 1);
  kit.screen().Clear();
  // The chooser's list ends at its first empty line.
  std::vector<std::string> list;
  for (int i = 1; i <= t.StudentCount; ++i) {
    std::string line = t.FirstName[i] + " " + t.LastName[i];
    if (line.empty()) break;
    list.push_back(std::move(line));
  }
  list.emplace_back();
  const int s = PickFromList(z, 7, 20, Cp("Wer soll geändert werden ?"), list, 0);
  if (s == 0) return;

  kit.screen().SetColor(15, 1);
  kit.screen().Clear();
  kit.WinOpen(2, 3, t.ColumnCount() + 6, 75, 31, 2, 2);
  PrintLine(z, 3, 15, "Sie haben die Nr." + PrintText(s) + "(" + ShortName(t, s) + Cp(") gewählt !"));
  kit.PrintAt(5, 15, Cp("Alle getätigten Eingaben :"));
  if (!t.Wrote(s)) PrintLine(z, 7, 15, std::string("(") + MarkWord(t.Mark[s]) + ")");
  else
    for (int c = 1; c <= t.ColumnCount(); ++c)
      PrintLine(z, c + 6, 15, "Nr.:" + PrintText(c) + " :" + TenthsText(t.Points[s][c].count(), kScreenStyle) + " P.");
  kit.Button(23, 2, Cp("zum Hauptmenü   "), kKeyBackToMenu);
  kit.Button(23, 22, Cp("Verändern       "), kKeyChange);
  kit.Button(23, 42, AbsentCaption(t, s), kKeyAbsent);
  kit.Button(23, 62, Cp("Löschen (Entf)  "), ui::kKeyDel);
  // Enter, pressed once more after the pick, chooses the harmless change;
  // deleting has a key of its own and asks first.
  uint16_t key = 0;
  for (;;) {
    key = kit.GetKey(-1);
    if (key == ui::kKeyEnter) key = kKeyChange;
    if (key == kKeyBackToMenu || key == kKeyChange || key == kKeyAbsent) break;
    if (key == ui::kKeyDel && Ask(z, ShortName(t, s) + Cp(" wirklich löschen ? (j/n)")) == Answer::Yes) break;
  }
  kit.WinClose();
  if (key == kKeyBackToMenu) return;
  if (key == ui::kKeyDel) {
    DeleteStudent(z, s);
    return;
  }
  if (key == kKeyAbsent) {
    // Absent or back, shown in the check window of a change.
    EditDraft(z.exam, [&](Exam& draft) {
      SetAbsent(draft, s, draft.Mark[s] != StudentMark::Absent);
      DrawCheck(z, draft, s, ChangeCheckCaption(), true);
      return true;
    });
    WaitAndCloseCheck(z);
    return;
  }

  // The change: left early, the student keeps the names and points it had;
  // an emptied first name stays empty.
  EditDraft(z.exam, [&](Exam& draft) {
    EnterStudent(z, draft, s, Cp("Nachträgliches Ändern von ") + ShortName(draft, s) + " !", false);
    DrawCheck(z, draft, s, ChangeCheckCaption(), true);
    return true;
  });
  WaitAndCloseCheck(z);
}

void StudentForm(Zeva& z, Exam& t, int s, const std::string& caption, Bounded<std::string, 0, kMaxColumns>& texts,
                 int startColumn) {
  ui::Kit& kit = z.kit;
  if (z.studentForm.row == 0) z.studentForm.row = 2;
  kit.FieldViewMax = 30;
  kit.screen().SetColor(15, 1);
  kit.screen().Clear();
  kit.DlgBegin(z.studentForm.row, z.WinCol, t.ColumnCount() + 6, 64, caption, -1);
  kit.DlgText(2, 2, "Vorname  :", 2, 14, 20, t.FirstName[s]);
  kit.DlgText(3, 2, "Nachname :", 3, 14, 20, t.LastName[s]);
  for (int c = 1; c <= t.ColumnCount(); ++c) {
    kit.DlgMask(c + 4, 2, "Aufgabe " + NumText(c) + ":", c + 4, 14, 'N', 5, 1, texts[c]);
    kit.PrintAt(c + 6, 28, "P. [ von" + TenthsText(t.MaxTenths(c), kScreenStyle) + " P. ]");
  }
  // The names are positions 1 and 2, task column c is c + 2.
  if (startColumn > 0) kit.DlgStartAt(startColumn + 2);
  RunForm(z);
}

void DeleteStudent(Zeva& z, int k) {
  ui::Kit& kit = z.kit;
  Exam& t = z.exam;
  kit.screen().Clear();
  const std::string deleted = ShortName(t, k) + Cp(" wurde gelöscht !");

  RemoveStudent(t, k);
  const Results results(t);

  kit.WinOpen(2, 3, 22, 75, 31, 2, 2);
  kit.WinTitle(2, Cp("Liste aller noch gespeicherten Schüler"), 31);
  kit.WinTitle(5, deleted, 31);
  kit.WinCloseBox();
  for (int i = 1; i <= t.StudentCount; ++i) {
    const bool left = i <= 18;
    const int row = left ? i + 3 : i - 15;
    PrintLine(z, row, left ? 5 : 37, PrintText(i) + " " + t.FirstName[i].substr(0, 1) + "." + t.LastName[i].substr(0, 6));
    PrintLine(z, row, left ? 18 : 51,
              results.Wrote(i) ? std::string(":") + TenthsText(results.PointTenths(i), kScreenStyle) + " P."
                               : std::string(": ") + MarkWord(t.Mark[i]));
  }
  kit.GetKey(-1);
  kit.WinClose();
}

}  // namespace zeva::entry
