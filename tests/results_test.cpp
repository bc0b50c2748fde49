// SPDX-License-Identifier: GPL-3.0-or-later
// The results value: grades, counts, task sums, groups, ranking and limits
// of small classes, each recomputed by hand.
#include <gtest/gtest.h>

#include <vector>

#include "every_folder.h"
#include "base/error.h"
#include "core/results.h"

namespace zeva {
namespace {

// A test with the limits 92/81/67/50/30, the given task maxima (the last one
// the bonus task when bonus > 0) and one row of points per student.
Exam MakeTest(const std::vector<int>& maxima, int bonus, const std::vector<std::vector<double>>& rows,
                  const std::vector<int>& limits = {92, 81, 67, 50, 30}) {
  Exam t;
  for (int g = 1; g <= 5; ++g) t.GradeLimit(g) = static_cast<int16_t>(limits[static_cast<size_t>(g - 1)]);
  const int columns = static_cast<int>(maxima.size());
  t.TaskCount() = static_cast<int16_t>(bonus > 0 ? columns - 1 : columns);
  t.BonusPoints() = static_cast<int16_t>(bonus);
  t.ColumnCount() = static_cast<int16_t>(columns);
  int total = 0;
  for (int c = 1; c <= columns; ++c) {
    t.MaxPoints(c) = static_cast<int16_t>(maxima[c - 1]);
    if (bonus == 0 || c < columns) total += maxima[c - 1];
  }
  t.TotalPoints = static_cast<int16_t>(total);
  t.StudentCount = static_cast<int16_t>(rows.size());
  for (int s = 1; s <= t.StudentCount; ++s) {
    for (int c = 1; c <= columns; ++c) t.Points[s][c] = TenthsOf(rows[s - 1][c - 1]);
  }
  return t;
}

int ErrorOf(auto&& f) {
  try {
    f();
  } catch (const RuntimeError& e) {
    return e.code();
  }
  return 0;
}

TEST(Results, GradesOnTheLimitsAndTheExactShare) {
  // 50 points: the limits are 46, 40.5, 33.5, 25 and 15 points exactly; a
  // student on each limit gets that grade, 0.1 below the next one.
  struct Case {
    double points;
    int total;
    int grade;
  };
  const Case cases[] = {{46, 50, 1},   {45.9, 50, 2}, {40.5, 50, 2}, {40.4, 50, 3}, {33.5, 50, 3},
                        {33.4, 50, 4}, {25, 50, 4},   {24.9, 50, 5}, {15, 50, 5},   {14.9, 50, 6},
                        {0, 50, 6}};
  for (const Case& c : cases) {
    const Results r(MakeTest({c.total}, 0, {{c.points}}));
    EXPECT_EQ(r.Grade(1), c.grade) << c.points << " of " << c.total;
  }
  // 17.4 of 29 is exactly 60 % although 100 x 17.4 / 29 is 59.99... in
  // binary: with a limit of 60 for grade 3 it is a 3, 17.3 a 4.
  const Results edge(MakeTest({29}, 0, {{17.4}, {17.3}}, {92, 81, 60, 50, 30}));
  EXPECT_EQ(edge.Grade(1), 3);
  EXPECT_EQ(edge.Grade(2), 4);
  EXPECT_EQ(edge.GradeCount(3), 1);
}

TEST(Results, CountsAverageAndPairShares) {
  // Ten points; grades 1, 1, 2, 3, 4, 5, 6, 6.
  const Results r(MakeTest({10}, 0, {{10}, {9.2}, {8.1}, {7}, {5}, {3}, {2.9}, {0}}));
  const int expected[] = {0, 2, 1, 1, 1, 1, 2};
  for (int g = 1; g <= 6; ++g) EXPECT_EQ(r.GradeCount(g), expected[g]) << g;
  EXPECT_EQ(r.LargestCount(), 2);
  EXPECT_DOUBLE_EQ(r.Average(), (1 * 2 + 2 + 3 + 4 + 5 + 6 * 2) / 8.0);
  EXPECT_DOUBLE_EQ(r.GradeShare(1), 100.0 * 3 / 8);
  EXPECT_DOUBLE_EQ(r.GradeShare(3), 100.0 * 2 / 8);
  EXPECT_DOUBLE_EQ(r.GradeShare(5), 100.0 * 3 / 8);
  EXPECT_EQ(r.Grade(8), 6);  // a student with no points at all
}

TEST(Results, TasksWithABonusTask) {
  // Two tasks of 10 and a bonus task of 5: the bonus counts in the sums but
  // not in TotalPoints, so a share above 100 % is a 1.
  const Results r(MakeTest({10, 10, 5}, 5, {{10, 10, 5}, {4.5, 6, 0}, {0, 0, 2}}));
  EXPECT_EQ(r.TotalPoints(), 20);
  EXPECT_EQ(r.ColumnCount(), 3);
  EXPECT_DOUBLE_EQ(r.Share(1), 125);
  EXPECT_EQ(r.Grade(1), 1);
  EXPECT_DOUBLE_EQ(r.TaskSum(1), 14.5);
  EXPECT_DOUBLE_EQ(r.TaskSum(3), 7);
  EXPECT_EQ(r.TaskMaxTotal(1), 30);
  EXPECT_EQ(r.TaskMaxTotal(3), 15);
  EXPECT_DOUBLE_EQ(r.TaskShare(1), 100 * 14.5 / 30);
  EXPECT_DOUBLE_EQ(r.GivenTotal(), 37.5);
  EXPECT_EQ(r.MaxTotal(), 60);
  EXPECT_DOUBLE_EQ(r.GivenShare(), 100 * 37.5 / 60);
}

TEST(Results, SumsBeyondSixteenBits) {
  // 36 students, one task of 1000 points: the class maximum is 36 000.
  const Results r(MakeTest({1000}, 0, std::vector<std::vector<double>>(36, {999.5})));
  EXPECT_EQ(r.TaskMaxTotal(1), 36000);
  EXPECT_EQ(r.MaxTotal(), 36000);
  EXPECT_DOUBLE_EQ(r.TaskSum(1), 36 * 999.5);
  EXPECT_EQ(r.GroupMax(kGoodGroup), 36000);
  EXPECT_EQ(r.GradeCount(1), 36);
}

TEST(Results, RankingKeepsEntryOrderOnTies) {
  const Results r(MakeTest({10}, 0, {{5}, {8}, {5}, {10}, {8}, {0}}));
  EXPECT_EQ(r.Ranking(), (std::vector<int>{4, 2, 5, 1, 3, 6}));
}

TEST(Results, Groups) {
  // Two tasks of 10: 20 points; grade 2 from 16.2, grade 4 from 10 points.
  const Results r(MakeTest({10, 10}, 0, {{10, 9}, {8.1, 8.1}, {6, 4}, {9, 1}, {2, 2}, {0, 3}}));
  EXPECT_EQ(r.GroupOf(1), kGoodGroup);
  EXPECT_EQ(r.GroupOf(2), kGoodGroup);    // 16.2, exactly on the limit of grade 2
  EXPECT_EQ(r.GroupOf(3), kMiddleGroup);  // 10, exactly on the limit of grade 4
  EXPECT_EQ(r.GroupOf(5), kWeakGroup);
  EXPECT_EQ(r.GroupCount(kGoodGroup), 2);
  EXPECT_EQ(r.GroupCount(kMiddleGroup), 2);
  EXPECT_EQ(r.GroupCount(kWeakGroup), 2);
  EXPECT_DOUBLE_EQ(r.GroupSum(kGoodGroup), 35.2);
  EXPECT_EQ(r.GroupMax(kGoodGroup), 40);
  EXPECT_DOUBLE_EQ(r.GroupShare(kGoodGroup), 100 * 35.2 / 40);
  EXPECT_DOUBLE_EQ(r.GroupTaskSum(kMiddleGroup, 1), 15);
  EXPECT_DOUBLE_EQ(r.GroupTaskShare(kMiddleGroup, 2), 100 * 5.0 / 20);
  // Middle against good: task 1 7.5 - 9.05 = -1.55 (a loss), task 2 2.5 - 8.55.
  const std::vector<TaskLoss> middle = r.Losses(kMiddleGroup);
  ASSERT_EQ(middle.size(), 2u);
  EXPECT_EQ(middle[0].task, 1);
  EXPECT_DOUBLE_EQ(middle[0].points, -1.55);
  EXPECT_DOUBLE_EQ(middle[1].points, -6.05);
  // Weak against middle: task 1 1 - 7.5, task 2 2.5 - 2.5 (no loss).
  const std::vector<TaskLoss> weak = r.Losses(kWeakGroup);
  ASSERT_EQ(weak.size(), 1u);
  EXPECT_EQ(weak[0].task, 1);
}

TEST(Results, EmptyGroupsHaveNoLossesAndNoShare) {
  const Results r(MakeTest({10}, 0, {{10}, {9}}));
  EXPECT_EQ(r.GroupCount(kWeakGroup), 0);
  EXPECT_TRUE(r.Losses(kMiddleGroup).empty());
  EXPECT_TRUE(r.Losses(kWeakGroup).empty());
  EXPECT_EQ(ErrorOf([&] { (void)r.GroupShare(kWeakGroup); }), kErrDivisionByZero);
}

TEST(Results, DivisionsByZeroAreReportedWhenRead) {
  // A test without points: making the results is fine, a grade is error 11.
  Exam none = MakeTest({10}, 0, {{5}});
  none.TotalPoints = 0;
  const Results noPoints(none);
  EXPECT_EQ(noPoints.StudentCount(), 1);
  EXPECT_EQ(ErrorOf([&] { (void)noPoints.Grade(1); }), kErrDivisionByZero);
  EXPECT_EQ(ErrorOf([&] { (void)noPoints.GradeCount(1); }), kErrDivisionByZero);

  // A task with a maximum of 0: only its share fails.
  const Results zeroTask(MakeTest({10, 0}, 0, {{5, 0}}));
  EXPECT_EQ(zeroTask.Grade(1), 4);  // 5 of 10
  EXPECT_DOUBLE_EQ(zeroTask.TaskShare(1), 50);
  EXPECT_EQ(ErrorOf([&] { (void)zeroTask.TaskShare(2); }), kErrDivisionByZero);
  EXPECT_EQ(ErrorOf([&] { zeroTask.CheckTaskMaxima(); }), kErrDivisionByZero);

  // A class of 0.
  const Results empty(MakeTest({10}, 0, {}));
  EXPECT_EQ(ErrorOf([&] { (void)empty.Average(); }), kErrDivisionByZero);
  EXPECT_TRUE(empty.Ranking().empty());
}

// Students who did not write (absent, not yet marked) are in no count,
// sum, share, group or ranking; a student with 0 points is.
TEST(Results, OnlyTheStudentsWhoWroteCount) {
  // Four students on 20 points: 19, 0 (wrote), 10 (absent), 0 (no points yet).
  Exam t = MakeTest({10, 10}, 0, {{10, 9}, {0, 0}, {5, 5}, {0, 0}});
  t.Mark[3] = StudentMark::Absent;
  t.Mark[4] = StudentMark::Unmarked;
  const Results r(t);
  EXPECT_EQ(r.StudentCount(), 4);
  EXPECT_EQ(r.WriterCount(), 2);
  EXPECT_EQ(r.Absent(), std::vector<int>{3});
  EXPECT_EQ(r.Unmarked(), std::vector<int>{4});
  EXPECT_EQ(r.Ranking(), (std::vector<int>{1, 2}));
  EXPECT_EQ(r.GradeCount(1), 1);
  EXPECT_EQ(r.GradeCount(6), 1);
  for (int g = 2; g <= 5; ++g) EXPECT_EQ(r.GradeCount(g), 0) << g;
  EXPECT_DOUBLE_EQ(r.Average(), 3.5);
  EXPECT_DOUBLE_EQ(r.GradeShare(5), 50);
  EXPECT_DOUBLE_EQ(r.TaskSum(1), 10);
  EXPECT_EQ(r.TaskMaxTotal(1), 20);
  EXPECT_DOUBLE_EQ(r.TaskShare(1), 50);
  EXPECT_EQ(r.MaxTotal(), 40);
  EXPECT_DOUBLE_EQ(r.GivenShare(), 47.5);
  EXPECT_EQ(r.GroupCount(kGoodGroup) + r.GroupCount(kMiddleGroup) + r.GroupCount(kWeakGroup), 2);
  EXPECT_EQ(r.Grade(3), 0);
  EXPECT_EQ(r.GroupOf(4), 0);
  EXPECT_DOUBLE_EQ(r.PointSum(3), 0);
  t.FirstName[3] = "Kim";
  t.LastName[3] = "Sommer";
  t.FirstName[4] = "Ole";
  t.LastName[4] = "Berg";
  EXPECT_EQ(NamesOf(t, {3, 4}), "K.Sommer; O.Berg");
}

// A class of which nobody has written yet has no average (error 11), but
// its counts are 0.
TEST(Results, NobodyWroteYet) {
  Exam t = MakeTest({10}, 0, {{0}, {0}});
  t.Mark[1] = t.Mark[2] = StudentMark::Unmarked;
  const Results r(t);
  EXPECT_EQ(r.WriterCount(), 0);
  EXPECT_EQ(r.GradeCount(6), 0);
  EXPECT_TRUE(r.Ranking().empty());
  EXPECT_EQ(ErrorOf([&] { (void)r.Average(); }), kErrDivisionByZero);
  EXPECT_EQ(ErrorOf([&] { (void)r.TaskShare(1); }), kErrDivisionByZero);
}

}  // namespace
}  // namespace zeva
