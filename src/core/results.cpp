#include "core/results.h"

#include <algorithm>
#include <numeric>

#include "base/error.h"
#include "base/numtext.h"
#include "core/grade.h"

namespace zeva {

Results::Results(const Exam& test)
    : studentCount_(std::max<int>(test.StudentCount, 0)),
      columnCount_(std::max<int>(test.ColumnCount(), 0)),
      totalPoints_(test.TotalPoints) {
  for (int g = 1; g <= 5; ++g) limit_[g] = test.GradeLimit(g);
  for (int t = 1; t <= columnCount_; ++t) maxPoints_[t] = test.MaxPoints(t);

  for (int s = 1; s <= studentCount_; ++s) pointSum_[s] = test.PointSum[s];

  // Grades and groups need a share, so a test without points has none; the
  // accessors report that when they are read.
  if (totalPoints_ != 0) {
    for (int s = 1; s <= studentCount_; ++s) {
      const double share = zeva::Share(pointSum_[s], totalPoints_);
      grade_[s] = GradeForShare(test, share);
      ++gradeCount_[grade_[s]];
      // The groups follow the grade rule at the limits of grades 2 and 4.
      group_[s] = Reaches(share, limit_[2]) ? kGoodGroup : Reaches(share, limit_[4]) ? kMiddleGroup : kWeakGroup;
    }
  }

  for (int s = 1; s <= studentCount_; ++s)
    for (int t = 1; t <= columnCount_; ++t) taskSum_[t] += test.Points[s][t];
  for (int t = 1; t <= columnCount_; ++t) {
    // 32 bits: a full class with a large task exceeds 16 bits.
    taskMaxTotal_[t] = int32_t{test.StudentCount} * test.MaxPoints(t);
    givenTotal_ += taskSum_[t];
  }
  maxTotal_ = int32_t{test.TotalPoints} * test.StudentCount;

  if (totalPoints_ != 0) {
    for (int s = 1; s <= studentCount_; ++s) {
      const int g = group_[s];
      ++groupCount_[g];
      for (int t = 1; t <= columnCount_; ++t) groupTaskSum_[g][t] += test.Points[s][t];
      groupSum_[g] += pointSum_[s];
    }
  }

  ranking_.resize(static_cast<size_t>(studentCount_));
  std::iota(ranking_.begin(), ranking_.end(), 1);
  std::stable_sort(ranking_.begin(), ranking_.end(),
                   [this](int a, int b) { return pointSum_[a] > pointSum_[b]; });
}

int Results::CheckGroup(int g) {
  if (g != kGoodGroup && g != kMiddleGroup && g != kWeakGroup) Fail(kErrSubscript);
  return g;
}

void Results::RequirePoints() const {
  if (totalPoints_ == 0 && studentCount_ > 0) Fail(kErrDivisionByZero);
}

double Results::Share(int s) const { return zeva::Share(pointSum_[s], totalPoints_); }

int Results::Grade(int s) const {
  RequirePoints();
  if (s < 1 || s > studentCount_) Fail(kErrSubscript);
  return grade_[s];
}

int Results::GradeCount(int g) const {
  if (g < 1 || g > 6) Fail(kErrSubscript);
  RequirePoints();
  return gradeCount_[g];
}

int Results::LargestCount() const {
  int largest = GradeCount(1);
  for (int g = 2; g <= 6; ++g) largest = std::max(largest, GradeCount(g));
  return largest;
}

double Results::Average() const {
  if (studentCount_ == 0) Fail(kErrDivisionByZero);
  double weighted = 0;
  for (int g = 1; g <= 6; ++g) weighted += g * GradeCount(g);
  return weighted / studentCount_;
}

double Results::GradeShare(int g) const {
  CheckGroup(g);
  if (studentCount_ == 0) Fail(kErrDivisionByZero);
  return 100.0 * (GradeCount(g) + GradeCount(g + 1)) / studentCount_;
}

void Results::CheckTaskMaxima() const {
  for (int t = 1; t <= columnCount_; ++t)
    if (taskMaxTotal_[t] == 0) Fail(kErrDivisionByZero);
}

double Results::TaskShare(int t) const {
  if (taskMaxTotal_[t] == 0) Fail(kErrDivisionByZero);
  return 100 * taskSum_[t] / taskMaxTotal_[t];
}

double Results::GivenShare() const {
  if (maxTotal_ == 0) Fail(kErrDivisionByZero);
  return 100 * givenTotal_ / static_cast<double>(maxTotal_);
}

int Results::GroupOf(int s) const {
  RequirePoints();
  if (s < 1 || s > studentCount_) Fail(kErrSubscript);
  return group_[s];
}

int32_t Results::GroupMax(int g) const { return int32_t{totalPoints_} * GroupCount(g); }

double Results::GroupShare(int g) const {
  const int32_t max = GroupMax(g);
  if (max == 0) Fail(kErrDivisionByZero);
  return 100 * groupSum_[g] / max;
}

double Results::GroupTaskShare(int g, int t) const {
  // The divisor in 32 bits: column maximum x the group's count.
  const int32_t max = int32_t{maxPoints_[t]} * GroupCount(g);
  if (max == 0) Fail(kErrDivisionByZero);
  return 100 * groupTaskSum_[g][t] / static_cast<double>(max);
}

std::vector<TaskLoss> Results::Losses(int g) const {
  std::vector<TaskLoss> losses;
  if (g != kMiddleGroup && g != kWeakGroup) Fail(kErrSubscript);
  const int n = GroupCount(g);
  const int m = GroupCount(g - 2);
  if (n == 0 || m == 0) return losses;
  for (int t = 1; t <= columnCount_; ++t) {
    const double difference = Round(groupTaskSum_[g][t] / n - groupTaskSum_[g - 2][t] / m, 2);
    if (difference < -1.5) losses.push_back({t, difference});
  }
  return losses;
}

double Results::PointLimit(int g) const {
  if (g < 1 || g > 5) Fail(kErrSubscript);
  return zeva::PointLimit(totalPoints_, limit_[g]);
}

}  // namespace zeva
