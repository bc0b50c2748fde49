// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis of the good, middle and weak students on the headless
// screen: the groups and their sums, the three screens with their rows,
// verdicts and losses, the charts and the keys between the screens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "every_folder.h"
#include "base/cp437.h"
#include "base/numtext.h"
#include "evaluation/analysis.h"
#include "core/results.h"
#include "evaluation/evaluation.h"
#include "shell/menu.h"
#include "eval_fixture.h"
#include "harness.h"
#include "shell/shell.h"
#include "menu_path.h"
#include "core/grade.h"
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

// Three tasks of 10 points (good from 24, middle from 18): two good, three
// middle and two weak students, each group with one student just at its
// lower limit.
void ThreeGroups(Zeva& z) {
  SetTest(z, {10, 10, 10},
          {
              {10, 10, 6},   // 26 good
              {10, 9, 5},    // 24 good
              {8, 7, 5},     // 20 middle
              {7, 6, 5},     // 18 middle
              {6, 8, 6},     // 20 middle
              {5, 5, 5},     // 15 weak
              {2, 6, 9.9},   // 17.9 weak
          });
}

// Runs item 7 through the evaluation entry with `keys` keys typed, so it
// waits on screen keys + 1.
void ShowScreen(Harness& h, int keys) {
  for (int i = 0; i < keys; ++i) h.Type("x");
  ASSERT_TRUE(h.Run([&] { RunMenuItem(h.z, 3, 7); }));
}

const ui::Screen& Scr(const Harness& h) { return h.kit.screen(); }

// A bar of the task chart is flat: top face on the axis, nothing above it.
void ExpectFlatBar(const ui::Screen& s, int t) {
  const int x = 390 + 16 * t;
  EXPECT_EQ(PixelAt(s, x + 6, 300), 8) << t;
  EXPECT_EQ(PixelAt(s, x + 8, 299), 7) << t;
  EXPECT_EQ(PixelAt(s, x + 15, 299), 1) << t;
  EXPECT_EQ(PixelAt(s, x + 6, 280), 1) << t;
}

// --- Groups and sums ---------------------------------------------------------------

TEST(AnalysisGroups, ClassifiedOnPointsWithSums) {
  Harness h;
  ThreeGroups(h.z);
  const Results r(h.z.exam);
  EXPECT_EQ(r.GroupCount(kGoodGroup), 2);
  EXPECT_EQ(r.GroupCount(kMiddleGroup), 3);
  EXPECT_EQ(r.GroupCount(kWeakGroup), 2);
  EXPECT_DOUBLE_EQ(r.GroupSum(1), 50);
  EXPECT_DOUBLE_EQ(r.GroupSum(3), 58);
  EXPECT_DOUBLE_EQ(r.GroupSum(5), 32.9);
  EXPECT_EQ(r.GroupMax(1), 60);
  EXPECT_EQ(r.GroupMax(3), 90);
  EXPECT_EQ(r.GroupMax(5), 60);
  EXPECT_DOUBLE_EQ(RoundHalfUp(r.GroupShare(1)), 83);  // 83.33
  EXPECT_DOUBLE_EQ(RoundHalfUp(r.GroupShare(3)), 64);  // 64.44
  EXPECT_DOUBLE_EQ(RoundHalfUp(r.GroupShare(5)), 55);  // 54.83
  EXPECT_DOUBLE_EQ(r.GroupTaskSum(1, 1), 20);
  EXPECT_DOUBLE_EQ(r.GroupTaskSum(1, 3), 11);
  EXPECT_DOUBLE_EQ(r.GroupTaskSum(3, 2), 21);
  EXPECT_DOUBLE_EQ(r.GroupTaskSum(5, 3), 14.9);
}

