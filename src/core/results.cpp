// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results.h"

#include <algorithm>
#include <numeric>

#include "base/error.h"
#include "base/numtext.h"
#include "core/grade.h"

namespace zeva::core {

// Evaluates a test once, in the constructor, and afterwards only hands out the stored figures or
// ratios of them. The order of the steps matters: limits and maxima come first, then who wrote,
// then the point sums, from which grades, groups and the ranking follow. Sums stay in whole tenths
// until an accessor turns them into points or a percentage. The accessors check their divisors and
// most indices when called, and GradeMirror and SystemAverage choose among them by the grading
// system.
Results::Results(const Exam& test)
    : studentCount_(std::max<int>(test.StudentCount, 0)),
      columnCount_(std::max<int>(test.ColumnCount(), 0)),
      totalPoints_(test.TotalPoints),
      totalTenths_(test.TotalTenths()),
      system_(test.Grading),
      key_(test.Key),
      tendency_(test.Tendency) {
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
      // The groups follow the grade rule at the limits of grades 2 and 4.
      group_[s] = Reaches(share, limit_[2]) ? kGoodGroup : Reaches(share, limit_[4]) ? kMiddleGroup : kWeakGroup;
      // Worked out under every system, because Notenpunkte(s) may be read whatever the test is
      // graded in.
      notenpunkte_[s] = NotenpunkteFor(pointSum_[s], totalTenths_, key_);
      ++pointsCount_[notenpunkte_[s]];
      if (system_ == GradingSystem::Points) {
        // The whole grade of the points, and the groups by it.
        grade_[s] = GradeOfNotenpunkte(notenpunkte_[s]);
        // Replaces the group found from the share: the key's limits are independent of the grade
        // limits, so the two could otherwise disagree about the same student.
        group_[s] = grade_[s] <= 2 ? kGoodGroup : grade_[s] <= 4 ? kMiddleGroup : kWeakGroup;
      }
      // Counted only now, after the Points system may have replaced the grade.
      ++gradeCount_[grade_[s]];
    }
    for (int s : writers) {
      const int g = grade_[s];
      tendencyGrade_[s] = {g, 0};
      // Grade 6 has no limit of its own, and BandLowTenths(6) would raise a subscript error.
      if (system_ == GradingSystem::Tendency && g < 6)
        tendencyGrade_[s] = TendencyIn(g, pointSum_[s], BandLowTenths(g), BandHighTenths(g), tendency_);
    }
  }

  for (int s : writers)
    for (int t = 1; t <= columnCount_; ++t) taskSum_[t] += test.Points[s][t].count();
  for (int t = 1; t <= columnCount_; ++t) {
    // In tenths, 64 bits: a full class with a large task exceeds 16 bits.
    taskMaxTotal_[t] = int64_t{writerCount_} * maxTenths_[t];
    givenTotal_ += taskSum_[t];
  }
  // The most the writers together could have reached; the absent and unmarked do not enlarge it.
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
  // The writers stand in entry order, and a stable sort keeps that order among equal sums.
  std::stable_sort(ranking_.begin(), ranking_.end(),
                   [this](int a, int b) { return pointSum_[a] > pointSum_[b]; });
}

// The group arrays also have slots 0, 2 and 4, so their bounds alone would not turn away a wrong
// group number.
int Results::CheckGroup(int g) {
  if (g != kGoodGroup && g != kMiddleGroup && g != kWeakGroup) Fail(kErrSubscript);
  return g;
}

// Without any writers nothing is raised, so the grade counts of an empty test can still be read as
// 0.
void Results::RequirePoints() const {
  if (totalPoints_ == 0 && writerCount_ > 0) Fail(kErrDivisionByZero);
}

double Results::Share(int s) const { return TenthsShareOfTenths(pointSum_[s], totalTenths_); }

