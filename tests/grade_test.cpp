// SPDX-License-Identifier: GPL-3.0-or-later
// The grade rule and the point limits.
#include <gtest/gtest.h>

#include <cmath>

#include "every_folder.h"
#include "base/error.h"
#include "core/grade.h"

namespace zeva {
namespace {

Exam Scale(int l1, int l2, int l3, int l4, int l5, int total) {
  Exam t;
  const int limits[] = {l1, l2, l3, l4, l5};
  for (int g = 1; g <= 5; ++g) t.GradeLimit(g) = static_cast<int16_t>(limits[g - 1]);
  t.TotalPoints = static_cast<int16_t>(total);
  return t;
}

TEST(Grade, RuleOnTheExactShare) {
  struct Case {
    double sum;
    int total;
    int grade;
  };
  // Limits 92/81/67/50/30.
  const Case cases[] = {
      {17.4, 29, 4},     // exactly 60 %, although 100 x 17.4 / 29 is 59.99999999999999 in binary
      {46, 50, 1},       // exactly 92 %
      {45.9, 50, 2},     // just below
      {33.5, 50, 3},     // exactly 67 %
      {25, 50, 4},
      {24.9, 50, 5},
      {15, 50, 5},
      {14.9, 50, 6},
      {0, 50, 6},
      {55, 50, 1},       // bonus points beyond 100 %
      {0.1 + 0.2 + 14.7, 50, 5},  // sums of tenths carry binary errors
  };
  for (const Case& c : cases) {
    Exam t = Scale(92, 81, 67, 50, 30, c.total);
    EXPECT_EQ(GradeForShare(t, Share(c.sum, c.total)), c.grade) << c.sum << "/" << c.total;
  }
  EXPECT_LT(100.0 * 17.4 / 29.0, 60.0);  // the artefact the rule must see through
}

TEST(Grade, UnusualLimits) {
  Exam zero = Scale(0, 0, 0, 0, 0, 10);
  EXPECT_EQ(GradeForShare(zero, 0), 1);
  Exam noSix = Scale(90, 80, 70, 60, 0, 10);
  EXPECT_EQ(GradeForShare(noSix, 0), 5);
  Exam rising = Scale(10, 20, 30, 40, 50, 10);
  EXPECT_EQ(GradeForShare(rising, 15), 1);
  Exam negative = Scale(120, 110, 100, 90, -5, 10);
  EXPECT_EQ(GradeForShare(negative, -1), 5);
  EXPECT_EQ(GradeForShare(negative, -6), 6);
}

TEST(Grade, ShareOfZeroTotalIsDivisionError) {
  try {
    Share(5, 0);
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), kErrDivisionByZero);
  }
}

TEST(Grade, PointLimitsRoundUpToTenths) {
  struct Case {
    int total, limit;
    double exact, points;
  };
  const Case cases[] = {
      {47, 85, 39.95, 40},  {47, 70, 32.9, 32.9},  {45, 65, 29.25, 29.3}, {45, 90, 40.5, 40.5},
      {40, 50, 20, 20},     {29, 60, 17.4, 17.4},  {30, 92, 27.6, 27.6},  {10, 26, 2.6, 2.6},
      {3, 33, .99, 1},      {0, 50, 0, 0},         {10, -5, -0.5, -0.5},  {10, -7, -0.7, -0.7},
      {7, -3, -0.21, -0.2},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ExactLimit(c.total, c.limit), c.exact) << c.total << " " << c.limit;
    EXPECT_DOUBLE_EQ(PointLimit(c.total, c.limit), c.points) << c.total << " " << c.limit;
  }
}

TEST(Grade, PointLimitIsTheFewestTenthsThatReachTheLimit) {
  // The limit shown agrees with the grade rule at the precision points are
  // entered in: the limit reaches, a tenth less does not.
  for (int total = 1; total <= 400; ++total) {
    for (int limit = 1; limit <= 100; ++limit) {
      const double points = PointLimit(total, limit);
      const double tenths = points * 10;
      ASSERT_EQ(tenths, std::round(tenths)) << total << " " << limit;
      ASSERT_TRUE(Reaches(Share(points, total), limit)) << total << " " << limit;
      ASSERT_FALSE(Reaches(Share((std::round(tenths) - 1) / 10, total), limit)) << total << " " << limit;
    }
  }
}

}  // namespace
}  // namespace zeva