TEST(AnalysisGroups, BonusPointsAndHalfPercentRoundsUp) {
  Harness h;
  // One student of 10 + 5 bonus points over 8 regular ones: 13 of 8 = 162.5 %.
  SetTest(h.z, {3, 5, 5}, {{3, 5, 5}, {0, 0, 0}}, 5);
  const Results r(h.z.exam);
  EXPECT_EQ(r.GroupCount(kGoodGroup), 1);
  EXPECT_EQ(r.GroupCount(kMiddleGroup), 0);
  EXPECT_EQ(r.GroupCount(kWeakGroup), 1);
  EXPECT_DOUBLE_EQ(r.GroupSum(1), 13);
  EXPECT_EQ(r.GroupMax(1), 8);
  EXPECT_DOUBLE_EQ(RoundHalfUp(r.GroupShare(1)), 163);  // 162.5 rounds up
  EXPECT_DOUBLE_EQ(r.GroupTaskSum(3, 1), 0);
  EXPECT_DOUBLE_EQ(r.GroupSum(3), 0);
}

TEST(AnalysisGroups, SumOfTenthsAtALimitStaysInTheBetterGroup) {
  Harness h;
  // 29 points: good from 23.2, middle from 17.4. Added up in binary floating
  // point, both sums would come out a hair below their limit.
  SetTest(h.z, {10, 10, 5, 4}, {{4.6, 9.7, 5.0, 3.9}, {6.6, 9.7, 0.2, 0.9}, {6.6, 9.7, 0.2, 0.8}});
  ASSERT_LT(4.6 + 9.7 + 5.0 + 3.9, 29 * 80 / 100.0);
  const Results r(h.z.exam);
  EXPECT_EQ(r.PointSum(1), 23.2);
  EXPECT_EQ(r.PointSum(2), 17.4);
  EXPECT_EQ(r.GroupOf(1), 1);
  EXPECT_EQ(r.GroupOf(2), 3);
  EXPECT_EQ(r.GroupOf(3), 5);  // 17.3
  // The same students as the grade rule sees them.
  EXPECT_EQ(r.Grade(1), 2);
  EXPECT_EQ(r.Grade(2), 4);
  EXPECT_EQ(r.Grade(3), 5);
}

TEST(AnalysisGroups, MaximaOfALargeGroupIn32Bits) {
  Harness h;
  // 36 students x 911 points is 32796, beyond 16 bits.
  SetTest(h.z, {911}, std::vector<std::vector<double>>(36, {911}));
  ShowScreen(h, 0);
  const char* sum = " insg.erreichte Punkte :  32796  von  32796 ";
  EXPECT_EQ(Shown(Scr(h), 7, 3, sum), sum);
  EXPECT_EQ(Shown(Scr(h), 10, 3, " Nr. 1 : 100% -> sehr gut ! "), " Nr. 1 : 100% -> sehr gut ! ");
}

// --- The three screens ----------------------------------------------------------------

TEST(AnalysisScreens, GoodScreen) {
  Harness h;
  ThreeGroups(h.z);
  ShowScreen(h, 0);
  const ui::Screen& s = Scr(h);
  EXPECT_EQ(s.mode, ui::Screen::Mode::Graphics);
  EXPECT_EQ(s.palette0, 14);
  EXPECT_EQ(GText(s, 2, 20, 41), "Auswertung der Schüler mit Note 1 und 2 !");
  EXPECT_EQ(GColor(s, 2, 20), 4);
  const char* count = " Anzahl : 2  Schüler ( 28.6 % der Klasse)";
  EXPECT_EQ(Shown(s, 6, 3, count), count);
  EXPECT_EQ(GColor(s, 6, 3), 1);
  EXPECT_EQ(GText(s, 7, 3, 37), " insg.erreichte Punkte :  50  von  60");
  const char* each = " Das entspricht pro Schüler 25 P.( 83 %).";
  EXPECT_EQ(Shown(s, 8, 3, each), each);
  // G = 83: a full column is "sehr gut" though it is not 20 above G.
  EXPECT_EQ(Shown(s, 10, 3, " Nr. 1 : 100% -> sehr gut ! "), " Nr. 1 : 100% -> sehr gut ! ");
  EXPECT_EQ(GText(s, 11, 3, 23), " Nr. 2 : 95 % -> gut ! ");
  EXPECT_EQ(Shown(s, 12, 3, " Nr. 3 : 55 % -> sehr schlecht ! "), " Nr. 3 : 55 % -> sehr schlecht ! ");
  EXPECT_EQ(GText(s, 13, 3, 30), std::string(30, ' '));
  // No loss rows on the good screen.
  EXPECT_EQ(GText(s, 14, 3, 30), std::string(30, ' '));
  // The chart: bar 1 reaches the 100 % line, the prompt waits.
  EXPECT_EQ(PixelAt(s, 406 + 6, 140), 8);
  EXPECT_EQ(PixelAt(s, 406 + 6, 141), 14);
  EXPECT_EQ(GText(s, 20, 52, 20), "1 2 3 4 5 6 7 8 9 10");
  EXPECT_EQ(GText(s, 27, 53, 17), ">Beliebige Taste<");
  EXPECT_EQ(h.dev.beeps(), 0);
}

