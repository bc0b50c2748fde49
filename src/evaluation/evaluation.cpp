// SPDX-License-Identifier: GPL-3.0-or-later
#include "evaluation/evaluation.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/error.h"
#include "base/numtext.h"
#include "core/point_text.h"
#include "app/graphics_routines.h"
#include "evaluation/task_chart.h"
#include "core/grade.h"
#include "core/grading.h"
#include "core/readiness.h"
#include "app/messages.h"
#include "ui/graphics.h"
#include "ui/kit.h"

namespace zeva::evaluation {

using ui::Cp;

namespace {

// Text at the cursor of the graphics screen.
void Put(ui::Screen& s, int row, int col, const std::string& text) { ui::GraphicsPrintAt(s, row, col, text); }

// The panel and the two arrows of the axes that both bar charts stand on.
void ChartFrame(ui::Screen& s) {
  ui::FillBox(s, 350, 69, 570, 294, 1);
  DrawPanel(s, 345, 64, 230, 258);
  ui::Line(s, 360, 284, 560, 284, 15);
  ui::Line(s, 360, 284, 360, 84, 15);
  ui::Line(s, 358, 88, 360, 84, 15);
  ui::Line(s, 362, 88, 360, 84, 15);
  ui::Line(s, 556, 282, 560, 284, 15);
  ui::Line(s, 556, 286, 560, 284, 15);
}

// The bar chart of the grade counts.
void GradeChart(ui::Screen& s, const Results& r) {
  const int barUnit = static_cast<int16_t>(RoundHalfUp(200.0 / r.LargestCount()));

  ChartFrame(s);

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

// The bar chart of the counts of Notenpunkte: 16 narrower bars, 15 on the
// left, each in the colour of the grade its points belong to.
void PointsChart(ui::Screen& s, const Results& r) {
  const int barUnit = static_cast<int16_t>(RoundHalfUp(200.0 / std::max(1, r.LargestPointsCount())));

  ChartFrame(s);

  for (int n = 15; n >= 0; --n) {
    const int x = 362 + 12 * (15 - n);
    const int count = r.PointsCount(n);
    const int t = std::max(74, 284 - barUnit * count);
    ui::FillBox(s, x, 284, x + 8, t, 15 - GradeOfNotenpunkte(n));
    ui::Line(s, x, t, x + 8, t, 8);
  }
  Put(s, 20, 46, "15");
  Put(s, 20, 53, "10");
  Put(s, 20, 61, "5");
  Put(s, 20, 69, "0");
}

}  // namespace

// Who did not write the test, by name: the absent, then those without points.
std::string AbsentLine(const Exam& test, const Results& r) {
  std::string line;
  if (!r.Absent().empty()) line = "Es fehlten : " + NamesOf(test, r.Absent());
  if (!r.Unmarked().empty()) line += (line.empty() ? "" : " ; ") + std::string("ohne Punkte : ") + NamesOf(test, r.Unmarked());
  return line;
}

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

void Evaluate(Zeva& z, EvaluationScreen screen) {
  switch (WhatIsMissing(z.exam, Need::Evaluation)) {
    case Missing::BasicData: Refuse(z, Cp(" Grundgrößen fehlen  -> keine Auswertung möglich ! "));
    case Missing::Students: Refuse(z, Cp(" Schülerwerte fehlen -> keine Auswertung möglich ! "));
    case Missing::Points: Refuse(z, Cp(" Noch keine Punkte eingegeben -> "), Cp(" keine Auswertung möglich ! "));
    case Missing::Nothing: break;
  }
  const Results results(z.exam);
  ui::Screen& s = z.kit.screen();
  ui::TextMode(s);
  s.SetColor(1, 15);
  s.Clear();
  screen(z, results);
}

void GradeDistribution(Zeva& z, const Results& r) {
  const Exam& test = z.exam;
  ui::Screen& s = z.kit.screen();
  ui::GraphicsMode(s);

  DrawPanel(s, 10, 6, 620, 460);
  DrawTitle(s, "Auswertung : Notenspiegel ; Durchschnitt ; Anteil 5 & 6");
  ui::GraphicsColor(s, 1, 14);

  // The count grows student by student, as the students are classified.
  int counted = 0;
  for (int st = 1; st <= r.StudentCount(); ++st) {
    if (!r.Wrote(st)) continue;
    (void)r.Grade(st);
    Put(s, 5, 5, Cp("Schülerzahl :") + PrintText(++counted));
    Put(s, 20, 5, "Bewertung nach : " + test.ScaleName);
  }
  // Who did not write is named, not counted: above the verdicts, where
  // neither the chart's panel and shadow nor the pie's reach.
  if (!r.Absent().empty() || !r.Unmarked().empty()) {
    std::string line = AbsentLine(test, r);
    if (line.size() > 60) line = line.substr(0, 57) + "...";
    Put(s, 22, 19, line);
  }

  double average = r.Average();
  if (r.System() == GradingSystem::Points) {
    // 16 counts in two columns of eight; the average in points and the
    // grade it corresponds to.
    for (int n = 15; n >= 0; --n)
      Put(s, 6 + (15 - n) % 8, n > 7 ? 5 : 21,
          std::string(n < 10 ? " " : "").append(std::to_string(n)) + " P.:" + PrintText(r.PointsCount(n)) + "x ");
    const double points = r.AveragePoints();
    average = GradeForAverageNotenpunkte(points);
    Put(s, 14, 5,
        "Durchschnitt :" + PrintText(RoundHalfUp(100 * points) / 100) + "P.= Note" +
            PrintText(RoundHalfUp(100 * average) / 100));
  } else {
    for (int g = 1; g <= 6; ++g) {
      std::string line = "Note " + PrintText(g) + " :" + PrintText(r.GradeCount(g)) + " x ";
      if (r.System() == GradingSystem::Tendency && g < 6) {
        // How many of the grade have a + and a -.
        int plus = 0, minus = 0;
        for (int st = 1; st <= r.StudentCount(); ++st) {
          const TendencyGrade tg = r.GradeWithTendency(st);
          if (tg.Grade == g && tg.Tendency < 0) ++plus;
          if (tg.Grade == g && tg.Tendency > 0) ++minus;
        }
        line += "(" + std::to_string(plus) + "x+ " + std::to_string(minus) + "x-)";
      }
      Put(s, g + 6, 5, line);
    }
    if (r.System() == GradingSystem::Tendency) average = r.AverageWithTendency();
    Put(s, 14, 5, "Durchschnitt :" + PrintText(RoundHalfUp(100 * average) / 100) + " ");
  }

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

  if (r.System() == GradingSystem::Points)
    PointsChart(s, r);
  else
    GradeChart(s, r);
  DrawPie(s, "Anteil 5 % 6", weakShare);
  PressAnyKey(z);
}

void TaskStatistics(Zeva& z, const Results& r) {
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
    const std::string points =
        TenthsText(r.TaskTenths(t), kScreenStyle) + "  von " + TenthsText(r.TaskMaxTenths(t), kScreenStyle) + " ";
    Put(s, t + 5, 18, points);
    // The share stands at column 34; after a long sum or maximum it starts
    // on the blank behind the maximum instead of covering its digits.
    Put(s, t + 5, std::max(34, 17 + static_cast<int>(points.size())), " P.=" + PrintText(bars[t]) + "%");
  }

  const double given = r.GivenShare();
  Put(s, 22, 19,
      "Gesamtpunktsumme : " + TenthsText(r.GivenTenths(), kScreenStyle) + "  = " + PrintText(Round(given, 2)) + "% ");
  Put(s, 23, 19,
      "Max. Punktsumme  : " + PrintText(r.WriterCount()) + Cp("Schüler x ") +
          TenthsText(r.TotalTenths(), kScreenStyle) + " P.= insg." + TenthsText(r.MaxTotalTenths(), kScreenStyle) +
          " P.");

  TaskChart(s, bars);
  DrawPie(s, "vergebene Punkte", given);
  PressAnyKey(z);
}

}  // namespace zeva::evaluation
