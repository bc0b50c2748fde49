// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: any bytes either read or end in a run-time error; what
// was read writes back to bytes that read to the same settings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "store/settings.h"
#include "fuzz_check.h"

using namespace zeva::store;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  Settings first;
  try {
    ParseSettings(input, first);
  } catch (const RuntimeError&) {
    return 0;
  }
  const std::string written = SettingsBytes(first);
  Settings second;
  try {
    ParseSettings(written, second);
  } catch (const RuntimeError& e) {
    std::fprintf(stderr, "the written settings do not read: error %d\n", e.code());
    FUZZ_CHECK(false);
  }
  FUZZ_CHECK(SettingsBytes(second) == written);
  FUZZ_CHECK(second.SchoolName == first.SchoolName && second.SchoolStreet == first.SchoolStreet &&
             second.SchoolCity == first.SchoolCity && second.ExtraLine == first.ExtraLine);
  for (int m = 1; m <= 3; ++m) {
    FUZZ_CHECK(second.ModelName[m] == first.ModelName[m]);
    for (int g = 1; g <= 5; ++g) FUZZ_CHECK(second.ModelLimit[m][g] == first.ModelLimit[m][g]);
  }
  return 0;
}
