// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation entry, the grade distribution and the task statistics on
// the headless screen: texts on the graphics grid, pixels of the charts and
// the gauge, the way back to the title screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "every_folder.h"
#include "base/cp437.h"
#include "base/numtext.h"
#include "evaluation/evaluation.h"
#include "shell/menu.h"
#include "app/graphics_routines.h"
#include "evaluation/task_chart.h"
#include "eval_fixture.h"
#include "core/results.h"
#include "harness.h"
#include "menu_path.h"
#include "app/messages.h"
#include "shell/shell.h"
#include "ui/graphics.h"

namespace zeva {
namespace {

using testing::Harness;
using ui::Cp;
using ui::PixelAt;

using testing::GColor;
using testing::GText;
using testing::SetTest;
using testing::Shown;

// One task of 100 points; one student for each grade given (1..6).
void SetGrades(Zeva& z, const std::vector<int>& grades) {
  static constexpr double kPointsFor[] = {0, 95, 85, 75, 65, 55, 10};
  std::vector<std::vector<double>> points;
  for (int g : grades) points.push_back({kPointsFor[g]});
  SetTest(z, {100}, points);
}

// Runs an evaluation item until it waits for its key.
void ShowItem(Harness& h, int item) { ASSERT_TRUE(h.Run([&] { RunMenuItem(h.z, 3, item); })); }

const ui::Screen& Scr(const Harness& h) { return h.kit.screen(); }

// --- Entry -------------------------------------------------------------------

TEST(EvaluationEntry, RefusesWithoutBasicDataOrStudents) {
  struct Case {
    bool basicData;
    const char* message;
  } cases[] = {
      {false, " Grundgrößen fehlen  -> keine Auswertung möglich ! "},
      {true, " Schülerwerte fehlen -> keine Auswertung möglich ! "},
  };
  for (const Case& c : cases) {
    for (int item : {1, 2, 5, 9}) {
      Harness h;
      if (c.basicData) SetTest(h.z, {10}, {});
      ShowItem(h, item);  // waits in the error box
      EXPECT_NE(h.Row(7).find(c.message), std::string::npos) << h.Row(7);
      EXPECT_EQ(Scr(h).mode, ui::Screen::Mode::Text);
      EXPECT_EQ(h.dev.beeps(), 3);
    }
  }
}

TEST(EvaluationEntry, ClearsTheTextScreenInBlueOnGrey) {
  for (int item : {1, 2}) {
    Harness h;
    SetGrades(h.z, {1});
    h.kit.screen().SetColor(4, 3);
    h.kit.screen().Print("xyz");
    ShowItem(h, item);
    EXPECT_EQ(h.Row(1, 1, 3), "   ");
    EXPECT_EQ(h.Attr(1, 1), 0x71);
    EXPECT_EQ(h.Attr(25, 80), 0x71);
  }
}

TEST(EvaluationEntry, MenuLeadsToTheChartAndAKeyBackToTheTitle) {
  // "Auswertung" is the third title; Enter takes "1) Noten", Down "2) Aufgaben".
  for (bool second : {false, true}) {
    Harness h;
    testing::ShipSettings(h);
    SetGrades(h.z, {1, 2});
    h.Keys({ui::kKeyRight, ui::kKeyRight});
    if (second) h.Keys({ui::kKeyDown});
    h.Keys({ui::kKeyEnter});
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    EXPECT_EQ(h.dev.presented().mode, ui::Screen::Mode::Graphics);
    EXPECT_EQ(GText(h.dev.presented(), 27, 19, 2), second ? "[v" : "[A");
    EXPECT_EQ(GText(h.dev.presented(), 27, 53, 17), ">Beliebige Taste<");
  }

  Harness h;
  testing::ShipSettings(h);
  SetGrades(h.z, {1, 2});
  h.Keys({ui::kKeyRight, ui::kKeyRight, ui::kKeyEnter});
  h.Type("x");
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_EQ(Results(h.z.exam).LargestCount(), 1);
  EXPECT_EQ(h.dev.presented().mode, ui::Screen::Mode::Text);
  EXPECT_EQ(h.Row(17, 15, 32), "                Notenblick V 4.0");
  EXPECT_EQ(h.Attr(24, 5), 0x34);
}

TEST(EvaluationEntry, RunTimeErrorOnTheChartShowsTheBoxInTextMode) {
  Harness h;
  testing::ShipSettings(h);
  SetTest(h.z, {10}, {{5}});
  h.z.exam.MaxPoints(1) = 0;  // as no form lets it be, a divisor of 0
  h.Keys({ui::kKeyRight, ui::kKeyRight, ui::kKeyDown, ui::kKeyEnter});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_EQ(Scr(h).mode, ui::Screen::Mode::Text);
  EXPECT_NE(h.Row(7).find("Fehler Nr. 11 "), std::string::npos) << h.Row(7);
}

// --- Grade distribution: texts -------------------------------------------------

TEST(GradeDistribution, TextsAtTheirPlaces) {
  Harness h;
  SetGrades(h.z, {1, 1, 2, 2, 2, 3, 3, 3});  // mean 17 / 8 = 2.125
  ShowItem(h, 1);
  const ui::Screen& s = Scr(h);
  EXPECT_EQ(GText(s, 2, 13, 55), "Auswertung : Notenspiegel ; Durchschnitt ; Anteil 5 & 6");
  EXPECT_EQ(GColor(s, 2, 13), 15);
  EXPECT_EQ(GText(s, 5, 5, 17), "Schülerzahl : 8  ");
  EXPECT_EQ(GColor(s, 5, 5), 1);
  EXPECT_EQ(GText(s, 20, 5, 23), "Bewertung nach : Zehner");
  EXPECT_EQ(GText(s, 7, 5, 17), "Note  1  : 2  x  ");
  EXPECT_EQ(GText(s, 8, 5, 16), "Note  2  : 3  x ");
  EXPECT_EQ(GText(s, 10, 5, 16), "Note  4  : 0  x ");
  EXPECT_EQ(GText(s, 12, 5, 16), "Note  6  : 0  x ");
  EXPECT_EQ(GText(s, 14, 5, 21), "Durchschnitt : 2.13  ");
  EXPECT_EQ(GText(s, 16, 5, 24), "Anteil 1 und 2 : 62.5 % ");
  EXPECT_EQ(GText(s, 17, 5, 24), "Anteil 3 und 4 : 37.5 % ");
  EXPECT_EQ(GText(s, 18, 5, 21), "Anteil 5 und 6 : 0 % ");
  // "Die Klassenarbeit ist" and the verdict at column 13 + 28.
  EXPECT_EQ(GText(s, 23, 19, 22), "Die Klassenarbeit ist ");
  EXPECT_EQ(GText(s, 23, 41, 17), "gut ausgefallen !");
  EXPECT_EQ(GText(s, 24, 19, 37), "Der Anteil von 5 & 6 ist in Ordnung !");
  EXPECT_EQ(GText(s, 20, 48, 21), "1   2   3   4   5   6");
  EXPECT_EQ(GText(s, 27, 19, 14), "[Anteil 5 % 6]");
  EXPECT_EQ(s.palette0, 14);

  const Results r(h.z.exam);
  EXPECT_EQ(r.GradeCount(1), 2);
  EXPECT_EQ(r.GradeCount(2), 3);
  EXPECT_EQ(r.LargestCount(), 3);
  EXPECT_DOUBLE_EQ(r.Average(), 2.125);
  EXPECT_DOUBLE_EQ(r.GradeShare(1), 62.5);
  EXPECT_EQ(h.dev.beeps(), 0);
}

// The names of who did not write stand whole on the screen, above the
// verdicts, where neither the chart's panel and its shadow nor the pie is
// drawn over them afterwards: every pixel of their cells is a stroke of the
// letters or the background, in every system, the longest line cut with
// "...".
TEST(GradeDistribution, WhoDidNotWriteStandsClearOfTheCharts) {
  const struct {
    const char* what;
    GradingSystem system;
    std::vector<int> absent, unmarked;
    const char* line;
  } cases[] = {
      {"whole grades", GradingSystem::Whole, {6}, {3}, "Es fehlten : V.Nach6 ; ohne Punkte : V.Schmitt"},
      {"tendencies", GradingSystem::Tendency, {6}, {3}, "Es fehlten : V.Nach6 ; ohne Punkte : V.Schmitt"},
      {"Notenpunkte", GradingSystem::Points, {6}, {3}, "Es fehlten : V.Nach6 ; ohne Punkte : V.Schmitt"},
      {"a long line", GradingSystem::Whole, {1, 2, 4, 6}, {3},
       "Es fehlten : V.Nach1; V.Nach2; V.Nach4; V.Nach6 ; ohne Pu..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    testing::ShipSettings(h);
    SetTest(h.z, {100}, {{95}, {85}, {75}, {65}, {55}, {10}, {50}});
    h.z.exam.LastName[3] = "Schmitt";
    h.z.exam.Grading = c.system;
    h.z.exam.Tendency = {TendencyRule::Band::Part, 3, 10, 333};
    for (int st : c.absent) h.z.exam.Mark[st] = StudentMark::Absent;
    for (int st : c.unmarked) h.z.exam.Mark[st] = StudentMark::Unmarked;
    h.Keys({ui::kKeyRight, ui::kKeyRight, ui::kKeyEnter});  // Auswertung / 1) Noten
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    const ui::Screen& s = h.dev.presented();
    ASSERT_EQ(s.mode, ui::Screen::Mode::Graphics);
    const std::string line = c.line;
    int row = 0, start = 0;
    for (int r = 1; r <= ui::Screen::kGraphicsRows && row == 0; ++r)
      for (int col = 1; col + static_cast<int>(line.size()) - 1 <= ui::Screen::kCols && row == 0; ++col)
        if (Shown(s, r, col, line) == line) row = r, start = col;
    ASSERT_NE(row, 0) << "the line is not shown whole";
    EXPECT_EQ(row, 22);
    EXPECT_EQ(start, 19);
    const int fg = GColor(s, row, start);
    for (int col = start; col < start + static_cast<int>(line.size()); ++col)
      for (int y = (row - 1) * 16; y < row * 16; ++y)
        for (int x = (col - 1) * 8; x < col * 8; ++x) {
          const int pixel = PixelAt(s, x, y);
          ASSERT_TRUE(pixel == 0 || pixel == fg) << "column " << col << ": colour " << pixel << " at (" << x << ", " << y << ")";
        }
  }
}

TEST(GradeDistribution, VerdictThresholds) {
  struct Case {
    std::vector<int> grades;
    const char* mean;
    const char* share;
    int beeps;
  } cases[] = {
      {{2, 3}, "mittelmäßig ausgefallen !", "in Ordnung !", 0},        // mean exactly 2.5
      {{3, 4}, "schlecht ausgefallen !", "in Ordnung !", 0},           // mean exactly 3.5
      {{1, 2, 2, 4}, "gut ausgefallen !", "in Ordnung !", 0},          // 2.25
      {{1, 1, 1, 5}, "gut ausgefallen !", "gerade noch zu akzeptieren !", 0},  // share exactly 25
      {{1, 1, 1, 1, 6}, "gut ausgefallen !", "in Ordnung !", 0},       // share 20
      {{1, 1, 2, 2, 3, 5, 6}, "mittelmäßig ausgefallen !", "gerade noch zu akzeptieren !", 0},  // 28.57
      {{1, 1, 6}, "mittelmäßig ausgefallen !", "zu hoch !", 1},        // 33.33
      {{5, 6}, "schlecht ausgefallen !", "zu hoch !", 1},              // 100
  };
  for (const Case& c : cases) {
    Harness h;
    SetGrades(h.z, c.grades);
    ShowItem(h, 1);
    const std::string mean = c.mean;
    EXPECT_EQ(GText(Scr(h), 23, 41, static_cast<int>(testing::Cells(mean)) + 1), mean + " ") << c.mean;
    const std::string share = std::string("Der Anteil von 5 & 6 ist ") + c.share;
    EXPECT_EQ(GText(Scr(h), 24, 19, static_cast<int>(testing::Cells(share)) + 1), share + " ");
    EXPECT_EQ(h.dev.beeps(), c.beeps) << c.share;
  }
}

TEST(GradeDistribution, VerdictColumnFollowsTheName) {
  Harness h;
  SetGrades(h.z, {4});
  h.z.exam.TestName = Cp("Prüfung");  // 7 bytes: the verdict at column 35
  ShowItem(h, 1);
  const char* row = "Die Prüfung ist schlecht ausgefallen ! ";
  EXPECT_EQ(Shown(Scr(h), 23, 19, row), row);
}

TEST(GradeDistribution, ShareRoundsHalfToEven) {
  Harness h;
  std::vector<int> grades(31, 1);
  grades.push_back(5);  // 1 of 32: 3.125
  SetGrades(h.z, grades);
  ShowItem(h, 1);
  EXPECT_EQ(Shown(Scr(h), 18, 5, "Anteil 5 und 6 : 3.12 % "), "Anteil 5 und 6 : 3.12 % ");
  EXPECT_EQ(Shown(Scr(h), 16, 5, "Anteil 1 und 2 : 96.88 % "), "Anteil 1 und 2 : 96.88 % ");
}

TEST(GradeDistribution, ExactShareDecidesTheGrade) {
  Harness h;
  SetTest(h.z, {29}, {{17.4}, {29}});  // 17.4 of 29 is 60 %: grade 4
  ShowItem(h, 1);
  EXPECT_EQ(GText(Scr(h), 10, 5, 16), "Note  4  : 1  x ");
  EXPECT_EQ(GText(Scr(h), 11, 5, 16), "Note  5  : 0  x ");
}

// --- Grade distribution: the bar chart ----------------------------------------

int BarLeft(int grade) { return 330 + 32 * grade; }

TEST(GradeChart, OneStudentReachesTheAxisTip) {
  Harness h;
  SetGrades(h.z, {3});
  ShowItem(h, 1);
  const ui::Screen& s = Scr(h);
  const int x = BarLeft(3);
  EXPECT_EQ(PixelAt(s, x + 12, 84), 8);   // front edge of the top face
  EXPECT_EQ(PixelAt(s, x + 12, 85), 12);  // front face, grade 3 light red
  EXPECT_EQ(PixelAt(s, x + 12, 284), 12);
  EXPECT_EQ(PixelAt(s, x + 12, 82), 7);   // top face
  EXPECT_EQ(PixelAt(s, x + 12, 79), 8);
  EXPECT_EQ(PixelAt(s, x + 12, 78), 1);
  EXPECT_EQ(PixelAt(s, x + 24, 150), 8);  // side face edge and fill
  EXPECT_EQ(PixelAt(s, x + 27, 150), 7);
  EXPECT_EQ(PixelAt(s, x + 31, 150), 1);

  // The other grades: flat top faces on the axis, no side faces.
  for (int g : {1, 2, 4, 5, 6}) {
    const int fx = BarLeft(g);
    EXPECT_EQ(PixelAt(s, fx + 12, 284), 8) << g;
    EXPECT_EQ(PixelAt(s, fx + 12, 282), 7) << g;
    EXPECT_EQ(PixelAt(s, fx + 12, 279), 8) << g;
    EXPECT_EQ(PixelAt(s, fx + 12, 278), 1) << g;
    EXPECT_EQ(PixelAt(s, fx + 28, 283), 1) << g;
    EXPECT_EQ(PixelAt(s, fx + 12, 200), 1) << g;
  }
  // Nothing spilled over the chart's background.
  EXPECT_EQ(PixelAt(s, 365, 150), 1);
  EXPECT_EQ(PixelAt(s, 565, 290), 1);
  // Axes and arrow heads in white.
  EXPECT_EQ(PixelAt(s, 360, 200), 15);
  EXPECT_EQ(PixelAt(s, 360, 84), 15);
  EXPECT_EQ(PixelAt(s, 358, 88), 15);
  EXPECT_EQ(PixelAt(s, 555, 284), 15);
  EXPECT_EQ(PixelAt(s, 556, 286), 15);
}

TEST(GradeChart, ThreeInTheLargestGradeGive67PixelsEach) {
  Harness h;
  SetGrades(h.z, {2, 2, 2, 5});
  ShowItem(h, 1);
  const ui::Screen& s = Scr(h);
  // 201 pixels: the top at y = 83, one above the tip of the y axis.
  EXPECT_EQ(PixelAt(s, BarLeft(2) + 12, 83), 8);
  EXPECT_EQ(PixelAt(s, BarLeft(2) + 12, 84), 13);
  EXPECT_EQ(PixelAt(s, BarLeft(5) + 12, 217), 8);
  EXPECT_EQ(PixelAt(s, BarLeft(5) + 12, 218), 10);
  EXPECT_EQ(PixelAt(s, BarLeft(5) + 12, 216), 7);
}

TEST(GradeChart, BarColoursCountDownFromYellow) {
  Harness h;
  SetGrades(h.z, {1, 2, 3, 4, 5, 6});
  ShowItem(h, 1);
  for (int g = 1; g <= 6; ++g) {
    EXPECT_EQ(PixelAt(Scr(h), BarLeft(g) + 12, 200), 15 - g) << g;
    EXPECT_EQ(PixelAt(Scr(h), BarLeft(g) + 26, 200), 7) << g;
  }
}

// --- Task statistics -------------------------------------------------------------

TEST(TaskStatistics, TextsWithTheBonusColumnLast) {
  Harness h;
  // Two tasks of 10 and 20 points and a bonus task of 5.
  SetTest(h.z, {10, 20, 5}, {{10, 20, 5}, {10, 10, 0}}, 5);
  ShowItem(h, 2);
  const ui::Screen& s = Scr(h);
  EXPECT_EQ(GText(s, 2, 24, 32), "Auswertung : einzelne Aufgaben !");
  EXPECT_EQ(GColor(s, 2, 24), 15);
  EXPECT_EQ(GText(s, 6, 5, 12), "Aufgabe  1 :");
  EXPECT_EQ(GText(s, 6, 18, 13), " 20  von  20 ");
  EXPECT_EQ(GText(s, 6, 34, 10), " P.= 100 %");
  EXPECT_EQ(GText(s, 7, 18, 13), " 30  von  40 ");
  EXPECT_EQ(GText(s, 7, 34, 9), " P.= 75 %");
  EXPECT_EQ(GText(s, 8, 5, 12), "Aufgabe  3 :");
  EXPECT_EQ(GText(s, 8, 18, 12), " 5  von  10 ");
  EXPECT_EQ(GText(s, 8, 34, 9), " P.= 50 %");
  EXPECT_EQ(GText(s, 9, 5, 12), "            ");
  EXPECT_EQ(Shown(s, 22, 19, "Gesamtpunktsumme :  55  =  91.67 % "), "Gesamtpunktsumme :  55  =  91.67 % ");
  const char* max = "Max. Punktsumme  :  2 Schüler x  30 P.= insg. 60 P. ";
  EXPECT_EQ(Shown(s, 23, 19, max), max);
  EXPECT_EQ(GText(s, 20, 52, 20), "1 2 3 4 5 6 7 8 9 10");
  EXPECT_EQ(GText(s, 27, 19, 18), "[vergebene Punkte]");
}

TEST(TaskStatistics, OverallShareAboveHundredWithBonusPoints) {
  Harness h;
  SetTest(h.z, {10, 4}, {{10, 4}, {9.5, 4}}, 4);
  ShowItem(h, 2);
  EXPECT_EQ(GText(Scr(h), 22, 19, 36), "Gesamtpunktsumme :  27.5  =  137.5 %");
  // The gauge shows a full green disc, all inside the disc.
  EXPECT_EQ(PixelAt(Scr(h), 82, 360), 2);
  EXPECT_EQ(PixelAt(Scr(h), 60, 400), 2);
  EXPECT_EQ(PixelAt(Scr(h), 35, 341), 1);
}

TEST(TaskStatistics, TaskMaximaOfALargeClassIn32Bits) {
  Harness h;
  // 36 students x 911 points is 32796, beyond 16 bits.
  SetTest(h.z, {911}, std::vector<std::vector<double>>(36, {455.5}));
  ShowItem(h, 2);
  // A five-digit maximum is shown whole, the share behind it.
  EXPECT_EQ(GText(Scr(h), 6, 18, 28), " 16398  von  32796 P.= 50 % ");
  EXPECT_EQ(Shown(Scr(h), 22, 19, "Gesamtpunktsumme :  16398  =  50 % "), "Gesamtpunktsumme :  16398  =  50 % ");
  const char* max = "Max. Punktsumme  :  36 Schüler x  911 P.= insg. 32796 P.";
  EXPECT_EQ(Shown(Scr(h), 23, 19, max), max);
}

TEST(TaskStatistics, SharesRoundHalfToEven) {
  Harness h;
  // 1 of 32 points in the task: 3.125 %.
  std::vector<std::vector<double>> points(32, {0});
  points[0][0] = 1;
  SetTest(h.z, {1}, points);
  ShowItem(h, 2);
  EXPECT_EQ(GText(Scr(h), 6, 34, 11), " P.= 3.12 %");
}

// Draws TaskChart with the given shares on a fresh graphics screen.
void Chart(Harness& h, const std::vector<double>& shares) {
  ui::GraphicsMode(h.kit.screen());
  TaskBars bars{};
  for (int t = 1; t <= 12; ++t) bars[static_cast<size_t>(t)] = t <= static_cast<int>(shares.size()) ? shares[static_cast<size_t>(t - 1)] : 0;
  TaskChart(h.kit.screen(), bars);
}

int TaskLeft(int t) { return 390 + 16 * t; }

TEST(TaskChart, BarTopsFollowTheShares) {
  struct Case {
    double share;
    int top;
  } cases[] = {{100, 140}, {50, 220}, {62.5, 200}, {33.33, 247}, {12.5, 280}, {0.62, 300}, {0.63, 299}};
  Harness h;
  std::vector<double> shares;
  for (const Case& c : cases) shares.push_back(c.share);
  Chart(h, shares);
  const ui::Screen& s = Scr(h);
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const int t = i + 1, x = TaskLeft(t), top = cases[i].top;
    EXPECT_EQ(PixelAt(s, x + 6, top), 8) << cases[i].share;
    EXPECT_EQ(PixelAt(s, x + 6, top - 1), 7) << cases[i].share;
    EXPECT_EQ(PixelAt(s, x + 6, top - 4), 1) << cases[i].share;
    if (top < 299) {
      EXPECT_EQ(PixelAt(s, x + 6, top + 1), 15 - t) << cases[i].share;
    }
  }
  // A share below one pixel is a flat bar: no side face, no fill spilled.
  EXPECT_EQ(PixelAt(s, TaskLeft(6) + 15, 299), 1);
  EXPECT_EQ(PixelAt(s, 395, 100), 1);
  EXPECT_EQ(PixelAt(s, 0, 0), 0);
}

TEST(TaskChart, FlatBarsHaveNoSideFaceAndColoursCountDown) {
  Harness h;
  // Task 5: nobody got a point; tasks 11 and 12 are not there.
  Chart(h, {40, 40, 40, 40, 0, 40, 40, 40, 40, 40});
  const ui::Screen& s = Scr(h);
  for (int t = 1; t <= 12; ++t) {
    const int x = TaskLeft(t);
    const bool flat = t == 5 || t > 10;
    if (flat) {
      EXPECT_EQ(PixelAt(s, x + 6, 300), 8) << t;
      EXPECT_EQ(PixelAt(s, x + 8, 299), 7) << t;
      EXPECT_EQ(PixelAt(s, x + 15, 299), 1) << t;
      EXPECT_EQ(PixelAt(s, x + 6, 280), 1) << t;
    } else {
      EXPECT_EQ(PixelAt(s, x + 6, 280), 15 - t) << t;  // top at 236
      EXPECT_EQ(PixelAt(s, x + 14, 280), 7) << t;
      EXPECT_EQ(PixelAt(s, x + 13, 280), 8) << t;
    }
  }
  EXPECT_EQ(PixelAt(s, 395, 100), 1);
  EXPECT_EQ(PixelAt(s, 605, 300), 15);  // x arrow tip
  EXPECT_EQ(PixelAt(s, 400, 95), 15);   // y arrow tip
  EXPECT_EQ(PixelAt(s, 599, 146), 15);  // the "1" of 100 %
  EXPECT_EQ(PixelAt(s, 601, 146), 15);  // a "0"
  EXPECT_EQ(PixelAt(s, 604, 228), 15);  // the "5" of 50 %
  EXPECT_EQ(PixelAt(s, 603, 228), 1);
}

// --- The gauge and the panels -----------------------------------------------------------

// Pixels of colour c at a distance of more than the radius from the centre.
int OutsideDisc(const ui::Screen& s, int c) {
  int n = 0;
  for (int y = 330; y < 446; ++y)
    for (int x = 24; x < 140; ++x)
      if (std::hypot(x - 82, y - 388) > 45.5 && PixelAt(s, x, y) == c) ++n;
  return n + (PixelAt(s, 0, 0) == c) + (PixelAt(s, 639, 479) == c);
}

int CountColour(const ui::Screen& s, int c) {
  int n = 0;
  for (int y = 330; y < 446; ++y)
    for (int x = 24; x < 140; ++x) n += PixelAt(s, x, y) == c;
  return n;
}

void Pie(Harness& h, const char* caption, double percent) {
  ui::GraphicsMode(h.kit.screen());
  ui::GraphicsColor(h.kit.screen(), 1, 14);
  DrawPie(h.kit.screen(), caption, percent);
}

TEST(Gauge, ZeroShowsOnlyTheDiscAndTheZeroRadius) {
  Harness h;
  Pie(h, "Anteil 5 % 6", 0);
  const ui::Screen& s = Scr(h);
  EXPECT_EQ(CountColour(s, 4), 46);  // (82, 388)-(127, 388)
  EXPECT_EQ(PixelAt(s, 127, 388), 4);
  EXPECT_EQ(PixelAt(s, 104, 387), 7);
  EXPECT_EQ(PixelAt(s, 82, 343), 15);  // the circle
  EXPECT_EQ(PixelAt(s, 37, 388), 15);
  EXPECT_EQ(PixelAt(s, 40, 345), 1);   // the blue square
  EXPECT_EQ(PixelAt(s, 32, 338), 15);  // its panel and shadow
  EXPECT_EQ(PixelAt(s, 100, 442), 8);
  EXPECT_EQ(PixelAt(s, 135, 400), 8);
  EXPECT_EQ(GText(s, 27, 19, 14), "[Anteil 5 % 6]");
}

TEST(Gauge, SectorColourByCaption) {
  struct Case {
    const char* caption;
    int fill;
  } cases[] = {{"Anteil 5 % 6", 4}, {"vergebene Punkte", 2}, {"Gruppe", 7}};
  for (const Case& c : cases) {
    Harness h;
    Pie(h, c.caption, 25);  // a quarter: up and right
    const ui::Screen& s = Scr(h);
    EXPECT_EQ(PixelAt(s, 100, 370), c.fill) << c.caption;
    EXPECT_EQ(PixelAt(s, 104, 387), c.fill) << c.caption;
    EXPECT_EQ(PixelAt(s, 82, 360), 4) << c.caption;  // the radius at a quarter turn
    EXPECT_EQ(PixelAt(s, 82, 343), 4) << c.caption;   // where radius and arc meet
    EXPECT_EQ(PixelAt(s, 60, 370), 7) << c.caption;
    EXPECT_EQ(PixelAt(s, 100, 400), 7) << c.caption;
    EXPECT_EQ(PixelAt(s, 37, 388), 15) << c.caption;  // the circle outside the arc
    EXPECT_EQ(PixelAt(s, 82, 433), 15) << c.caption;
    EXPECT_EQ(OutsideDisc(s, c.fill), 0) << c.caption;
  }
}

TEST(Gauge, FillStaysInsideTheDiscForNarrowAndFullSectors) {
  Harness h;
  Pie(h, "Anteil 5 % 6", 0.5);
  EXPECT_EQ(OutsideDisc(Scr(h), 4), 0);
  EXPECT_EQ(PixelAt(Scr(h), 60, 400), 7);

  Pie(h, "vergebene Punkte", 130);
  const ui::Screen& s = Scr(h);
  EXPECT_EQ(OutsideDisc(s, 2), 0);
  for (int y = 345; y <= 431; ++y)
    for (int x = 39; x <= 125; ++x)
      if (std::hypot(x - 82, y - 388) < 43 && y != 388) {
        EXPECT_EQ(PixelAt(s, x, y), 2) << x << "," << y;
      }

  // Every share from the narrowest sectors to beyond a full turn.
  for (double p = 0.01; p < 140; p += p < 3 ? 0.02 : 0.37) {
    Pie(h, "vergebene Punkte", p);
    ASSERT_EQ(PixelAt(Scr(h), 35, 341), 1) << p;
    ASSERT_EQ(PixelAt(Scr(h), 0, 0), 0) << p;
    const PiePoint f = PieFillPoint(p);
    if (p >= 5) {
      ASSERT_EQ(PixelAt(Scr(h), f.x, f.y), 2) << p;
    }
  }
}

TEST(GraphicsRoutines, PanelAndTitle) {
  Harness h;
  ui::Screen& s = h.kit.screen();
  ui::GraphicsMode(s);
  ui::FillBox(s, 0, 0, 639, 479, 3);
  DrawPanel(s, 100, 50, 40, 20);
  EXPECT_EQ(PixelAt(s, 100, 50), 15);
  EXPECT_EQ(PixelAt(s, 140, 70), 15);
  EXPECT_EQ(PixelAt(s, 120, 60), 3);  // inside untouched
  EXPECT_EQ(PixelAt(s, 105, 71), 8);  // bottom shadow (105, 71)-(145, 75)
  EXPECT_EQ(PixelAt(s, 145, 75), 8);
  EXPECT_EQ(PixelAt(s, 104, 72), 3);
  EXPECT_EQ(PixelAt(s, 141, 55), 8);  // right shadow (141, 55)-(145, 70)
  EXPECT_EQ(PixelAt(s, 141, 54), 3);

  ui::GraphicsMode(s);
  DrawTitle(s, "abc");  // column INT(38.5 + 0.5) = 39
  EXPECT_EQ(GText(s, 2, 38, 5), " abc ");
  EXPECT_EQ(PixelAt(s, 298, 12), 15);  // 8 x 38 - 6
  EXPECT_EQ(PixelAt(s, 332, 35), 15);  // + 8 x 3 + 10, 12 + 23
  EXPECT_EQ(PixelAt(s, 300, 36), 0);
  EXPECT_EQ(PixelAt(s, 333, 14), 0);
  EXPECT_EQ(PixelAt(s, 303, 36), 8);
  EXPECT_EQ(PixelAt(s, 335, 20), 8);
}

TEST(PressAnyKey, PanelTextAndKey) {
  Harness h;
  ui::Screen& s = h.kit.screen();
  ui::GraphicsMode(s);
  ASSERT_TRUE(h.Run([&] { PressAnyKey(h.z); }));
  EXPECT_EQ(PixelAt(s, 400, 406), 15);
  EXPECT_EQ(PixelAt(s, 570, 438), 15);
  EXPECT_EQ(PixelAt(s, 500, 442), 8);
  EXPECT_EQ(PixelAt(s, 573, 420), 8);
  EXPECT_EQ(GText(s, 27, 53, 17), ">Beliebige Taste<");
  EXPECT_EQ(GColor(s, 27, 53), 4);
  EXPECT_EQ(s.palette0, 14);

  h.Type("q");
  h.Type("r");
  EXPECT_FALSE(h.Run([&] { PressAnyKey(h.z); }));
  EXPECT_EQ(h.dev.remaining(), 1u);
}

// Two tasks of 999 points, entered through the menu for three students:
// class maxima of four digits. The first student is good, the other two
// middle under the shipped 92/81/67/50/30.
void EnterLargeTasks(Harness& h) {
  testing::ShipSettings(h);
  testing::EnterBasicData(h, "Arbeit", {"999", "999"});
  testing::EnterStudent(h, "A", {"999", "998,5"});
  testing::EnterStudent(h, "B", {"600", "600,5"});
  testing::EnterStudent(h, "C", {"600,5", "600"});
}

TEST(TaskStatistics, LongSumsAndMaximaAreShownWhole) {
  Harness h;
  EnterLargeTasks(h);
  testing::ChooseItem(h, 3, 2);
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  ASSERT_EQ(Scr(h).mode, ui::Screen::Mode::Graphics);
  // 2199.5 and 2199 of 3 x 999 = 2997 points: 73.39 % and 73.37 %.
  for (const auto& [row, text] : {std::pair{6, " 2199.5  von  2997 P.= 73.39 % "},
                                  std::pair{7, " 2199  von  2997 P.= 73.37 % "}})
    EXPECT_EQ(Shown(Scr(h), row, 18, text), text);
}

// The chart of an evaluation item for one task of 10 points and the
// students' points (typed through the menu up to the maximum, beyond it as
// a test file may hold them).
ui::Screen ChartAfter(int item, const std::vector<std::string>& points) {
  Harness h;
  testing::ShipSettings(h);
  testing::EnterBasicData(h, "Arbeit", {"10"});
  for (const std::string& p : points) testing::EnterStudent(h, "A", {Val(p) > 10 ? std::string("0") : p});
  EXPECT_TRUE(h.Run([&] { RunZeva(h.z); }));
  for (size_t s = 0; s < points.size(); ++s) h.z.exam.Points[static_cast<int>(s) + 1][1] = TenthsOf(Val(points[s]));
  testing::ChooseItem(h, 3, item);
  EXPECT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_EQ(h.kit.screen().mode, ui::Screen::Mode::Graphics);
  return h.kit.screen();
}

// The pixels of the rectangle are the same on both screens.
void ExpectSameAbove(const ui::Screen& a, const ui::Screen& b, int x0, int x1, int lastY) {
  int differing = 0;
  for (int y = 0; y <= lastY; ++y)
    for (int x = x0; x <= x1; ++x) differing += PixelAt(a, x, y) != PixelAt(b, x, y) ? 1 : 0;
  EXPECT_EQ(differing, 0);
}

TEST(Charts, BarsAreClippedToTheirChart) {
  // A typo such as 95 for 9.5 points is 950 % of the task: the bar ends at
  // the top of the task chart, which looks above it as with a bar of 100 %.
  const ui::Screen typo = ChartAfter(2, {"95"});
  const ui::Screen full = ChartAfter(2, {"10"});
  ExpectSameAbove(typo, full, 0, 639, 74);
  EXPECT_EQ(PixelAt(typo, 412, 85), 14);  // the bar of task 1 reaches up there
  EXPECT_EQ(PixelAt(full, 412, 85), 1);

  // 36 equal grades make a grade bar 216 pixels tall (the unit 200 / 36
  // rounds to 6): it ends inside the grade chart, above which the screen
  // looks as with one student.
  const ui::Screen many = ChartAfter(1, std::vector<std::string>(36, "10"));
  const ui::Screen one = ChartAfter(1, {"10"});
  ExpectSameAbove(many, one, 330, 639, 68);
  EXPECT_EQ(PixelAt(many, 374, 76), 14);
  EXPECT_EQ(PixelAt(one, 374, 76), 1);
}

// A class without any points yet: every item of the evaluation menu says
// so inside its box, the side frames whole on both lines of the message.
TEST(Evaluation, NoPointsYetIsSaidInsideTheBox) {
  for (int item = 1; item <= 11; ++item) {
    SCOPED_TRACE(item);
    Harness h;
    testing::ShipSettings(h);
    SetTest(h.z, {10, 10}, {{0, 0}, {0, 0}, {0, 0}});
    for (int s = 1; s <= 3; ++s) h.z.exam.Mark[s] = StudentMark::Unmarked;
    testing::ChooseItem(h, 3, item);
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    EXPECT_NE(h.Row(7).find("Noch keine Punkte eingegeben"), std::string::npos) << h.Row(7);
    EXPECT_NE(h.Row(8).find("keine Auswertung möglich !"), std::string::npos) << h.Row(8);
    for (int row = 7; row <= 8; ++row) {
      EXPECT_EQ(h.Row(row, 10, 1), h.Row(6, 10, 1)) << h.Row(row);
      EXPECT_EQ(h.Row(row, 69, 1), h.Row(6, 69, 1)) << h.Row(row);
    }
  }
}

}  // namespace
}  // namespace zeva