TEST(AnalysisScreens, MiddleScreenWithLossesAgainstTheGood) {
  Harness h;
  ThreeGroups(h.z);
  ShowScreen(h, 1);
  const ui::Screen& s = Scr(h);
  EXPECT_EQ(Shown(s, 2, 19, "Auswertung der Schüler mit Note 3 und 4 ! "), "Auswertung der Schüler mit Note 3 und 4 ! ");
  EXPECT_EQ(GColor(s, 2, 19), 4);
  const char* count = " Anzahl : 3  Schüler ( 42.9 % der Klasse)";
  EXPECT_EQ(Shown(s, 6, 3, count), count);
  EXPECT_EQ(GText(s, 7, 3, 37), " insg.erreichte Punkte :  58  von  90");
  const char* each = " Das entspricht pro Schüler 19.3 P.( 64 %).";
  EXPECT_EQ(Shown(s, 8, 3, each), each);
  EXPECT_EQ(GText(s, 10, 3, 35), " Nr. 1 : 7 P.von 10     P.-> 70 %  ");
  EXPECT_EQ(GText(s, 12, 3, 22), " Nr. 3 : 5.33 P.von 10");
  EXPECT_EQ(GText(s, 12, 27, 12), "P.-> 53.33 %");
  // Losses: -3 and -2.5 points per student; task 3 only -0.17.
  EXPECT_EQ(Shown(s, 14, 3, " Hohe Verlußte gegenüber den besten Schülern :"),
            " Hohe Verlußte gegenüber den besten Schülern :");
  EXPECT_EQ(GText(s, 15, 3, 14), " Nr. 1 :-3 P. ");
  EXPECT_EQ(GText(s, 16, 3, 16), " Nr. 2 :-2.5 P. ");
  EXPECT_EQ(GText(s, 17, 3, 30), std::string(30, ' '));
  EXPECT_EQ(GText(s, 27, 53, 17), ">Beliebige Taste<");
}

TEST(AnalysisScreens, WeakScreenAndBackToTheTitle) {
  Harness h;
  ThreeGroups(h.z);
  ShowScreen(h, 2);
  const ui::Screen& s = Scr(h);
  EXPECT_EQ(GText(s, 2, 20, 41), "Auswertung der Schüler mit Note 5 und 6 !");
  EXPECT_EQ(GText(s, 7, 3, 39), " insg.erreichte Punkte :  32.9  von  60");
  EXPECT_EQ(GText(s, 10, 3, 21), " Nr. 1 : 3.5 P.von 10");
  EXPECT_EQ(GText(s, 10, 27, 9), "P.-> 35 %");
  EXPECT_EQ(GText(s, 12, 3, 22), " Nr. 3 : 7.45 P.von 10");
  EXPECT_EQ(GText(s, 12, 27, 11), "P.-> 74.5 %");
  // Against the middle group: -3.5 in task 1, exactly -1.5 in task 2.
  EXPECT_EQ(Shown(s, 14, 3, " Hohe Verlußte gegenüber den mittl.Schülern :"),
            " Hohe Verlußte gegenüber den mittl.Schülern :");
  EXPECT_EQ(GText(s, 15, 3, 16), " Nr. 1 :-3.5 P. ");
  EXPECT_EQ(GText(s, 16, 3, 30), std::string(30, ' '));

  Harness back;
  ThreeGroups(back.z);
  back.Type("xyz");
  EXPECT_FALSE(back.Run([&] { RunMenuItem(back.z, 3, 7); }));
  EXPECT_EQ(back.dev.remaining(), 0u);
  EXPECT_EQ(back.dev.beeps(), 0);
}

