// SPDX-License-Identifier: GPL-3.0-or-later
// The grade rule and the point limits of the active scale.
#pragma once

#include <cstdint>

#include "core/layer.h"
#include "core/exam.h"

namespace zeva::core {

// A share counts as reaching a limit when it lies at most this far below
// it: far below the smallest step tenths of points over whole-number totals
// can make, far above the error of binary floating point (100 x 17.4 / 29
// comes out as 59.99999999999999 and still reaches 60).
inline constexpr double kShareTolerance = 1e-9;

// 100 x pointSum / totalPoints, unrounded; run-time error 11 when
// totalPoints is 0.
double Share(double pointSum, int totalPoints);
// The same for a sum held in tenths: one division of whole numbers, so an
// exact half of a hundredth of a percent stays one.
double TenthsShare(int64_t tenths, int totalPoints);

// The same for a total in tenths (a maximum with a half point).
double TenthsShareOfTenths(int64_t tenths, int64_t totalTenths);

// True when percent reaches the limit (percent >= limit, decided on the
// exact share).
bool Reaches(double percent, int limit);

// The grade 1..6 for a share under the active scale of the test.
int GradeForShare(const Exam& test, double percent);

// TotalPoints x limit / 100, exactly as a decimal value can be held.
double ExactLimit(int totalPoints, int limit);

// The point limit: the fewest points, in the tenths points are entered in,
// that reach the limit under the grade rule (TotalPoints x limit / 100
// rounded up to the next tenth).
double PointLimit(int totalPoints, int limit);
// The same for a total in tenths.
double PointLimitOfTenths(int64_t totalTenths, int limit);

}  // namespace zeva::core
