// SPDX-License-Identifier: GPL-3.0-or-later
// The block after the settings file's 22 lines: any lines either read or end
// in a run-time error; what was read writes back to bytes that read to the
// same values, and those bytes are a fixed point.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/fileio.h"
#include "store/settings_extras.h"
#include "fuzz_check.h"

using namespace zeva::store;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  SettingsExtras first;
  try {
    first = ParseSettingsExtras(SplitLines(input), 0);
  } catch (const RuntimeError&) {
    return 0;
  }
  for (int limit : first.PointsLimits) FUZZ_CHECK(limit >= 0 && limit <= 999);
  const int w = first.Tendency.WeightThousandths;
  FUZZ_CHECK(w == 250 || w == 300 || w == 333);
  const std::string written = SettingsExtrasBytes(first);
  FUZZ_CHECK(written.empty() == first.Empty());
  SettingsExtras second;
  try {
    second = ParseSettingsExtras(SplitLines(written), 0);
  } catch (const RuntimeError& e) {
    std::fprintf(stderr, "the written block does not read: error %d\n", e.code());
    FUZZ_CHECK(false);
  }
  FUZZ_CHECK(second == first);
  FUZZ_CHECK(SettingsExtrasBytes(second) == written);
  return 0;
}
