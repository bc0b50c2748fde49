// SPDX-License-Identifier: GPL-3.0-or-later
// Number texts: Val reads any text without crashing (a value too large is
// run-time error 6), and the number text of what it read reads back to the
// same value: exactly for integers and for values of at most 15 significant
// digits, to 15 digits otherwise, and the text itself is then stable.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/numtext.h"
#include "fuzz_check.h"

using namespace zeva::base;

namespace {

void RoundTrip(double x) {
  if (!std::isfinite(x)) return;
  const std::string text = NumText(x);
  double back = 0;
  try {
    back = Val(text);
  } catch (const RuntimeError& e) {
    // Only a value that rounds past the largest double to 15 digits.
    FUZZ_CHECK(e.code() == kErrOverflow && std::fabs(x) > 1.7976931348623e308);
    return;
  }
  FUZZ_CHECK(NumText(back) == text);
  const double scale = std::fmax(std::fabs(x), 1e-300);
  FUZZ_CHECK(std::fabs(back - x) / scale <= 1e-14);
  // A value that 15 digits hold exactly comes back exactly.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", x);
  if (std::strtod(buf, nullptr) == x) FUZZ_CHECK(back == x);
  if (x == std::floor(x) && std::fabs(x) < 2147483647.0) {
    FUZZ_CHECK(NumText(static_cast<long>(x)) == text);
    FUZZ_CHECK(Val(NumText(static_cast<long>(x))) == x);
  }
  // Single values: 7 digits, within their precision.
  const float f = static_cast<float>(x);
  if (std::isfinite(f) && f != 0 && std::fabs(f) > 1e-30f) {
    const double single = Val(SingleText(f));
    FUZZ_CHECK(std::fabs(single - f) / std::fabs(f) <= 1e-6);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    RoundTrip(Val(text));
  } catch (const RuntimeError& e) {
    FUZZ_CHECK(e.code() == kErrOverflow);
  }
  // The same bytes as a double of their own.
  if (size >= sizeof(double)) {
    double x;
    std::memcpy(&x, data, sizeof x);
    RoundTrip(x);
  }
  return 0;
}
