// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation of one class test under its active scale: per student the
// sum, the share and the grade; the grade counts, the average and the shares
// of grade pairs; per task the sums, class maxima and shares; the good,
// middle and weak groups; the ranking by points; the point limits.
//
// Computed once from the test and read by every screen, chart, printout and
// export. The values are unrounded: each screen and printout rounds as it
// shows them. A value that would divide by zero (a test without points, a
// task with a maximum of 0, an empty group) raises run-time error 11 when it
// is read, not when the results are made, so each screen fails exactly where
// it would use it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/layer.h"
#include "base/bounded.h"
#include "core/exam.h"
#include "core/grading.h"

namespace zeva::core {

// Group indices of the analysis: 1 = grades 1 and 2, 3 = grades 3 and 4,
// 5 = grades 5 and 6.
inline constexpr int kGoodGroup = 1;
inline constexpr int kMiddleGroup = 3;
inline constexpr int kWeakGroup = 5;

// A task in which a group lost much against the better group.
struct TaskLoss {
  int task;
  double points;  // the difference per student, to two decimals
};

class Results {
 public:
  explicit Results(const Exam& test);

  int StudentCount() const { return studentCount_; }
  // The students who wrote the test (marked), and those who did not: the
  // absent and the not yet marked, in entry order.
  int WriterCount() const { return writerCount_; }
  bool Wrote(int s) const { return wrote_[s]; }
  const std::vector<int>& Absent() const { return absent_; }
  const std::vector<int>& Unmarked() const { return unmarked_; }
  int ColumnCount() const { return columnCount_; }
  int TotalPoints() const { return totalPoints_; }
  // The points of the test exactly (a maximum may have a half point).
  double TotalValue() const { return PointValue(totalTenths_); }
  int64_t TotalTenths() const { return totalTenths_; }

  // Per student s (1..StudentCount).
  double PointSum(int s) const { return PointValue(pointSum_[s]); }
  // A student who did not write the test has the sum 0 and the grade 0.
  int64_t PointTenths(int s) const { return pointSum_[s]; }
  double Share(int s) const;  // 100 x PointSum / TotalPoints
  // The share in tenths of a percent, rounded half up on the exact fraction
  // (what the slips, the class list with grades and the grid show).
  int64_t ShareTenthsOfPercent(int s) const {
    return totalTenths_ > 0 ? (2000 * pointSum_[s] + totalTenths_) / (2 * totalTenths_) : 0;
  }
  int Grade(int s) const;

  // Grade counts 1..6 and the largest of them.
  int GradeCount(int g) const;
  int LargestCount() const;
  // The mean grade; the share in percent of the students with grade g or
  // g + 1 (g = 1, 3, 5).
  double Average() const;
  double GradeShare(int g) const;

  // Per task t (1..ColumnCount): the points given, WriterCount x the
  // task's maximum (in points, exact), and their share in percent.
  double TaskSum(int t) const { return PointValue(taskSum_[t]); }
  int64_t TaskTenths(int t) const { return taskSum_[t]; }
  double TaskMaxTotal(int t) const { return PointValue(taskMaxTotal_[t]); }
  int64_t TaskMaxTenths(int t) const { return taskMaxTotal_[t]; }
  double TaskShare(int t) const;
  // Run-time error 11 when a task's maximum total is 0: read before any
  // per-task value is shown, so a screen fails before it draws a row.
  void CheckTaskMaxima() const;
  // All points given, WriterCount x TotalPoints, and their share.
  double GivenTotal() const { return PointValue(givenTotal_); }
  int64_t GivenTenths() const { return givenTotal_; }
  double MaxTotal() const { return PointValue(maxTotal_); }
  int64_t MaxTotalTenths() const { return maxTotal_; }
  double GivenShare() const;

  // The groups g = 1, 3, 5: the group of a student, the count, the sum of
  // their points, the total x count (in points), the share in percent; per
  // task the group's points and their share of its maximum; the tasks in
  // which group g (3 or 5) lost more than 1.5 points per student against
  // group g - 2 (empty when that group is empty).
  int GroupOf(int s) const;
  int GroupCount(int g) const { return groupCount_[CheckGroup(g)]; }
  double GroupSum(int g) const { return PointValue(groupSum_[CheckGroup(g)]); }
  double GroupMax(int g) const;
  double GroupShare(int g) const;
  double GroupTaskSum(int g, int t) const { return PointValue(groupTaskSum_[CheckGroup(g)][t]); }
  double GroupTaskShare(int g, int t) const;
  std::vector<TaskLoss> Losses(int g) const;