TEST(AnalysisScreens, ClassWithoutGoodStudents) {
  Harness h;
  SetTest(h.z, {10, 10}, {{7, 7}, {6, 8}, {2, 3}});  // 14 and 14 middle, 5 weak
  ShowScreen(h, 0);
  const ui::Screen& s = Scr(h);
  EXPECT_EQ(GText(s, 2, 20, 41), "Auswertung der Schüler mit Note 1 und 2 !");
  const char* empty = "Es wurden noch keine Schüler mit 1 und 2 registriert !";
  EXPECT_EQ(Shown(s, 10, 12, empty), empty);
  EXPECT_EQ(GColor(s, 10, 12), 4);
  EXPECT_EQ(h.dev.beeps(), 1);
  EXPECT_EQ(PixelAt(s, 80, 134), 15);   // the message's panel
  EXPECT_EQ(PixelAt(s, 525, 170), 15);
  EXPECT_EQ(PixelAt(s, 300, 172), 8);
  // Nothing else: no counts, no chart.
  EXPECT_EQ(GText(s, 6, 3, 40), std::string(40, ' '));
  EXPECT_EQ(GText(s, 20, 52, 20), std::string(20, ' '));
  EXPECT_EQ(PixelAt(s, 500, 200), 0);
  EXPECT_EQ(GText(s, 27, 53, 17), ">Beliebige Taste<");

  // The middle screen follows, without loss rows: nothing to compare with.
  Harness m;
  SetTest(m.z, {10, 10}, {{7, 7}, {6, 8}, {2, 3}});
  ShowScreen(m, 1);
  const ui::Screen& ms = Scr(m);
  EXPECT_EQ(Shown(ms, 2, 19, "Auswertung der Schüler mit Note 3 und 4 ! "), "Auswertung der Schüler mit Note 3 und 4 ! ");
  EXPECT_EQ(GText(ms, 10, 3, 21), " Nr. 1 : 6.5 P.von 10");
  for (int row = 13; row <= 16; ++row) EXPECT_EQ(GText(ms, row, 3, 46), std::string(46, ' ')) << row;
  EXPECT_EQ(m.dev.beeps(), 1);
}

TEST(AnalysisScreens, ClassWithoutWeakStudents) {
  Harness h;
  SetTest(h.z, {10, 10}, {{10, 10}, {7, 7}});
  ShowScreen(h, 2);
  const ui::Screen& s = Scr(h);
  EXPECT_EQ(GText(s, 2, 20, 41), "Auswertung der Schüler mit Note 5 und 6 !");
  const char* empty = "Es wurden noch keine Schüler mit 5 und 6 registriert !";
  EXPECT_EQ(Shown(s, 10, 12, empty), empty);
  EXPECT_EQ(GText(s, 6, 3, 40), std::string(40, ' '));
  EXPECT_EQ(h.dev.beeps(), 1);

  // The next key leads to the title screen.
  Harness back;
  SetTest(back.z, {10, 10}, {{10, 10}, {7, 7}});
  back.Type("xyz");
  EXPECT_FALSE(back.Run([&] { RunMenuItem(back.z, 3, 7); }));
  EXPECT_EQ(back.dev.beeps(), 1);
}