int Results::Grade(int s) const {
  // Comes before the index check, so a test without points reports the division error even for a
  // student number out of range.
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

// Weights each grade with its count: the grades 1, 2, 2 and 3 give 8 / 4 = 2. Without writers it
// fails before any count is read.
double Results::Average() const {
  if (writerCount_ == 0) Fail(kErrDivisionByZero);
  double weighted = 0;
  for (int g = 1; g <= 6; ++g) weighted += g * GradeCount(g);
  return weighted / writerCount_;
}

double Results::GradeShare(int g) const {
  // Admits only 1, 3 and 5, which keeps g + 1 within the grades.
  CheckGroup(g);
  if (writerCount_ == 0) Fail(kErrDivisionByZero);
  return 100.0 * (GradeCount(g) + GradeCount(g + 1)) / writerCount_;
}

// One column with a total of 0 is enough to fail. Without writers every column total is 0, so this
// fails then too as soon as there is a column.
void Results::CheckTaskMaxima() const {
  for (int t = 1; t <= columnCount_; ++t)
    if (taskMaxTotal_[t] == 0) Fail(kErrDivisionByZero);
}

double Results::TaskShare(int t) const {
  if (taskMaxTotal_[t] == 0) Fail(kErrDivisionByZero);
  // Multiplies in whole numbers first, so that only the division can round: 45 of 120 tenths give
  // 4500 / 120 = 37.5.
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

// Compares group g with the next better one, g - 2, by mean points per student. If 6 weak students
// have 12 points in a task and 8 middle ones 30, that is 2 - 3.75 = -1.75, and the task is listed.
std::vector<TaskLoss> Results::Losses(int g) const {
  std::vector<TaskLoss> losses;
  if (g != kMiddleGroup && g != kWeakGroup) Fail(kErrSubscript);
  const int n = GroupCount(g);
  const int m = GroupCount(g - 2);
  if (n == 0 || m == 0) return losses;
  for (int t = 1; t <= columnCount_; ++t) {
    const double difference = Round(GroupTaskSum(g, t) / n - GroupTaskSum(g - 2, t) / m, 2);
    // Decided on the rounded difference: -1.504 becomes -1.5 and is not listed.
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
    // An empty first name still leaves the point, as in ".Meier".
    names.append(test.FirstName[s].substr(0, 1)).append(".").append(test.LastName[s]);
  }
  return names;
}

int Results::Notenpunkte(int s) const {
  RequirePoints();
  if (s < 1 || s > studentCount_) Fail(kErrSubscript);
  return notenpunkte_[s];
}

TendencyGrade Results::GradeWithTendency(int s) const {
  RequirePoints();
  if (s < 1 || s > studentCount_) Fail(kErrSubscript);
  return tendencyGrade_[s];
}

std::string Results::GradeText(int s) const {
  if (system_ == GradingSystem::Points) return std::to_string(Notenpunkte(s));
  // Under whole grades the stored tendency is 0, so the text is the bare digit.
  return TendencyText(GradeWithTendency(s));
}

std::string Results::GradeLongText(int s) const {
  if (system_ == GradingSystem::Points) return GradeText(s) + " P. (" + std::to_string(Grade(s)) + ")";
  return GradeText(s);
}

int Results::PointsCount(int n) const {
  if (n < 0 || n > 15) Fail(kErrSubscript);
  RequirePoints();
  return pointsCount_[n];
}

int Results::LargestPointsCount() const {
  int largest = 0;
  for (int n = 0; n <= 15; ++n) largest = std::max(largest, PointsCount(n));
  return largest;
}

double Results::AveragePoints() const {
  if (writerCount_ == 0) Fail(kErrDivisionByZero);
  RequirePoints();
  int64_t sum = 0;
  // Has to ask wrote_: 0 Notenpunkte is a real result of a writer, so the value alone does not
  // tell who counts.
  for (int s = 1; s <= studentCount_; ++s)
    if (wrote_[s]) sum += notenpunkte_[s];
  return static_cast<double>(sum) / writerCount_;
}

double Results::AverageWithTendency() const {
  if (writerCount_ == 0) Fail(kErrDivisionByZero);
  RequirePoints();
  double sum = 0;
  // Under whole grades each tendency is 0, and the result is the plain mean grade.
  for (int s = 1; s <= studentCount_; ++s)
    if (wrote_[s]) sum += TendencyValue(tendencyGrade_[s], tendency_);
  return sum / writerCount_;
}

double Results::NotenpunkteLimit(int n) const {
  if (n < 1 || n > 15) Fail(kErrSubscript);
  // The key runs downwards: 15 points are at index 0, 1 point at index 14. 0 points have no limit,
  // hence the range from 1.
  return PointLimitOfTenths(totalTenths_, key_[static_cast<size_t>(15 - n)]);
}

int64_t Results::BandLowTenths(int g) const {
  if (g < 1 || g > 5) Fail(kErrSubscript);
  // The fewest tenths that reach the limit: total x limit / 100, rounded up.
  const int64_t product = int64_t{totalTenths_} * limit_[g];
  // A total of 295 tenths and a limit of 50 give 14750, so 147 and a remainder, which makes 148.
  return product / 100 + (product % 100 > 0 ? 1 : 0);
}

int64_t Results::BandHighTenths(int g) const {
  // No better grade bounds grade 1, so the total closes its band.
  if (g == 1) return totalTenths_;
  return BandLowTenths(g - 1);
}

// Runs through the band tenth by tenth and asks TendencyIn, so the borders match the grades given.
// For grade 2 from 100 to 130 tenths with thirds, the plain grade starts at 110 and the plus at
// 120, returned as {120, 110}. With the rule off, plus stays -1 and whole is the band's low end.
std::pair<int64_t, int64_t> Results::TendencyBorders(int g) const {
  const int64_t low = BandLowTenths(g), high = BandHighTenths(g);
  int64_t plus = -1, whole = -1;
  // Grade 1's band ends at the total, which it reaches; the others end below
  // the next grade's limit.
  const int64_t last = g == 1 ? high : high - 1;
  for (int64_t t = low; t <= last; ++t) {
    const int tendency = TendencyIn(g, t, low, high, tendency_).Tendency;
    if (whole < 0 && tendency <= 0) whole = t;
    if (plus < 0 && tendency < 0) plus = t;
  }
  return {plus, whole};
}

// Entries with a count of 0 are kept, so the length depends only on the system: 16 for points, 6
// for whole grades, 16 with tendencies.
std::vector<std::pair<std::string, int>> GradeMirror(const Results& r) {
  std::vector<std::pair<std::string, int>> mirror;
  if (r.System() == GradingSystem::Points) {
    for (int n = 15; n >= 0; --n) mirror.emplace_back(std::to_string(n), r.PointsCount(n));
    return mirror;
  }
  if (r.System() == GradingSystem::Whole) {
    for (int g = 1; g <= 6; ++g) mirror.emplace_back(std::to_string(g), r.GradeCount(g));
    return mirror;
  }
  for (int g = 1; g <= 6; ++g)
    for (int tendency = -1; tendency <= 1; ++tendency) {
      if (g == 6 && tendency != 0) continue;
      const TendencyGrade label{g, tendency};
      int count = 0;
      // No tally per tendency is stored, so each label is counted by going through the writers.
      for (int s = 1; s <= r.StudentCount(); ++s)
        if (r.Wrote(s)) count += r.GradeWithTendency(s) == label ? 1 : 0;
      mirror.emplace_back(TendencyText(label), count);
    }
  return mirror;
}

// The scales run in opposite directions: a high mean is good for Notenpunkte, a low one for
// grades.
double SystemAverage(const Results& r) {
  if (r.System() == GradingSystem::Points) return r.AveragePoints();
  if (r.System() == GradingSystem::Tendency) return r.AverageWithTendency();
  return r.Average();
}

}  // namespace zeva::core
