#include "entry/basic_data.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/numtext.h"
#include "app/messages.h"
#include "app/run_form.h"
#include "ui/kit.h"

namespace zeva {

namespace {

using ui::Cp;

constexpr uint16_t kKeyAccept = 0x1E61;  // "a" or the button "Alles O.K."
constexpr uint16_t kKeyRedo = 0x0A39;    // "9" or the button "Fehler b.Eingabe"

// Keeps the task structure the sequence started with and puts it back when
// the sequence ends without the check box being accepted: 0 tasks, F1 or a
// run-time error anywhere before "Alles O.K.". The descriptive texts and the
// edit buffers keep what was typed.
class TaskStructureGuard {
 public:
  explicit TaskStructureGuard(Exam& test) : test_(test), param_(test.TestParam), total_(test.TotalPoints) {}
  TaskStructureGuard(const TaskStructureGuard&) = delete;
  TaskStructureGuard& operator=(const TaskStructureGuard&) = delete;
  ~TaskStructureGuard() {
    if (!armed_) return;
    // Slots 6.. hold the task count, bonus, column count and maxima; the
    // grade limits in 1..5 are not ours.
    for (int i = 6; i <= decltype(param_)::kHi; ++i) test_.TestParam[i] = param_[i];
    test_.TotalPoints = total_;
  }
  void Dismiss() { armed_ = false; }

 private:
  Exam& test_;
  const Bounded<int16_t, 0, 99> param_;
  const int16_t total_;
  bool armed_ = true;
};

// The numeric value of a field's text as a 16-bit integer.
int16_t FieldValue(const std::string& text) { return ToInt16(Val(text)); }

void BasicDataForm(Zeva& z) {
  ui::Kit& kit = z.kit;
  Exam& test = z.exam;
  kit.FieldViewMax = 30;
  if (z.BasicWinRow == 0) z.BasicWinRow = 4;
  kit.DlgBegin(z.BasicWinRow, z.WinCol, 15, 68, Cp("Unterprogramm >Grundgrößen<"), -1);
  kit.DlgText(2, 2, "Name der Arbeit", 2, 20, 20, test.TestName);
  kit.DlgText(4, 2, "Thema der Arbeit", 4, 20, 20, test.TestTopic);
  kit.DlgMask(6, 2, "Datum der Arbeit", 6, 20, 'D', 8, 0, test.TestDate);
  kit.DlgText(8, 2, "Name der Klasse", 8, 20, 10, test.ClassName);
  kit.DlgMask(10, 2, "Anzahl Aufgaben", 10, 20, 'N', 3, 0, test.TaskCountText);
  kit.DlgMask(12, 2, "Punkte Zusatz", 12, 20, 'N', 2, 0, test.BonusText);
  kit.PrintAt(14, 37, "Insg.max.12 Aufgaben !");
  RunForm(z);
}

void MaxPointsForm(Zeva& z) {
  ui::Kit& kit = z.kit;
  Exam& test = z.exam;
  const int n = test.TaskCount();
  kit.FieldViewMax = 30;
  if (z.MaxWinRow == 0) z.MaxWinRow = 4;
  kit.DlgBegin(z.MaxWinRow, z.WinCol, n + 6, 68, Cp(" Geben Sie bitte die möglichen Punkte ein ! "), -1);
  int j = 0;
  for (int t = 1; t <= n; ++t) {
    ++j;
    if (test.MaxPoints(t) > 0) kit.PrintAt(j + 5, 40, "(bisher " + NumText(test.MaxPoints(t)) + " Punkte)");
    kit.DlgMask(j + 1, 2, Cp("Punkte für Nr.") + NumText(j) + ":", j + 1, 25, 'N', 3, 0, test.FieldText[t]);
  }
  kit.PrintAt(n + 7, 9, "Bitte keine negativen,bzw. gebrochenen Werte eingeben !");
  RunForm(z);
}

// Asks for the maxima until none is 0. A refused value stops the
// conversion there: the earlier fields keep their new values.
void EnterMaxPoints(Zeva& z) {
  Exam& test = z.exam;
  for (;;) {
    z.kit.screen().Clear();
    for (int t = 1; t <= test.TaskCount(); ++t) test.FieldText[t] = NumText(test.MaxPoints(t));
    MaxPointsForm(z);
    bool refused = false;
    for (int t = 1; t <= test.TaskCount(); ++t) {
      test.MaxPoints(t) = FieldValue(test.FieldText[t]);
      if (0.5 > test.MaxPoints(t)) {
        z.kit.Beep();
        refused = true;
        break;
      }
    }
    if (!refused) return;
  }
}

// Lists the entered data and rebuilds TotalPoints; true for "Alles O.K.",
// false for "Fehler b.Eingabe".
bool CheckBox(Zeva& z) {
  ui::Kit& kit = z.kit;
  Exam& test = z.exam;
  const int n = test.TaskCount();
  kit.screen().Clear();
  test.TotalPoints = 0;
  z.Current = 0;
  z.CheckHeight = std::max(n + 4, 7);
  z.CheckTop = 17 - z.CheckHeight;
  kit.Box(z.CheckTop, 4, z.CheckHeight, 72, 78, 2, 2, -1);
  kit.PrintAt(z.CheckTop + 1, 7, "Zur Kontrolle ! [" + test.TestName + ";" + test.ClassName + "]");
  int j = 0;
  for (int t = 1; t <= n; ++t) {
    ++j;
    kit.PrintAt(z.CheckTop + 2 + j, 7, "Aufgabe " + NumText(t) + " :" + NumText(test.MaxPoints(t)) + " Punkte");
    test.TotalPoints = static_cast<int16_t>(test.TotalPoints + test.MaxPoints(t));
  }
  std::string bonusLine = "Es gibt keine Zusatzaufgabe !";
  if (test.BonusPoints() > 0) {
    bonusLine = "Auf die Zusatzaufgabe gibt es" + NumText(test.BonusPoints()) + " P.!";
    test.MaxPoints(n + 1) = test.BonusPoints();
  }
  kit.PrintAt(13, 37, bonusLine);
  kit.PrintAt(14, 37, "Gesamtpunktsumme :" + NumText(test.TotalPoints) + " Punkte");
  kit.Button(20, 22, "Alles O.K.      ", kKeyAccept);
  kit.Button(23, 22, "Fehler b.Eingabe", kKeyRedo);
  for (;;) {
    const uint16_t key = kit.GetKey(-1);
    if (key == kKeyAccept) return true;
    if (key == kKeyRedo) return false;
  }
}

// Every student's sum over the columns of the accepted layout. The sums are
// formed first, so an out-of-range student count changes none of them.
void RecomputeSums(Exam& test) {
  std::vector<double> sums;
  for (int s = 1; s <= test.StudentCount; ++s) {
    double sum = 0;
    for (int t = 1; t <= test.ColumnCount(); ++t) sum += test.Points[s][t];
    sums.push_back(sum);
  }
  for (int s = 1; s <= test.StudentCount; ++s) test.PointSum[s] = sums[static_cast<size_t>(s - 1)];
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
    const double bonus = oldColumn > 0 ? test.Points[s][oldColumn] : 0;
    if (newColumn > 0) {
      changed = changed || test.Points[s][newColumn] != 0 || bonus != 0;
      test.Points[s][newColumn] = bonus;
    }
    if (oldColumn > 0) {
      changed = changed || bonus != 0;
      test.Points[s][oldColumn] = 0;
    }
  }
  if (oldColumn > test.TaskCount()) test.MaxPoints(oldColumn) = 0;
  if (!changed) return "";
  const bool nowTask = oldColumn > 0 && oldColumn <= test.TaskCount();
  const std::string task = "Aufgabe" + NumText(oldColumn) + " mit 0 P. ! ";
  if (newColumn > 0 && oldColumn > 0)
    return nowTask ? " Zusatzpunkte jetzt bei Nr." + NumText(newColumn) + ", " + task
                   : " Die Zusatzpunkte stehen jetzt bei Nr." + NumText(newColumn) + " ! ";
  if (newColumn > 0) return Cp(" Die Zusatzaufgabe beginnt bei allen mit 0 P. ! ");
  return nowTask ? Cp(" Zusatzpunkte gelöscht, ") + task : Cp(" Die Zusatzpunkte aller Schüler wurden gelöscht ! ");
}

}  // namespace

