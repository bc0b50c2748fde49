// SPDX-License-Identifier: GPL-3.0-or-later
#include "evaluation/analysis.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/numtext.h"
#include "app/graphics_routines.h"
#include "evaluation/task_chart.h"
#include "app/messages.h"
#include "ui/graphics.h"
#include "ui/kit.h"

namespace zeva::evaluation {

using ui::Cp;

namespace {

void Put(ui::Screen& s, int row, int col, const std::string& text) { ui::GraphicsPrintAt(s, row, col, text); }

struct GroupScreen {
  int g;
  const char* title;
  const char* empty;
};

constexpr GroupScreen kScreens[] = {
    {kGoodGroup, "Auswertung der Schüler mit Note 1 und 2 !", "Es wurden noch keine Schüler mit 1 und 2 registriert !"},
    {kMiddleGroup, "Auswertung der Schüler mit Note 3 und 4 ! ", "Es wurden noch keine Schüler mit 3 und 4 registriert !"},
    {kWeakGroup, "Auswertung der Schüler mit Note 5 und 6 !", "Es wurden noch keine Schüler mit 5 und 6 registriert !"},
};

// The column of a text that follows `written` (put at column 3): `usual`,
// or the blank behind `written` where that reaches further, so that no
// digit of it is covered.
int After(const std::string& written, int usual) { return std::max(usual, 2 + static_cast<int>(written.size())); }

// Per column of the good group: its whole percentage and the verdict on it.
void GoodRows(ui::Screen& s, const Results& r, double groupPercent, TaskBars& bars) {
  for (int t = 1; t <= r.ColumnCount(); ++t) {
    const double value = RoundHalfUp(r.GroupTaskShare(kGoodGroup, t));
    const std::string share = " Nr." + PrintText(t) + ":" + PrintText(value);
    Put(s, t + 9, 3, share);
    Put(s, t + 9, After(share, 15), Cp(GoodVerdict(value, groupPercent)));
    bars[static_cast<size_t>(t)] = value;
  }
}

// Per column of the middle or weak group: the average points and the share
// with two decimals.
void AverageRows(ui::Screen& s, const Exam& test, const Results& r, int g, TaskBars& bars) {
  for (int t = 1; t <= r.ColumnCount(); ++t) {
    const double value = r.GroupTaskShare(g, t);
    const double max = PointValue(test.MaxTenths(t));
    const std::string points =
        " Nr." + PrintText(t) + ":" + PrintText(Round(max * value / 100, 2)) + "P.von" + PrintText(max);
    Put(s, t + 9, 3, points);
    Put(s, t + 9, After(points, 27), "P.->" + PrintText(Round(value, 2)) + "%");
    bars[static_cast<size_t>(t)] = value;
  }
}

// The columns in which group g lost more than one and a half points per
// student against the better group. The rows end above row 29; losses
// beyond are counted but not shown.
void LossRows(ui::Screen& s, const Results& r, int g) {
  const int better = g - 2;
  if (r.GroupCount(better) == 0) return;
  const int columns = r.ColumnCount();
  Put(s, columns + 11, 3,
      Cp(better == kGoodGroup ? " Hohe Verlußte gegenüber den besten Schülern :"
                              : " Hohe Verlußte gegenüber den mittl.Schülern :"));
  const std::vector<TaskLoss> losses = r.Losses(g);
  int shown = 0;
  for (const TaskLoss& loss : losses) {
    const int row = columns + 11 + ++shown;
    if (row < 29) Put(s, row, 3, " Nr." + PrintText(loss.task) + ":" + PrintText(loss.points) + "P.");
  }
  if (losses.empty()) Put(s, columns + 13, 3, " Bei keiner Aufgabe !");
}

void ShowGroup(Zeva& z, const Results& r, const GroupScreen& screen) {
  const Exam& test = z.exam;
  ui::Screen& s = z.kit.screen();
  const int g = screen.g;
  const int n = r.GroupCount(g);

  ui::GraphicsClear(s);
  ui::GraphicsColor(s, 4, 14);
  DrawPanel(s, 10, 6, 624, 460);
  // With Notenpunkte the groups are named by their points: 15 to 10, 9 to
  // 4, 3 to 0 are the grades 1 and 2, 3 and 4, 5 and 6.
  const bool points = r.System() == GradingSystem::Points;
  const std::string band = g == kGoodGroup ? "15 bis 10" : g == kMiddleGroup ? "9 bis 4" : "3 bis 0";
  DrawTitle(s, points ? Cp("Auswertung der Schüler mit " + band + " Punkten !") : Cp(screen.title));
  if (n == 0) {
    z.kit.Beep();
    DrawPanel(s, 80, 134, 445, 36);
    Put(s, 10, 12, points ? Cp("Noch keine Schüler mit " + band + " Punkten registriert !") : Cp(screen.empty));
    PressAnyKey(z);
    return;
  }

  const double groupPercent = RoundHalfUp(r.GroupShare(g));
  ui::GraphicsColor(s, 1, 14);
  Put(s, 6, 3,
      " Anzahl :" + PrintText(n) + Cp(" Schüler (") + PrintText(Round(100.0 * n / r.WriterCount(), 1)) +
          "% der Klasse)");
  Put(s, 7, 3,
      " insg.erreichte Punkte : " + PrintText(r.GroupSum(g)) + " von " + PrintText(r.GroupMax(g)));
  Put(s, 8, 3,
      Cp(" Das entspricht pro Schüler") + PrintText(Round(r.GroupSum(g) / n, 1)) + "P.(" + PrintText(groupPercent) +
          "%).");

  // Columns the test does not have show flat bars.
  TaskBars bars{};
  if (g == kGoodGroup) {
    GoodRows(s, r, groupPercent, bars);
  } else {
    AverageRows(s, test, r, g, bars);
    LossRows(s, r, g);
  }
  TaskChart(s, bars);
  PressAnyKey(z);
}

}  // namespace

const char* GoodVerdict(double taskValue, double groupPercent) {
  if (taskValue > groupPercent + 20 || taskValue == 100) return "% -> sehr gut !";
  if (taskValue > groupPercent + 10) return "% -> gut !";
  if (taskValue > groupPercent - 10) return "% -> normal für 1 und 2 !";
  if (taskValue > groupPercent - 20) return "% -> schlecht !";
  return "% -> sehr schlecht !";
}

void GroupAnalysis(Zeva& z, const Results& results) {
  ui::GraphicsMode(z.kit.screen());
  for (const GroupScreen& screen : kScreens) ShowGroup(z, results, screen);
}

}  // namespace zeva::evaluation
