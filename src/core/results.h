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
#include <vector>

#include "base/bounded.h"
#include "core/exam.h"

namespace zeva {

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
  int ColumnCount() const { return columnCount_; }
  int TotalPoints() const { return totalPoints_; }

  // Per student s (1..StudentCount).
  double PointSum(int s) const { return pointSum_[s]; }
  double Share(int s) const;  // 100 x PointSum / TotalPoints
  int Grade(int s) const;

  // Grade counts 1..6 and the largest of them.
  int GradeCount(int g) const;
  int LargestCount() const;
  // The mean grade; the share in percent of the students with grade g or
  // g + 1 (g = 1, 3, 5).
  double Average() const;
  double GradeShare(int g) const;

  // Per task t (1..ColumnCount): the points given, StudentCount x the
  // task's maximum (32 bits), and their share in percent.
  double TaskSum(int t) const { return taskSum_[t]; }
  int32_t TaskMaxTotal(int t) const { return taskMaxTotal_[t]; }
  double TaskShare(int t) const;
  // Run-time error 11 when a task's maximum total is 0: read before any
  // per-task value is shown, so a screen fails before it draws a row.
  void CheckTaskMaxima() const;
  // All points given, StudentCount x TotalPoints, and their share.
  double GivenTotal() const { return givenTotal_; }
  int32_t MaxTotal() const { return maxTotal_; }
  double GivenShare() const;

  // The groups g = 1, 3, 5: the group of a student, the count, the sum of
  // their points, TotalPoints x count (32 bits), the share in percent; per
  // task the group's points and their share of its maximum; the tasks in
  // which group g (3 or 5) lost more than 1.5 points per student against
  // group g - 2 (empty when that group is empty).
  int GroupOf(int s) const;
  int GroupCount(int g) const { return groupCount_[CheckGroup(g)]; }
  double GroupSum(int g) const { return groupSum_[CheckGroup(g)]; }
  int32_t GroupMax(int g) const;
  double GroupShare(int g) const;
  double GroupTaskSum(int g, int t) const { return groupTaskSum_[CheckGroup(g)][t]; }
  double GroupTaskShare(int g, int t) const;
  std::vector<TaskLoss> Losses(int g) const;

  // The students by point sum, the best first, equal sums in entry order.
  const std::vector<int>& Ranking() const { return ranking_; }

  // The lowest point sum that reaches grade g (1..5), in the tenths points
  // are entered in.
  double PointLimit(int g) const;

 private:
  static int CheckGroup(int g);
  void RequirePoints() const;

  Bounded<int, 0, 5> limit_;
  Bounded<int, 0, 20> maxPoints_;
  int studentCount_ = 0;
  int columnCount_ = 0;
  int totalPoints_ = 0;
  Bounded<double, 0, 99> pointSum_;
  Bounded<int, 0, 99> grade_;
  Bounded<int, 0, 6> gradeCount_;
  Bounded<double, 0, 99> taskSum_;
  Bounded<int32_t, 0, 99> taskMaxTotal_;
  double givenTotal_ = 0;
  int32_t maxTotal_ = 0;
  Bounded<int, 0, 99> group_;
  Bounded<int, 0, 5> groupCount_;
  Bounded<double, 0, 5> groupSum_;
  Bounded<Bounded<double, 0, 20>, 0, 5> groupTaskSum_;
  std::vector<int> ranking_;
};

}  // namespace zeva
