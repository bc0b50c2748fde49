// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/grade.h"

#include <cmath>
#include <cstdint>

#include "base/error.h"

namespace zeva::core {

double Share(double pointSum, int totalPoints) {
  if (totalPoints == 0) Fail(kErrDivisionByZero);
  return 100.0 * pointSum / static_cast<double>(totalPoints);
}

double TenthsShare(int64_t tenths, int totalPoints) {
  if (totalPoints == 0) Fail(kErrDivisionByZero);
  return static_cast<double>(10 * tenths) / static_cast<double>(totalPoints);
}

double TenthsShareOfTenths(int64_t tenths, int64_t totalTenths) {
  if (totalTenths == 0) Fail(kErrDivisionByZero);
  return static_cast<double>(100 * tenths) / static_cast<double>(totalTenths);
}

bool Reaches(double percent, int limit) { return percent >= static_cast<double>(limit) - kShareTolerance; }

int GradeForShare(const Exam& test, double percent) {
  for (int g = 1; g <= 5; ++g)
    if (Reaches(percent, test.GradeLimit(g))) return g;
  return 6;
}

double ExactLimit(int totalPoints, int limit) {
  return static_cast<double>(int64_t{totalPoints} * limit) / 100.0;
}

double PointLimit(int totalPoints, int limit) {
  // Points are entered in tenths: the limit is the smallest number of tenths
  // t with 100 x (t / 10) / totalPoints >= limit, i.e. 10 t >= totalPoints x
  // limit (whole numbers, no floating error). A student with exactly this
  // limit reaches the grade, one with a tenth less does not.
  const int64_t n = int64_t{totalPoints} * limit;
  int64_t tenths = n / 10;
  if (n % 10 > 0) tenths += 1;  // division truncates towards 0: a negative n is already rounded up
  return static_cast<double>(tenths) / 10.0;
}

double PointLimitOfTenths(int64_t totalTenths, int limit) {
  // The smallest number of tenths t with 100 t >= totalTenths x limit.
  const int64_t n = totalTenths * limit;
  int64_t tenths = n / 100;
  if (n % 100 > 0) tenths += 1;
  return static_cast<double>(tenths) / 10.0;
}

}  // namespace zeva::core
