// SPDX-License-Identifier: GPL-3.0-or-later
// Notenpunkte and grades with a tendency, decided on exact tenths.
#include <gtest/gtest.h>

#include "every_folder.h"
#include "base/error.h"
#include "core/grading.h"
#include "harness.h"

namespace zeva {
namespace {

using testing::ErrorOf;

TEST(Notenpunkte, TheBordersOfTheKeyOnTheWholeShare) {
  // 100 points, so a tenth of a point is a thousandth of the share.
  const struct {
    int sumTenths, points;
  } cases[] = {{1000, 15}, {950, 15}, {949, 14}, {900, 14}, {600, 8}, {599, 7}, {400, 4},
               {330, 3},   {329, 2},  {270, 2},  {269, 1},  {200, 1}, {199, 0}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(NotenpunkteFor(c.sumTenths, 1000, kStandardPointsKey), c.points) << c.sumTenths;
  // Bonus points above the total still give 15.
  EXPECT_EQ(NotenpunkteFor(1100, 1000, kStandardPointsKey), 15);
  EXPECT_EQ(ErrorOf([] { NotenpunkteFor(10, 0, kStandardPointsKey); }), kErrDivisionByZero);
}

TEST(Notenpunkte, TheFewestTenthsOfEachPointAndOneTenthLessOverManyTotals) {
  // The least sum that reaches a limit, found by counting up in tenths:
  // an independent way to the same borders, for every total a test can
  // have in whole or half points.
  for (int totalTenths = 5; totalTenths <= 3000; totalTenths += 5) {
    for (int i = 0; i < 15; ++i) {
      const int limit = kStandardPointsKey[i];
      int least = 0;
      while (least * 100.0L < static_cast<long double>(limit) * totalTenths) ++least;
      // On a small total the least sum of one point may reach a better one too.
      ASSERT_GE(NotenpunkteFor(least, totalTenths, kStandardPointsKey), 15 - i) << totalTenths << " " << limit;
      if (least > 0) {
        ASSERT_LT(NotenpunkteFor(least - 1, totalTenths, kStandardPointsKey), 15 - i) << totalTenths;
      }
    }
  }
}

TEST(Notenpunkte, GradesAndAveragesTheyCorrespondTo) {
  const int grade[16] = {6, 5, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1, 1};
  for (int n = 0; n <= 15; ++n) EXPECT_EQ(GradeOfNotenpunkte(n), grade[n]) << n;
  EXPECT_EQ(ErrorOf([] { GradeOfNotenpunkte(16); }), kErrSubscript);
  EXPECT_DOUBLE_EQ(GradeForAverageNotenpunkte(11), 2.0);
  EXPECT_DOUBLE_EQ(GradeForAverageNotenpunkte(8), 3.0);
  EXPECT_DOUBLE_EQ(GradeForAverageNotenpunkte(15), 1.0);  // (17 - 15) / 3 is below 1
  EXPECT_DOUBLE_EQ(GradeForAverageNotenpunkte(0), 5.0 + 2.0 / 3.0);
}

TEST(Tendency, ThirdsOfTheBandAndAFixedNumberOfPoints) {
  TendencyRule thirds{TendencyRule::Band::Part, 3, 0, 333};
  TendencyRule twoPoints{TendencyRule::Band::Points, 3, 20, 250};
  // Grade 3 from 30.0 up to (not reaching) 39.0 points: a band of 90 tenths.
  const struct {
    const TendencyRule* rule;
    int sum;
    const char* text;
  } cases[] = {
      {&thirds, 300, "3-"}, {&thirds, 329, "3-"}, {&thirds, 330, "3"},  {&thirds, 359, "3"},
      {&thirds, 360, "3+"}, {&thirds, 389, "3+"}, {&twoPoints, 300, "3-"}, {&twoPoints, 319, "3-"},
      {&twoPoints, 320, "3"}, {&twoPoints, 369, "3"}, {&twoPoints, 370, "3+"},
  };
  for (const auto& c : cases) EXPECT_EQ(TendencyText(TendencyIn(3, c.sum, 300, 390, *c.rule)), c.text) << c.sum;
  // Grade 1's band ends at the total, which it reaches; grade 6 has no tendency.
  EXPECT_EQ(TendencyText(TendencyIn(1, 500, 450, 500, thirds)), "1+");
  EXPECT_EQ(TendencyText(TendencyIn(6, 10, 0, 250, thirds)), "6");
  // Off, or a band too narrow for two parts of two points, keeps the whole grade.
  EXPECT_EQ(TendencyText(TendencyIn(2, 400, 400, 450, TendencyRule{})), "2");
  EXPECT_EQ(TendencyText(TendencyIn(2, 400, 400, 430, twoPoints)), "2");
}

TEST(Tendency, WhatATendencyCountsInAnAverage) {
  const TendencyGrade twoMinus{2, +1}, twoPlus{2, -1};
  EXPECT_DOUBLE_EQ(TendencyValue(twoMinus, TendencyRule{TendencyRule::Band::Part, 3, 0, 300}), 2.3);
  EXPECT_DOUBLE_EQ(TendencyValue(twoMinus, TendencyRule{TendencyRule::Band::Part, 3, 0, 250}), 2.25);
  EXPECT_DOUBLE_EQ(TendencyValue(twoPlus, TendencyRule{TendencyRule::Band::Part, 3, 0, 333}), 2 - 1.0 / 3.0);
}

}  // namespace
}  // namespace zeva
