// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tenths.h"

#include <cmath>
#include <limits>

#include "base/error.h"

namespace zeva::core {

// Rounds points to whole tenths; the negated range test also catches NaN, for which both
// comparisons are false, before the cast.
Tenths TenthsOf(double points) {
  const double tenths = std::round(points * 10.0);
  if (!(tenths >= std::numeric_limits<int32_t>::min() && tenths <= std::numeric_limits<int32_t>::max()))
    Fail(kErrOverflow);
  return Tenths(static_cast<int32_t>(tenths));
}

}  // namespace zeva::core
