// SPDX-License-Identifier: GPL-3.0-or-later
// Points as the teacher enters them: whole tenths, held exactly, so that
// sums of points are exact and every rounding rule sees the true value.
#pragma once

#include <compare>
#include <cstdint>

#include "core/layer.h"

namespace zeva::core {

class Tenths {
 public:
  constexpr Tenths() = default;
  constexpr explicit Tenths(int32_t count) : count_(count) {}

  // The number of tenths.
  constexpr int32_t count() const { return count_; }
  // The points as a number (8.5 for 85 tenths), for showing them.
  double value() const { return count_ / 10.0; }

  friend constexpr bool operator==(Tenths, Tenths) = default;
  friend constexpr auto operator<=>(Tenths, Tenths) = default;

 private:
  int32_t count_ = 0;
};

// The nearest whole number of tenths to a number of points (an exact half
// of a tenth away from zero); run-time error 6 when it does not fit.
Tenths TenthsOf(double points);

// Points of sums and totals: counts of tenths in 64 bits, shown as numbers.
inline double PointValue(int64_t tenths) { return static_cast<double>(tenths) / 10.0; }

}  // namespace zeva::core