void BasicData(Zeva& z) {
  Exam& test = z.exam;
  TaskStructureGuard guard(test);
  // Where the bonus points stand when the sequence begins, and whether the
  // user has already given that column a maximum as a task.
  const int oldBonusColumn = test.TotalPoints > 0 ? BonusColumn(test) : 0;
  bool oldBonusColumnAsked = false;
  for (;;) {
    if (test.TotalPoints > 0) {
      test.TaskCountText = NumText(test.TaskCount());
      test.BonusText = NumText(test.BonusPoints());
      if (test.BonusPoints() > 0) test.ColumnCount() = static_cast<int16_t>(test.TaskCount() + 1);
    }
    z.kit.screen().SetColor(15, 1);
    z.kit.screen().Clear();
    for (;;) {
      BasicDataForm(z);
      test.TaskCount() = FieldValue(test.TaskCountText);
      test.BonusPoints() = FieldValue(test.BonusText);
      test.ColumnCount() = static_cast<int16_t>(test.TaskCount() + (test.BonusPoints() > 0 ? 1 : 0));
      if (test.ColumnCount() <= kMaxColumns) break;
      z.kit.Beep();
    }
    if (test.TaskCount() == 0) return;  // the guard puts the old layout back
    // The former bonus column as a task: its maximum is asked afresh, not
    // offered from the bonus.
    const bool oldBonusIsTask = oldBonusColumn > 0 && oldBonusColumn <= test.TaskCount();
    if (oldBonusIsTask && !oldBonusColumnAsked) test.MaxPoints(oldBonusColumn) = 0;
    EnterMaxPoints(z);
    oldBonusColumnAsked = oldBonusIsTask;
    const bool accepted = CheckBox(z);
    if (BonusColumn(test) == oldBonusColumn) oldBonusColumnAsked = false;  // the bonus is back in it
    if (accepted) {
      const std::string message = MoveBonusPoints(test, oldBonusColumn, BonusColumn(test));
      RecomputeSums(test);
      guard.Dismiss();
      if (!message.empty()) Notice(z, message, "");
      return;
    }
  }
}

}  // namespace zeva