// --- Verdicts of the good group -----------------------------------------------------------

TEST(AnalysisVerdicts, Thresholds) {
  struct Case {
    double value;
    double group;
    const char* verdict;
  } cases[] = {
      {71, 50, "% -> sehr gut !"},        {70, 50, "% -> gut !"},
      {61, 50, "% -> gut !"},             {60, 50, "% -> normal für 1 und 2 !"},
      {41, 50, "% -> normal für 1 und 2 !"}, {40, 50, "% -> schlecht !"},
      {31, 50, "% -> schlecht !"},        {30, 50, "% -> sehr schlecht !"},
      {100, 95, "% -> sehr gut !"},       {99, 95, "% -> normal für 1 und 2 !"},
      {100, 130, "% -> sehr gut !"},      {121, 130, "% -> normal für 1 und 2 !"}, {120, 130, "% -> schlecht !"},
  };
  for (const Case& c : cases) EXPECT_STREQ(GoodVerdict(c.value, c.group), c.verdict) << c.value << " " << c.group;
}

TEST(AnalysisVerdicts, FullColumnsAboveG80AndTheTwoDigitColumns) {
  Harness h;
  // Ten tasks of 10: one student with everything but task 5, G = 90.
  std::vector<int> maxima(10, 10);
  std::vector<double> points(10, 10);
  points[4] = 0;
  SetTest(h.z, maxima, {points});
  ShowScreen(h, 0);
  const ui::Screen& s = Scr(h);
  EXPECT_EQ(Shown(s, 8, 3, " Das entspricht pro Schüler 90 P.( 90 %)."), " Das entspricht pro Schüler 90 P.( 90 %).");
  EXPECT_EQ(Shown(s, 10, 3, " Nr. 1 : 100% -> sehr gut ! "), " Nr. 1 : 100% -> sehr gut ! ");
  EXPECT_EQ(Shown(s, 14, 3, " Nr. 5 : 0  % -> sehr schlecht ! "), " Nr. 5 : 0  % -> sehr schlecht ! ");
  // Column 10: the verdict moves behind the third digit of 100.
  EXPECT_EQ(GText(s, 19, 3, 29), " Nr. 10 : 100% -> sehr gut ! ");
}

// --- Losses -------------------------------------------------------------------------------

TEST(AnalysisLosses, ThresholdOfOneAndAHalfPoints) {
  struct Case {
    std::vector<double> middle;  // points of the middle students in task 1
    bool loss;
    const char* row;
  } cases[] = {
      {{8.5}, false, nullptr},
      {{8.5, 8.5, 8.5, 8.5, 8.5, 8.5, 8.5, 8.5, 8.5, 8.4}, true, " Nr. 1 :-1.51 P."},  // 8.49 on average
      {{8.6}, false, nullptr},
      {{8.4}, true, " Nr. 1 :-1.6 P."},
  };
  for (const Case& c : cases) {
    Harness h;
    // The good student has 10 in task 1; everyone has 6 in task 2.
    std::vector<std::vector<double>> points = {{10, 6}};
    for (double p : c.middle) points.push_back({p, 6});
    SetTest(h.z, {10, 10}, points);
    ShowScreen(h, 1);
    ASSERT_EQ(Results(h.z.exam).GroupCount(kMiddleGroup), static_cast<int>(c.middle.size()));
    const ui::Screen& s = Scr(h);
    EXPECT_EQ(Shown(s, 13, 3, " Hohe Verlußte gegenüber den besten Schülern :"),
              " Hohe Verlußte gegenüber den besten Schülern :");
    EXPECT_EQ(Results(h.z.exam).Losses(kMiddleGroup).size(), c.loss ? 1u : 0u) << c.middle.size();
    if (c.loss) {
      EXPECT_EQ(Shown(s, 14, 3, c.row), c.row);
      EXPECT_EQ(GText(s, 15, 3, 21), std::string(21, ' '));
    } else {
      EXPECT_EQ(GText(s, 14, 3, 21), std::string(21, ' '));
      EXPECT_EQ(GText(s, 15, 3, 21), " Bei keiner Aufgabe !");
    }
  }
}