  // The students who wrote, by point sum, the best first, equal sums in
  // entry order.
  const std::vector<int>& Ranking() const { return ranking_; }

  // The lowest point sum that reaches grade g (1..5), in the tenths points
  // are entered in.
  double PointLimit(int g) const;

  // The test's grading system. With Points, Grade(s) is the whole grade
  // the student's Notenpunkte belong to, and the counts, groups and average
  // of the grades follow it.
  GradingSystem System() const { return system_; }
  // Notenpunkte 0..15 of student s by the test's key (any system).
  int Notenpunkte(int s) const;
  // The grade of student s with its tendency under the test's rule (no
  // tendency unless the system is Tendency).
  TendencyGrade GradeWithTendency(int s) const;
  // The grade as the system shows it: "2", "2-", "11".
  std::string GradeText(int s) const;
  // The same with the whole grade beside points: "2", "2-", "11 P. (2)".
  std::string GradeLongText(int s) const;
  // How many got n Notenpunkte (0..15), and their mean.
  int PointsCount(int n) const;
  int LargestPointsCount() const;
  double AveragePoints() const;
  // The mean grade with each tendency counted by the rule.
  double AverageWithTendency() const;
  // The fewest points (in tenths as entered) that reach n Notenpunkte (1..15).
  double NotenpunkteLimit(int n) const;
  // The point band of grade g (1..5) in tenths: from low (reached) to high
  // (not reached; for grade 1 the total, reached).
  int64_t BandLowTenths(int g) const;
  int64_t BandHighTenths(int g) const;
  // With tendencies, grade g's borders in tenths: the fewest that give its
  // "+" and the fewest that give it without a "-" (-1 where the band has
  // none); its band starts with the "-".
  std::pair<int64_t, int64_t> TendencyBorders(int g) const;

 private:
  static int CheckGroup(int g);
  void RequirePoints() const;

  Bounded<int, 0, 5> limit_;
  Bounded<int32_t, 0, 20> maxTenths_;
  int studentCount_ = 0;
  int writerCount_ = 0;
  Bounded<bool, 0, 99> wrote_;
  std::vector<int> absent_;
  std::vector<int> unmarked_;
  int columnCount_ = 0;
  int totalPoints_ = 0;
  int32_t totalTenths_ = 0;
  // Sums in tenths (64 bits), exact.
  Bounded<int64_t, 0, 99> pointSum_;
  Bounded<int, 0, 99> grade_;
  Bounded<int, 0, 6> gradeCount_;
  Bounded<int64_t, 0, 99> taskSum_;
  Bounded<int64_t, 0, 99> taskMaxTotal_;  // in tenths
  int64_t givenTotal_ = 0;
  int64_t maxTotal_ = 0;  // in tenths
  Bounded<int, 0, 99> group_;
  Bounded<int, 0, 5> groupCount_;
  Bounded<int64_t, 0, 5> groupSum_;
  Bounded<Bounded<int64_t, 0, 20>, 0, 5> groupTaskSum_;
  std::vector<int> ranking_;
  GradingSystem system_ = GradingSystem::Whole;
  PointsKey key_ = kStandardPointsKey;
  TendencyRule tendency_;
  Bounded<int, 0, 99> notenpunkte_;
  Bounded<TendencyGrade, 0, 99> tendencyGrade_;
  Bounded<int, 0, 15> pointsCount_;
};

// The grade mirror in the test's system, best first: "1".."6" with the
// grade counts; "1+", "1", "1-" ... "5-", "6" with tendencies; "15".."0"
// with Notenpunkte.
std::vector<std::pair<std::string, int>> GradeMirror(const Results& r);

// The mean in the test's system: the mean grade, with tendencies as the
// rule counts them, or the mean of Notenpunkte.
double SystemAverage(const Results& r);

// "A.Meier; B.Kurz": the students' initials and last names, in the order
// given, as a teacher writes them on the line of the absent.
std::string NamesOf(const Exam& test, const std::vector<int>& students);

}  // namespace zeva::core
