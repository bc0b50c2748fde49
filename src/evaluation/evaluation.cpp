#include "evaluation/evaluation.h"
#include "evaluation/analysis.h"
#include "evaluation/student_lists.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/error.h"
#include "base/numtext.h"
#include "app/graphics_routines.h"
#include "evaluation/task_chart.h"
#include "printing/evaluation_printout.h"
#include "core/grade.h"
#include "app/messages.h"
#include "ui/graphics.h"
#include "ui/kit.h"

namespace zeva {

using ui::Cp;

namespace {

// Text at the cursor of the graphics screen.
void Put(ui::Screen& s, int row, int col, const std::string& text) { ui::GraphicsPrintAt(s, row, col, text); }

// The bar chart of the grade counts.
void GradeChart(ui::Screen& s, const Results& r) {
  const int barUnit = static_cast<int16_t>(RoundHalfUp(200.0 / r.LargestCount()));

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
    const int count = r.GradeCount(i);
    // The unit is rounded, so the largest bar can be up to 16 pixels taller
    // than 200; it is clipped so that its top face (5 pixels higher) stays
    // inside the chart's filled area, which begins at y = 69.
    const int t = std::max(74, 284 - barUnit * count);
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
  if (z.exam.TotalPoints == 0) Refuse(z, Cp(" Grundgrößen fehlen  -> keine Auswertung möglich ! "));
  if (z.exam.StudentCount == 0) Refuse(z, Cp(" Schülerwerte fehlen -> keine Auswertung möglich ! "));
  ui::Screen& s = z.kit.screen();
  ui::TextMode(s);
  s.SetColor(1, 15);
  s.Clear();
  const Results results(z.exam);
  switch (item) {
    case 1:
      GradeDistribution(z, results);
      return;
    case 2:
      TaskStatistics(z, results);
      return;
    case 3:
    case 4:
    case 5:
      StudentList(z, results, item);
      return;
    case 6:
      CardIndex(z, results);
      return;
    case 7:
      GroupAnalysis(z, results);
      return;
    default:
      PrintEntry(z, results, item);
      return;
  }
}

void GradeDistribution(Zeva& z, const Results& r) {
  const Exam& test = z.exam;
  ui::Screen& s = z.kit.screen();
  ui::GraphicsMode(s);

  DrawPanel(s, 10, 6, 620, 460);
  DrawTitle(s, "Auswertung : Notenspiegel ; Durchschnitt ; Anteil 5 & 6");
  ui::GraphicsColor(s, 1, 14);

  // The count grows student by student, as the students are classified.
  for (int st = 1; st <= r.StudentCount(); ++st) {
    (void)r.Grade(st);
    Put(s, 5, 5, Cp("Schülerzahl :") + PrintText(st));
    Put(s, 20, 5, "Bewertung nach : " + test.ScaleName);
  }

  for (int g = 1; g <= 6; ++g)
    Put(s, g + 6, 5, "Note " + PrintText(g) + " :" + PrintText(r.GradeCount(g)) + " x ");

  const double average = r.Average();
  Put(s, 14, 5, "Durchschnitt :" + PrintText(RoundHalfUp(100 * average) / 100) + " ");

  Put(s, 23, 19, "Die " + test.TestName + " ist");
  Put(s, 23, static_cast<int>(test.TestName.size()) + 28, Cp(AverageVerdict(average)));

  double weakShare = 0;
  for (int pair = 0; pair < 3; ++pair) {
    const double share = Round(r.GradeShare(2 * pair + 1), 2);
    const std::string label = "Anteil " + std::to_string(2 * pair + 1) + " und " + std::to_string(2 * pair + 2) + " :";
    Put(s, 16 + pair, 5, label + PrintText(share) + "% ");
    weakShare = share;
  }

  if (weakShare >= 33) z.kit.Beep();
  Put(s, 24, 19, "Der Anteil von 5 & 6 ist " + Cp(ShareVerdict(weakShare)));

  GradeChart(s, r);
  DrawPie(s, "Anteil 5 % 6", weakShare);
  PressAnyKey(z);
}

void TaskStatistics(Zeva& z, const Results& r) {
  const Exam& test = z.exam;
  ui::Screen& s = z.kit.screen();
  ui::GraphicsMode(s);

  DrawPanel(s, 10, 6, 624, 460);
  r.CheckTaskMaxima();
  const int columns = r.ColumnCount();
  TaskBars bars{};
  for (int t = 1; t <= columns; ++t) bars[t] = Round(r.TaskShare(t), 2);

  DrawTitle(s, "Auswertung : einzelne Aufgaben !");
  ui::GraphicsColor(s, 1, 14);
  for (int t = 1; t <= columns; ++t) {
    Put(s, t + 5, 5, "Aufgabe " + PrintText(t) + ":");
    const std::string points = PrintText(r.TaskSum(t)) + " von " + PrintText(static_cast<long>(r.TaskMaxTotal(t)));
    Put(s, t + 5, 18, points);
    // The share stands at column 34; after a long sum or maximum it starts
    // on the blank behind the maximum instead of covering its digits.
    Put(s, t + 5, std::max(34, 17 + static_cast<int>(points.size())), " P.=" + PrintText(bars[t]) + "%");
  }

  const double given = r.GivenShare();
  Put(s, 22, 19, "Gesamtpunktsumme : " + PrintText(r.GivenTotal()) + " = " + PrintText(Round(given, 2)) + "% ");
  Put(s, 23, 19,
      "Max. Punktsumme  : " + PrintText(static_cast<int>(test.StudentCount)) + Cp("Schüler x ") +
          PrintText(static_cast<int>(test.TotalPoints)) + "P.= insg." + PrintText(static_cast<long>(r.MaxTotal())) +
          "P.");

  TaskChart(s, bars);
  DrawPie(s, "vergebene Punkte", given);
  PressAnyKey(z);
}

}  // namespace zeva