TEST(AnalysisLosses, TwelveColumnsShowFiveLosses) {
  Harness h;
  // Twelve tasks of 10; the middle student loses 3 points in each.
  SetTest(h.z, std::vector<int>(12, 10), {std::vector<double>(12, 10), std::vector<double>(12, 7)});
  ShowScreen(h, 1);
  const ui::Screen& s = Scr(h);
  EXPECT_EQ(GText(s, 21, 3, 22), " Nr. 12 : 7 P.von 10  ");
  EXPECT_EQ(Shown(s, 23, 3, " Hohe Verlußte gegenüber den besten Schülern :"),
            " Hohe Verlußte gegenüber den besten Schülern :");
  for (int i = 1; i <= 5; ++i) {
    const std::string row = " Nr." + NumText(i) + " :-3 P.";
    EXPECT_EQ(GText(s, 23 + i, 3, static_cast<int>(row.size())), row) << i;
  }
  EXPECT_EQ(GText(s, 29, 3, 20), std::string(20, ' '));
  EXPECT_EQ(Results(h.z.exam).Losses(kMiddleGroup).size(), 12u);
}

// --- The charts -----------------------------------------------------------------------------

TEST(AnalysisCharts, BarsBeyondTheLastColumnAreFlatOnEveryScreen) {
  for (int keys = 0; keys <= 2; ++keys) {
    Harness h;
    ThreeGroups(h.z);
    ShowScreen(h, keys);
    const ui::Screen& s = Scr(h);
    for (int t = 4; t <= 12; ++t) ExpectFlatBar(s, t);
    // The group's own bars stand: task 2 of the good (95 %), the middle
    // (70 %) and the weak (55 %) group.
    const double share[] = {95, 70, 55};
    const int top = 300 - static_cast<int>(static_cast<double>(1.6f) * share[keys]);
    EXPECT_EQ(PixelAt(s, 422 + 6, top), 8) << keys;
    EXPECT_EQ(PixelAt(s, 422 + 6, top + 2), 13) << keys;
  }
}

TEST(AnalysisRows, LongNumbersAreShownWhole) {
  // Through the menu. The middle screen: two students with 600 and 600.5 of
  // 999 points in each task, an average of 600.25, a share of 60.09 %.
  {
    Harness h;
    testing::ShipSettings(h);
    testing::EnterBasicData(h, "Arbeit", {"999", "999"});
    testing::EnterStudent(h, "A", {"999", "998,5"});
    testing::EnterStudent(h, "B", {"600", "600,5"});
    testing::EnterStudent(h, "C", {"600,5", "600"});
    testing::ChooseItem(h, 3, 7);
    h.Type("x");  // past the good screen
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    ASSERT_EQ(Results(h.z.exam).GroupCount(kMiddleGroup), 2);
    for (const auto& [row, text] : {std::pair{10, " Nr. 1 : 600.25 P.von 999P.-> 60.09 % "},
                                    std::pair{11, " Nr. 2 : 600.25 P.von 999P.-> 60.09 % "}})
      EXPECT_EQ(Shown(Scr(h), row, 3, text), text);
  }
  // The good screen: a full tenth column is 100 %, not 10 %.
  {
    Harness h;
    testing::ShipSettings(h);
    testing::EnterBasicData(h, "Arbeit", std::vector<std::string>(10, "1"));
    testing::EnterStudent(h, "A", std::vector<std::string>(10, "1"));
    testing::ChooseItem(h, 3, 7);
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    ASSERT_EQ(Results(h.z.exam).GroupCount(kGoodGroup), 1);
    const char* row = " Nr. 10 : 100% -> sehr gut ! ";
    EXPECT_EQ(Shown(Scr(h), 19, 3, row), row);
  }
}

}  // namespace
}  // namespace zeva
