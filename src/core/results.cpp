// SPDX-License-Identifier: GPL-3.0-or-later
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
      totalPoints_(test.TotalPoints),
      totalTenths_(test.TotalTenths()) {
  for (int g = 1; g <= 5; ++g) limit_[g] = test.GradeLimit(g);
  for (int t = 1; t <= columnCount_; ++t) maxTenths_[t] = test.MaxTenths(t);

  // Only the students who wrote the test count: the absent and the not yet
  // marked have no sum, grade or group and are in no count or statistic.
  std::vector<int> writers;
  for (int s = 1; s <= studentCount_; ++s) {
    wrote_[s] = test.Wrote(s);
    if (wrote_[s]) writers.push_back(s);
    else if (test.Mark[s] == StudentMark::Absent) absent_.push_back(s);
    else unmarked_.push_back(s);
  }
  writerCount_ = static_cast<int>(writers.size());

  for (int s : writers)
    for (int t = 1; t <= columnCount_; ++t) pointSum_[s] += test.Points[s][t].count();

  // Grades and groups need a share, so a test without points has none; the
  // accessors report that when they are read.
  if (totalPoints_ != 0) {
    for (int s : writers) {
      const double share = TenthsShareOfTenths(pointSum_[s], totalTenths_);
      grade_[s] = GradeForShare(test, share);
      ++gradeCount_[grade_[s]];
      // The groups follow the grade rule at the limits of grades 2 and 4.
      group_[s] = Reaches(share, limit_[2]) ? kGoodGroup : Reaches(share, limit_[4]) ? kMiddleGroup : kWeakGroup;
    }
  }

  for (int s : writers)
    for (int t = 1; t <= columnCount_; ++t) taskSum_[t] += test.Points[s][t].count();
  for (int t = 1; t <= columnCount_; ++t) {
    // In tenths, 64 bits: a full class with a large task exceeds 16 bits.
    taskMaxTotal_[t] = int64_t{writerCount_} * maxTenths_[t];
    givenTotal_ += taskSum_[t];
  }
  maxTotal_ = int64_t{totalTenths_} * writerCount_;

  if (totalPoints_ != 0) {
    for (int s : writers) {
      const int g = group_[s];
      ++groupCount_[g];
      for (int t = 1; t <= columnCount_; ++t) groupTaskSum_[g][t] += test.Points[s][t].count();
      groupSum_[g] += pointSum_[s];
    }
  }

  ranking_ = writers;
  std::stable_sort(ranking_.begin(), ranking_.end(),
                   [this](int a, int b) { return pointSum_[a] > pointSum_[b]; });
}

int Results::CheckGroup(int g) {
  if (g != kGoodGroup && g != kMiddleGroup && g != kWeakGroup) Fail(kErrSubscript);
  return g;
}

void Results::RequirePoints() const {
  if (totalPoints_ == 0 && writerCount_ > 0) Fail(kErrDivisionByZero);
}

double Results::Share(int s) const { return TenthsShareOfTenths(pointSum_[s], totalTenths_); }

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
  if (writerCount_ == 0) Fail(kErrDivisionByZero);
  double weighted = 0;
  for (int g = 1; g <= 6; ++g) weighted += g * GradeCount(g);
  return weighted / writerCount_;
}

double Results::GradeShare(int g) const {
  CheckGroup(g);
  if (writerCount_ == 0) Fail(kErrDivisionByZero);
  return 100.0 * (GradeCount(g) + GradeCount(g + 1)) / writerCount_;
}

void Results::CheckTaskMaxima() const {
  for (int t = 1; t <= columnCount_; ++t)
    if (taskMaxTotal_[t] == 0) Fail(kErrDivisionByZero);
}

double Results::TaskShare(int t) const {
  if (taskMaxTotal_[t] == 0) Fail(kErrDivisionByZero);
  return static_cast<double>(100 * taskSum_[t]) / static_cast<double>(taskMaxTotal_[t]);
}

double Results::GivenShare() const {
  if (maxTotal_ == 0) Fail(kErrDivisionByZero);
  return static_cast<double>(100 * givenTotal_) / static_cast<double>(maxTotal_);
}

int Results::GroupOf(int s) const {
  RequirePoints();
  if (s < 1 || s > studentCount_) Fail(kErrSubscript);
  return group_[s];
}

double Results::GroupMax(int g) const { return PointValue(int64_t{totalTenths_} * GroupCount(g)); }

double Results::GroupShare(int g) const {
  const int64_t max = int64_t{totalTenths_} * GroupCount(g);
  if (max == 0) Fail(kErrDivisionByZero);
  return static_cast<double>(100 * groupSum_[g]) / static_cast<double>(max);
}

double Results::GroupTaskShare(int g, int t) const {
  // Column maximum x the group's count, in tenths.
  const int64_t max = int64_t{maxTenths_[t]} * GroupCount(g);
  if (max == 0) Fail(kErrDivisionByZero);
  return static_cast<double>(100 * groupTaskSum_[g][t]) / static_cast<double>(max);
}

std::vector<TaskLoss> Results::Losses(int g) const {
  std::vector<TaskLoss> losses;
  if (g != kMiddleGroup && g != kWeakGroup) Fail(kErrSubscript);
  const int n = GroupCount(g);
  const int m = GroupCount(g - 2);
  if (n == 0 || m == 0) return losses;
  for (int t = 1; t <= columnCount_; ++t) {
    const double difference = Round(GroupTaskSum(g, t) / n - GroupTaskSum(g - 2, t) / m, 2);
    if (difference < -1.5) losses.push_back({t, difference});
  }
  return losses;
}

double Results::PointLimit(int g) const {
  if (g < 1 || g > 5) Fail(kErrSubscript);
  return PointLimitOfTenths(totalTenths_, limit_[g]);
}

std::string NamesOf(const Exam& test, const std::vector<int>& students) {
  std::string names;
  for (int s : students) {
    if (!names.empty()) names += "; ";
    names += test.FirstName[s].substr(0, 1) + "." + test.LastName[s];
  }
  return names;
}

}  // namespace zeva
