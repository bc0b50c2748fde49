#include "evaluation/evaluation.h"
#include "evaluation/analysis.h"
#include "evaluation/student_lists.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/error.h"
#include "base/numtext.h"
#include "evaluation/graphics_routines.h"
#include "evaluation/task_chart.h"
#include "printing/evaluation_printout.h"
#include "scales/grade.h"
#include "shell/messages.h"
#include "ui/graphics.h"
#include "ui/kit.h"

namespace zeva {

using ui::Cp;

namespace {

// Text at the cursor of the graphics screen.
void Put(ui::Screen& s, int row, int col, const std::string& text) { ui::GraphicsPrintAt(s, row, col, text); }

// The bar chart of the grade counts.
void GradeChart(Zeva& z) {
  ui::Screen& s = z.kit.screen();
  int16_t largest = z.GradeCount[1];
  for (int g = 2; g <= 6; ++g) largest = std::max(largest, z.GradeCount[g]);
  z.GradeCount[10] = largest;
  z.BarUnit = static_cast<int16_t>(RoundHalfUp(200.0 / z.GradeCount[10]));

  ui::FillBox(s, 350, 69, 570, 294, 1);
  DrawPanel(s, 345, 64, 230, 258);
  ui::Line(s, 360, 284, 560, 284, 15);
  ui::Line(s, 360, 284, 360, 84, 15);
  ui::Line(s, 358, 88, 360, 84, 15);
  ui::Line(s, 362, 88, 360, 84, 15);
  ui::Line(s, 556, 282, 560, 284, 15);
  ui::Line(s, 556, 286, 560, 284, 15);

  for (int i = 1; i <= 6; ++i) {
    const int x = 330 + 32 * i;
    const int count = z.GradeCount[i];
    const int t = 284 - z.BarUnit * count;
    z.BarTop = static_cast<int16_t>(t);
    ui::FillBox(s, x, 284, x + 24, t, 15 - i);

    ui::Line(s, x, t, x + 5, t - 5, 8);
    ui::Line(s, x + 24, t, x + 29, t - 5, 8);
    ui::Line(s, x + 5, t - 5, x + 29, t - 5, 8);
    ui::Line(s, x, t, x + 24, t, 8);
    ui::Paint(s, x + 12, t - 2, 7, 8);

    // A flat bar has no side face (and its fill point would lie outside).
    if (count > 0) {
      ui::Line(s, x + 24, 284, x + 29, 279, 8);
      ui::Line(s, x + 24, 284, x + 24, t, 8);
      ui::Line(s, x + 29, 279, x + 29, t - 5, 8);
      ui::Paint(s, x + 26, t - 1, 7, 8);
    }
  }
  Put(s, 20, 48, "1   2   3   4   5   6");
}

}  // namespace

const char* AverageVerdict(double average) {
  if (average < 2.5) return "gut ausgefallen !";
  if (average < 3.5) return "mittelmäßig ausgefallen !";
  return "schlecht ausgefallen !";
}

const char* ShareVerdict(double share) {
  if (share >= 33) return "zu hoch !";
  if (share >= 25) return "gerade noch zu akzeptieren !";
  return "in Ordnung !";
}

void Evaluate(Zeva& z, int item) {
  if (z.test.TotalPoints == 0) Refuse(z, Cp(" Grundgrößen fehlen  -> keine Auswertung möglich ! "));
  if (z.test.StudentCount == 0) Refuse(z, Cp(" Schülerwerte fehlen -> keine Auswertung möglich ! "));
  ui::Screen& s = z.kit.screen();
  ui::TextMode(s);
  s.SetColor(1, 15);
  s.Clear();
  switch (item) {
    case 1:
      GradeDistribution(z);
      return;
    case 2:
      TaskStatistics(z);
      return;
    case 3:
    case 4:
    case 5:
      StudentList(z, item);
      return;
    case 6:
      CardIndex(z);
      return;
    case 7:
      GroupAnalysis(z);
      return;
    default:
      PrintEntry(z, item);
      return;
  }
}

void CountGrades(Zeva& z) {
  for (int g = 1; g <= 6; ++g) z.GradeCount[g] = 0;
  for (int st = 1; st <= z.test.StudentCount; ++st) ++z.GradeCount[GradeOf(z.test, st)];
}

void SumTasks(Zeva& z) {
  const TestData& test = z.test;
  const int columns = test.ColumnCount();
  for (int t = 1; t <= columns; ++t) z.TaskSum[t] = 0;
  for (int st = 1; st <= test.StudentCount; ++st)
    for (int t = 1; t <= columns; ++t) z.TaskSum[t] += test.Points[st][t];
  z.GivenTotal = 0;
  for (int t = 1; t <= columns; ++t) {
    // 32 bits: a full class with a large task exceeds 16 bits.
    z.TaskMaxTotal[t] = int32_t{test.StudentCount} * test.MaxPoints(t);
    if (z.TaskMaxTotal[t] == 0) Fail(kErrDivisionByZero);
    z.GivenTotal += z.TaskSum[t];
  }
}

void GradeDistribution(Zeva& z) {
  const TestData& test = z.test;
  ui::Screen& s = z.kit.screen();
  ui::GraphicsMode(s);

  for (int g = 1; g <= 6; ++g) z.GradeCount[g] = 0;
  z.GradeCount[10] = 0;
  int classified = 0;

  DrawPanel(s, 10, 6, 620, 460);
  DrawTitle(s, "Auswertung : Notenspiegel ; Durchschnitt ; Anteil 5 & 6");
  ui::GraphicsColor(s, 1, 14);

  for (int st = 1; st <= test.StudentCount; ++st) {
    const int grade = GradeOf(test, st);
    ++z.GradeCount[grade];
    ++classified;
    Put(s, 5, 5, Cp("Schülerzahl :") + PrintText(classified));
    Put(s, 20, 5, "Bewertung nach : " + test.ScaleName);
  }

  for (int g = 1; g <= 6; ++g)
    Put(s, g + 6, 5, "Note " + PrintText(g) + " :" + PrintText(static_cast<int>(z.GradeCount[g])) + " x ");

  const double n = test.StudentCount;
  double weighted = 0;
  for (int g = 1; g <= 6; ++g) weighted += g * z.GradeCount[g];
  z.Average = weighted / n;
  Put(s, 14, 5, "Durchschnitt :" + PrintText(RoundHalfUp(100 * z.Average) / 100) + " ");

  Put(s, 23, 19, "Die " + test.TestName + " ist");
  Put(s, 23, static_cast<int>(test.TestName.size()) + 28, Cp(AverageVerdict(z.Average)));

  for (int pair = 0; pair < 3; ++pair) {
    const int both = z.GradeCount[2 * pair + 1] + z.GradeCount[2 * pair + 2];
    z.GradeShare[7 + pair] = Round(100.0 * both / n, 2);
    const std::string label = "Anteil " + std::to_string(2 * pair + 1) + " und " + std::to_string(2 * pair + 2) + " :";
    Put(s, 16 + pair, 5, label + PrintText(z.GradeShare[7 + pair]) + "% ");
  }

  if (z.GradeShare[9] >= 33) z.kit.Beep();
  Put(s, 24, 19, "Der Anteil von 5 & 6 ist " + Cp(ShareVerdict(z.GradeShare[9])));

  GradeChart(z);
  DrawPie(s, "Anteil 5 % 6", z.GradeShare[9]);
  PressAnyKey(z);
}

void TaskStatistics(Zeva& z) {
  const TestData& test = z.test;
  ui::Screen& s = z.kit.screen();
  ui::GraphicsMode(s);

  z.GivenTotal = 0;
  DrawPanel(s, 10, 6, 624, 460);
  for (int t = 1; t <= 12; ++t) {
    z.TaskShare[t] = 0;
    z.TaskSum[t] = 0;
  }
  const int columns = test.ColumnCount();
  SumTasks(z);
  for (int t = 1; t <= columns; ++t) z.TaskShare[t] = Round(100 * z.TaskSum[t] / z.TaskMaxTotal[t], 2);

  DrawTitle(s, "Auswertung : einzelne Aufgaben !");
  ui::GraphicsColor(s, 1, 14);
  for (int t = 1; t <= columns; ++t) {
    Put(s, t + 5, 5, "Aufgabe " + PrintText(t) + ":");
    Put(s, t + 5, 18, PrintText(z.TaskSum[t]) + " von " + PrintText(static_cast<long>(z.TaskMaxTotal[t])));
    Put(s, t + 5, 34, " P.=" + PrintText(z.TaskShare[t]) + "%");
  }

  const int32_t maxTotal = int32_t{test.TotalPoints} * test.StudentCount;
  const double given = 100 * z.GivenTotal / (static_cast<double>(test.TotalPoints) * test.StudentCount);
  Put(s, 22, 19, "Gesamtpunktsumme : " + PrintText(z.GivenTotal) + " = " + PrintText(Round(given, 2)) + "% ");
  Put(s, 23, 19,
      "Max. Punktsumme  : " + PrintText(static_cast<int>(test.StudentCount)) + Cp("Schüler x ") +
          PrintText(static_cast<int>(test.TotalPoints)) + "P.= insg." + PrintText(static_cast<long>(maxTotal)) +
          "P.");

  TaskChart(z);
  DrawPie(s, "vergebene Punkte", given);
  PressAnyKey(z);
}

}  // namespace zeva
