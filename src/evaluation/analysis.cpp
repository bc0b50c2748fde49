#include "evaluation/analysis.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/error.h"
#include "base/numtext.h"
#include "evaluation/graphics_routines.h"
#include "evaluation/task_chart.h"
#include "scales/grade.h"
#include "shell/messages.h"
#include "ui/graphics.h"
#include "ui/kit.h"

namespace zeva {

using ui::Cp;

namespace {

// A point sum counts as reaching a limit in points when it lies at most this
// far below it: far below a tenth of a point, far above what adding up
// tenths in binary floating point loses.
constexpr double kPointTolerance = 1e-9;

bool ReachesPoints(double points, int totalPoints, int limit) {
  return points >= ExactLimit(totalPoints, limit) - kPointTolerance;
}

void Put(ui::Screen& s, int row, int col, const std::string& text) { ui::GraphicsPrintAt(s, row, col, text); }

int16_t& CountOf(Zeva& z, int g) {
  if (g == 1) return z.GoodCount;
  if (g == 3) return z.MiddleCount;
  return z.WeakCount;
}

// The divisor of a group's column share: column maximum x count, in 32 bits.
double ColumnMax(const TestData& test, int t, int count) {
  const int32_t max = int32_t{test.MaxPoints(t)} * count;
  if (max == 0) Fail(kErrDivisionByZero);
  return static_cast<double>(max);
}

struct GroupScreen {
  int g;
  const char* title;
  const char* empty;
};

constexpr GroupScreen kScreens[] = {
    {1, "Auswertung der Schüler mit Note 1 und 2 !", "Es wurden noch keine Schüler mit 1 und 2 registriert !"},
    {3, "Auswertung der Schüler mit Note 3 und 4 ! ", "Es wurden noch keine Schüler mit 3 und 4 registriert !"},
    {5, "Auswertung der Schüler mit Note 5 und 6 !", "Es wurden noch keine Schüler mit 5 und 6 registriert !"},
};

// The column of a text that follows `written` (put at column 3): `usual`,
// or the blank behind `written` where that reaches further, so that no
// digit of it is covered.
int After(const std::string& written, int usual) { return std::max(usual, 2 + static_cast<int>(written.size())); }

// Per column of the good group: its whole percentage and the verdict on it.
void GoodRows(Zeva& z) {
  const TestData& test = z.test;
  ui::Screen& s = z.kit.screen();
  for (int t = 1; t <= test.ColumnCount(); ++t) {
    z.TaskValue = RoundHalfUp(100 * z.GroupTaskSum[1][t] / ColumnMax(test, t, z.GoodCount));
    const std::string share = " Nr." + PrintText(t) + ":" + PrintText(z.TaskValue);
    Put(s, t + 9, 3, share);
    Put(s, t + 9, After(share, 15), Cp(GoodVerdict(z.TaskValue, z.GroupPercent[1])));
    z.TaskShare[t] = z.TaskValue;
  }
}

// Per column of the middle or weak group: the average points and the share
// with two decimals.
void AverageRows(Zeva& z, int g) {
  const TestData& test = z.test;
  ui::Screen& s = z.kit.screen();
  const int n = CountOf(z, g);
  for (int t = 1; t <= test.ColumnCount(); ++t) {
    z.TaskValue = 100 * z.GroupTaskSum[g][t] / ColumnMax(test, t, n);
    const int max = test.MaxPoints(t);
    const std::string points =
        " Nr." + PrintText(t) + ":" + PrintText(Round(max * z.TaskValue / 100, 2)) + "P.von" + PrintText(max);
    Put(s, t + 9, 3, points);
    Put(s, t + 9, After(points, 27), "P.->" + PrintText(Round(z.TaskValue, 2)) + "%");
    z.TaskShare[t] = z.TaskValue;
  }
}

// The columns in which group g lost more than one and a half points per
// student against the better group b. The rows end above row 29; losses
// beyond are counted but not shown.
void LossRows(Zeva& z, int g, int b) {
  const int n = CountOf(z, g);
  const int m = CountOf(z, b);
  if (m == 0) return;
  ui::Screen& s = z.kit.screen();
  const int columns = z.test.ColumnCount();
  z.LossCount = 0;
  Put(s, columns + 11, 3,
      Cp(b == 1 ? " Hohe Verlußte gegenüber den besten Schülern :" : " Hohe Verlußte gegenüber den mittl.Schülern :"));
  for (int t = 1; t <= columns; ++t) {
    z.TaskValue = Round(z.GroupTaskSum[g][t] / n - z.GroupTaskSum[b][t] / m, 2);
    if (z.TaskValue < -1.5) {
      ++z.LossCount;
      const int row = columns + 11 + z.LossCount;
      if (row < 29) Put(s, row, 3, " Nr." + PrintText(t) + ":" + PrintText(z.TaskValue) + "P.");
    }
  }
  if (z.LossCount == 0) Put(s, columns + 13, 3, " Bei keiner Aufgabe !");
}

void ShowGroup(Zeva& z, const GroupScreen& screen) {
  const TestData& test = z.test;
  ui::Screen& s = z.kit.screen();
  const int g = screen.g;
  const int n = CountOf(z, g);

  ui::GraphicsClear(s);
  ui::GraphicsColor(s, 4, 14);
  DrawPanel(s, 10, 6, 624, 460);
  DrawTitle(s, Cp(screen.title));
  if (n == 0) {
    z.kit.Beep();
    DrawPanel(s, 80, 134, 445, 36);
    Put(s, 10, 12, Cp(screen.empty));
    PressAnyKey(z);
    return;
  }

  ui::GraphicsColor(s, 1, 14);
  Put(s, 6, 3,
      " Anzahl :" + PrintText(n) + Cp(" Schüler (") + PrintText(Round(100.0 * n / test.StudentCount, 1)) +
          "% der Klasse)");
  Put(s, 7, 3,
      " insg.erreichte Punkte : " + PrintText(z.GroupSum[g]) + " von " + PrintText(static_cast<long>(z.GroupMax[g])));
  Put(s, 8, 3,
      Cp(" Das entspricht pro Schüler") + PrintText(Round(z.GroupSum[g] / n, 1)) + "P.(" +
          PrintText(z.GroupPercent[g]) + "%).");

  if (g == 1) {
    GoodRows(z);
  } else {
    AverageRows(z, g);
    LossRows(z, g, g - 2);
  }

  // Columns the test does not have show flat bars, whatever an earlier
  // evaluation left there.
  for (int t = test.ColumnCount() + 1; t <= 12; ++t) z.TaskShare[t] = 0;
  TaskChart(z);
  PressAnyKey(z);
}

}  // namespace

int GroupOf(const TestData& test, int s) {
  if (ReachesPoints(test.PointSum[s], test.TotalPoints, test.GradeLimit(2))) return 1;
  if (ReachesPoints(test.PointSum[s], test.TotalPoints, test.GradeLimit(4))) return 3;
  return 5;
}

void ClassifyGroups(Zeva& z) {
  const TestData& test = z.test;
  const int columns = test.ColumnCount();
  for (int g : {1, 3, 5}) {
    CountOf(z, g) = 0;
    z.GroupSum[g] = 0;
    z.GroupMax[g] = 0;
    z.GroupPercent[g] = 0;
    for (int t = 1; t <= columns; ++t) z.GroupTaskSum[g][t] = 0;
  }
  for (int s = 1; s <= test.StudentCount; ++s) {
    const int g = GroupOf(test, s);
    int16_t& count = CountOf(z, g);
    ++count;
    for (int t = 1; t <= columns; ++t) z.GroupTaskSum[g][t] += test.Points[s][t];
    z.GroupSum[g] += test.PointSum[s];
    // 32 bits: a large class with a large test exceeds 16 bits.
    z.GroupMax[g] = int32_t{test.TotalPoints} * count;
    if (z.GroupMax[g] == 0) Fail(kErrDivisionByZero);
    z.GroupPercent[g] = RoundHalfUp(100 * z.GroupSum[g] / z.GroupMax[g]);
  }
}

const char* GoodVerdict(double taskValue, double groupPercent) {
  if (taskValue > groupPercent + 20 || taskValue == 100) return "% -> sehr gut !";
  if (taskValue > groupPercent + 10) return "% -> gut !";
  if (taskValue > groupPercent - 10) return "% -> normal für 1 und 2 !";
  if (taskValue > groupPercent - 20) return "% -> schlecht !";
  return "% -> sehr schlecht !";
}

void GroupAnalysis(Zeva& z) {
  ClassifyGroups(z);
  ui::GraphicsMode(z.kit.screen());
  for (const GroupScreen& screen : kScreens) ShowGroup(z, screen);
}

}  // namespace zeva
