// SPDX-License-Identifier: GPL-3.0-or-later
#include "entry/basic_data.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/point_text.h"
#include "base/error.h"
#include "base/numtext.h"
#include "app/draft.h"
#include "app/messages.h"
#include "app/run_form.h"
#include "store/exam_file_format.h"
#include "ui/kit.h"

namespace zeva::entry {

namespace {

using ui::Cp;

constexpr uint16_t kKeyAccept = 0x1E61;  // "a" or the button "Alles O.K."
constexpr uint16_t kKeyRedo = 0x0A39;    // "9" or the button "Fehler b.Eingabe"

// A maximum as a number text: " 12" or " 12.5".
std::string MaxText(const Exam& test, int t) { return TenthsText(test.MaxTenths(t), kScreenStyle); }

// The numeric value of a field's text as a 16-bit integer.
int16_t FieldValue(const std::string& text) { return ToInt16(Val(text)); }

// The texts of the two number fields of the first form.
struct CountTexts {
  std::string tasks;
  std::string bonus;
};

// The bonus points as typed, in tenths: the bonus maximum takes one decimal
// as the tasks' maxima do.
int32_t BonusTenthsOf(const std::string& text) {
  return std::max(ReadPoints(text).value_or(Tenths(0)).count(), int32_t{0});
}

void BasicDataForm(Zeva& z, Exam& test, CountTexts& texts) {
  ui::Kit& kit = z.kit;
  kit.FieldViewMax = 30;
  if (z.basicData.row == 0) z.basicData.row = 4;
  kit.DlgBegin(z.basicData.row, z.WinCol, 15, 68, Cp("Unterprogramm >Grundgrößen<"), -1);
  kit.DlgText(2, 2, "Name der Arbeit", 2, 20, 20, test.TestName);
  kit.DlgFullNotice(Cp("(höchstens 20 Zeichen)"));
  kit.DlgText(4, 2, "Thema der Arbeit", 4, 20, 20, test.TestTopic);
  kit.DlgFullNotice(Cp("(höchstens 20 Zeichen)"));
  kit.DlgMask(6, 2, "Datum der Arbeit", 6, 20, 'D', 8, 0, test.TestDate);
  kit.DlgText(8, 2, "Name der Klasse", 8, 20, 10, test.ClassName);
  kit.DlgFullNotice(Cp("(höchstens 10 Zeichen)"));
  kit.DlgMask(10, 2, "Anzahl Aufgaben", 10, 20, 'N', 3, 0, texts.tasks);
  kit.DlgMask(12, 2, "Punkte Zusatz", 12, 20, 'N', 4, 1, texts.bonus);
  kit.PrintAt(14, 37, "Insg.max.12 Aufgaben !");
  RunForm(z);
}

// "(bisher …)" tells the maxima of before: the test's own, or the stored
// test's after a maximum was refused for being below points.
void MaxPointsForm(Zeva& z, const Exam& test, const Exam& before, Bounded<std::string, 0, kMaxColumns>& fields) {
  ui::Kit& kit = z.kit;
  const int n = test.TaskCount();
  kit.FieldViewMax = 30;
  if (z.basicData.maxRow == 0) z.basicData.maxRow = 4;
  kit.DlgBegin(z.basicData.maxRow, z.WinCol, n + 6, 68, Cp(" Geben Sie bitte die möglichen Punkte ein ! "), -1);
  int j = 0;
  for (int t = 1; t <= n; ++t) {
    ++j;
    if (before.MaxPoints(t) > 0) kit.PrintAt(j + 5, 40, "(bisher " + MaxText(before, t) + " Punkte)");
    kit.DlgMask(j + 1, 2, Cp("Punkte für Nr.") + NumText(j) + ":", j + 1, 25, 'N', 5, 1, fields[t]);
  }
  kit.PrintAt(n + 7, 9, "Bitte keine negativen Werte; halbe Punkte mit Komma !");
  RunForm(z);
}

// Asks for the maxima until none is 0. A refused value stops the
// conversion there: the earlier fields keep their new values.
constexpr int32_t kMostMaxTenths = 10 * 999;

void EnterMaxPoints(Zeva& z, Exam& test, const Exam& before) {
  Bounded<std::string, 0, kMaxColumns> fields;
  for (;;) {
    z.kit.screen().Clear();
    for (int t = 1; t <= test.TaskCount(); ++t) fields[t] = MaxText(test, t);
    // The maxima as typed go into the draft where the program ends here.
    FillOnEnd(
        [&] {
          for (int t = 1; t <= test.TaskCount(); ++t)
            test.SetMaxTenths(t, std::clamp(ReadPoints(fields[t]).value_or(Tenths(0)).count(), 0, kMostMaxTenths + 9));
        },
        [&] { MaxPointsForm(z, test, before, fields); });
    bool refused = false;
    for (int t = 1; t <= test.TaskCount(); ++t) {
      // A maximum takes one decimal, as the points do.
      const int32_t tenths = ReadPoints(fields[t]).value_or(Tenths(0)).count();
      test.SetMaxTenths(t, std::clamp(tenths, 0, kMostMaxTenths + 9));
      if (tenths < 1) {
        z.kit.Beep();
        refused = true;
        break;
      }
      // The field holds up to 999.9, a maximum at most 999 points: more is
      // said and typed again rather than ending the form with an error.
      if (tenths > kMostMaxTenths) {
        z.kit.Beep();
        Notice(z, Cp(" Punkte für Nr.") + NumText(t) + Cp(": höchstens 999 Punkte ! "), "");
        refused = true;
        break;
      }
    }
    if (!refused) return;
  }
}

// Lists the entered data and rebuilds TotalPoints; true for "Alles O.K.",
// false for "Fehler b.Eingabe".
bool CheckBox(Zeva& z, Exam& test, int32_t bonusTenths) {
  ui::Kit& kit = z.kit;
  const int n = test.TaskCount();
  kit.screen().Clear();
  test.TotalPoints = 0;
  const int height = std::max(n + 4, 7);
  const int top = 17 - height;
  kit.Box(top, 4, height, 72, 78, 2, 2, -1);
  kit.PrintAt(top + 1, 7, "Zur Kontrolle ! [" + test.TestName + ";" + test.ClassName + "]");
  int j = 0;
  for (int t = 1; t <= n; ++t) {
    ++j;
    kit.PrintAt(top + 2 + j, 7, "Aufgabe " + NumText(t) + " :" + MaxText(test, t) + " Punkte");
    test.TotalPoints = static_cast<int16_t>(test.TotalPoints + test.MaxPoints(t));
  }
  std::string bonusLine = "Es gibt keine Zusatzaufgabe !";
  if (test.BonusPoints() > 0) {
    bonusLine = "Auf die Zusatzaufgabe gibt es" + TenthsText(bonusTenths, kScreenStyle) + " P.!";
    test.SetMaxTenths(n + 1, bonusTenths);
  }
  kit.PrintAt(13, 37, bonusLine);
  kit.PrintAt(14, 37, "Gesamtpunktsumme :" + TenthsText(test.TotalTenths(), kScreenStyle) + " Punkte");
  kit.Button(20, 22, "Alles O.K.      ", kKeyAccept);
  kit.Button(23, 22, "Fehler b.Eingabe", kKeyRedo);
  for (;;) {
    const uint16_t key = kit.GetKey(-1);
    if (key == kKeyAccept) return true;
    if (key == kKeyRedo) return false;
  }
}

// The column of the bonus task, 0 without one.
int BonusColumn(const Exam& test) { return test.BonusPoints() > 0 ? test.TaskCount() + 1 : 0; }

// When the bonus column is not where it was, the bonus points follow it:
// they move to the new bonus column (whatever that held goes), the old
// column starts at 0 points for every student, and a maximum it keeps from
// being the bonus is forgotten. Returns the message that tells the user,
// empty when no student's points changed.
std::string MoveBonusPoints(Exam& test, int oldColumn, int newColumn) {
  if (oldColumn == newColumn) return "";
  bool changed = false;
  for (int s = 1; s <= test.StudentCount; ++s) {
    const Tenths bonus = oldColumn > 0 ? test.Points[s][oldColumn] : Tenths();
    changed = changed || bonus != Tenths() || (newColumn > 0 && test.Points[s][newColumn] != Tenths());
  }
  MoveColumnPoints(test, oldColumn, newColumn);
  if (oldColumn > test.TaskCount()) test.SetMaxTenths(oldColumn, 0);
  if (!changed) return "";
  const bool nowTask = oldColumn > 0 && oldColumn <= test.TaskCount();
  const std::string task = "Aufgabe" + NumText(oldColumn) + " mit 0 P. ! ";
  if (newColumn > 0 && oldColumn > 0)
    return nowTask ? " Zusatzpunkte jetzt bei Nr." + NumText(newColumn) + ", " + task
                   : " Die Zusatzpunkte stehen jetzt bei Nr." + NumText(newColumn) + " ! ";
  if (newColumn > 0) return Cp(" Die Zusatzaufgabe beginnt bei allen mit 0 P. ! ");
  return nowTask ? Cp(" Zusatzpunkte gelöscht, ") + task : Cp(" Die Zusatzpunkte aller Schüler wurden gelöscht ! ");
}

// The question before the accepted layout removes points that students
// have: task columns that are no longer tasks, and the bonus points when
// the bonus task goes. Empty when no student loses a point.
std::string LostPointsQuestion(const Exam& stored, const Exam& draft) {
  if (!stored.HasBasicData()) return "";
  const int firstTask = draft.TaskCount() + 1, lastTask = stored.TaskCount();
  const int oldBonus = BonusColumn(stored);
  const bool bonusGoes = oldBonus > 0 && BonusColumn(draft) == 0;
  int students = 0;
  bool tasksLose = false, bonusLoses = false;
  for (int s = 1; s <= stored.StudentCount; ++s) {
    bool loses = false;
    for (int c = firstTask; c <= lastTask; ++c)
      if (stored.Points[s][c] != Tenths()) loses = tasksLose = true;
    if (bonusGoes && stored.Points[s][oldBonus] != Tenths()) loses = bonusLoses = true;
    if (loses) ++students;
  }
  if (students == 0) return "";
  std::string what;
  if (tasksLose) {
    what = "Die Punkte von Aufgabe" + NumText(firstTask);
    if (lastTask > firstTask) what += " bis" + NumText(lastTask);
    if (bonusLoses) what += " und Zusatz";
  } else {
    what = "Die Zusatzpunkte";
  }
  return what + " (" + std::to_string(students) + Cp(" Schüler) werden gelöscht ! (j/n)");
}

// The maximum under which the points that column c holds after the layout
// of the draft is taken were entered: a task keeps its points, the bonus
// points follow the bonus column. None for a column whose points had no
// maximum (a test without basic data, a column that was no task before).
std::optional<int32_t> FormerMaximum(const Exam& stored, const Exam& draft, int oldBonus, int c) {
  if (!stored.HasBasicData()) return std::nullopt;
  if (c == BonusColumn(draft)) return oldBonus > 0 ? std::optional<int32_t>(stored.BonusTenths()) : std::nullopt;
  if (c != oldBonus && c <= stored.TaskCount()) return stored.MaxTenths(c);
  return std::nullopt;
}

// The first column of the draft whose maximum went down below points that
// students have, with the students above it; column 0 when there is none.
// A maximum that stays or rises is taken as it always was, so a test whose
// points already lie above a maximum keeps working as before.
struct PointsAbove {
  int column = 0;
  int students = 0;
  int absent = 0;       // of them marked absent (their points come back with them)
  int32_t highest = 0;  // the most points held in the column, in tenths
};

PointsAbove LoweredBelowPoints(const Exam& stored, const Exam& draft, int oldBonus) {
  Exam after = draft;  // the points where the accepted layout puts them
  MoveBonusPoints(after, oldBonus, BonusColumn(draft));
  for (int c = 1; c <= after.ColumnCount(); ++c) {
    const std::optional<int32_t> former = FormerMaximum(stored, draft, oldBonus, c);
    if (former && after.MaxTenths(c) >= *former) continue;
    PointsAbove above;
    for (int s = 1; s <= after.StudentCount; ++s) {
      const Tenths points = after.Points[s][c];
      if (WithinMaximum(after, c, points)) continue;
      above.column = c;
      ++above.students;
      if (after.Mark[s] == StudentMark::Absent) ++above.absent;
      above.highest = std::max(above.highest, points.count());
    }
    if (above.column > 0) return above;
  }
  return {};
}

// The message that refuses such a maximum, in the words of the points rule.
std::vector<std::string> PointsAboveText(const Exam& draft, const PointsAbove& above) {
  const int c = above.column;
  const std::string task = c > draft.TaskCount() ? std::string("Zusatzaufgabe") : "Aufgabe" + NumText(c);
  const std::string who =
      std::to_string(above.students) + (above.students == 1 ? Cp(" Schüler hat") : Cp(" Schüler haben"));
  std::vector<std::string> lines = {
      " " + task + ": " + who + " mehr als" + TenthsText(draft.MaxTenths(c), kScreenStyle) + " Punkte ! ",
      Cp(" Höchste Punktzahl:") + TenthsText(above.highest, kScreenStyle) + " ! "};
  if (above.absent > 0)
    lines.push_back(" (" + std::to_string(above.absent) + (above.absent == 1 ? " davon fehlt) " : " davon fehlen) "));
  return lines;
}

}  // namespace

void BasicData(Zeva& z) {
  const Exam& stored = z.exam;
  // Where the bonus points stand when the sequence begins, and whether the
  // user has already given that column a maximum as a task.
  const int oldBonusColumn = stored.TotalPoints > 0 ? BonusColumn(stored) : 0;
  std::string message;
  EditDraft(z.exam, [&](Exam& draft) {
    CountTexts texts;
    int32_t bonusTenths = 0;
    bool oldBonusColumnAsked = false;
    bool refusedBelow = false;  // the last maxima were below points
    for (;;) {
      if (draft.TotalPoints > 0) {
        texts.tasks = NumText(draft.TaskCount());
        texts.bonus = TenthsText(draft.BonusTenths(), kScreenStyle);
        if (draft.BonusPoints() > 0) draft.ColumnCount() = static_cast<int16_t>(draft.TaskCount() + 1);
      }
      z.kit.screen().SetColor(15, 1);
      z.kit.screen().Clear();
      // The counts as typed go into the draft; a count too large to hold
      // is left as it was where the program ends in the middle.
      const auto takeCounts = [&] {
        draft.TaskCount() = FieldValue(texts.tasks);
        // A bonus with a decimal is held rounded up, its exact value in its
        // column's maximum.
        bonusTenths = BonusTenthsOf(texts.bonus);
        draft.BonusPoints() = static_cast<int16_t>((bonusTenths + 9) / 10);
        draft.ColumnCount() = static_cast<int16_t>(draft.TaskCount() + (draft.BonusPoints() > 0 ? 1 : 0));
      };
      for (;;) {
        FillOnEnd(
            [&] {
              try {
                takeCounts();
              } catch (const RuntimeError&) {
              }
            },
            [&] { BasicDataForm(z, draft, texts); });
        takeCounts();
        if (draft.ColumnCount() <= kMaxColumns) break;
        z.kit.Beep();
      }
      if (draft.TaskCount() == 0) {
        // No tasks: the texts as typed, the task structure as it was (the
        // grade limits in slots 1..5 are not the form's).
        for (int i = 6; i <= decltype(draft.TestParam)::kHi; ++i) draft.TestParam[i] = stored.TestParam[i];
        draft.TotalPoints = stored.TotalPoints;
        return true;
      }
      // The former bonus column as a task: its maximum is asked afresh, not
      // offered from the bonus.
      const bool oldBonusIsTask = oldBonusColumn > 0 && oldBonusColumn <= draft.TaskCount();
      if (oldBonusIsTask && !oldBonusColumnAsked) draft.SetMaxTenths(oldBonusColumn, 0);
      EnterMaxPoints(z, draft, refusedBelow ? stored : draft);
      refusedBelow = false;
      oldBonusColumnAsked = oldBonusIsTask;
      const bool accepted = CheckBox(z, draft, bonusTenths);
      if (BonusColumn(draft) == oldBonusColumn) oldBonusColumnAsked = false;  // the bonus is back in it
      if (!accepted) continue;
      // A maximum below points that students have is refused, as points
      // above a maximum are: the first form comes again as typed.
      if (const PointsAbove above = LoweredBelowPoints(stored, draft, oldBonusColumn); above.column > 0) {
        z.kit.Beep();
        Notice(z, PointsAboveText(draft, above));
        refusedBelow = true;
        continue;
      }
      const std::string lost = LostPointsQuestion(stored, draft);
      if (!lost.empty() && Ask(z, lost) != Answer::Yes) continue;
      message = MoveBonusPoints(draft, oldBonusColumn, BonusColumn(draft));
      ClearColumnsBeyond(draft);
      return true;
    }
  }, [](Exam& value, Exam& draft) {
    // Ended in the middle: the texts go into the test, the tasks and maxima
    // only once the check box accepted them (their points may have to move
    // or go). Tasks or maxima typed and not yet accepted are set aside.
    Exam texts = value;
    texts.TestName = draft.TestName;
    texts.TestTopic = draft.TestTopic;
    texts.TestDate = draft.TestDate;
    texts.ClassName = draft.ClassName;
    bool same = false;
    try {
      same = ExamFileBytes(texts) == ExamFileBytes(draft);
    } catch (const RuntimeError&) {
    }
    if (!same) SetAsideExamDraft(draft, false);
    StoreOnEnd(value, texts);
  });
  if (!message.empty()) Notice(z, message, "");
}

}  // namespace zeva::entry
