// SPDX-License-Identifier: GPL-3.0-or-later
// Grade-book files: any bytes either read or end in a run-time error; what
// was read writes back to bytes that read to the same book, and those bytes
// are a fixed point. Every proposal of what was read can be computed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/error.h"
#include "core/gradebook.h"
#include "store/gradebook_format.h"
#include "fuzz_check.h"

using namespace zeva::store;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  GradeBook first;
  try {
    first = ParseGradeBook(input);
  } catch (const zeva::base::RuntimeError&) {
    return 0;
  }
  const std::string written = GradeBookBytes(first);
  GradeBook second;
  try {
    second = ParseGradeBook(written);
  } catch (const zeva::base::RuntimeError& e) {
    std::fprintf(stderr, "the written book does not read: error %d\n", e.code());
    FUZZ_CHECK(false);
  }
  FUZZ_CHECK(second == first);
  FUZZ_CHECK(GradeBookBytes(second) == written);
  FUZZ_CHECK(ParseGradeBook(GradeBookBytes(second)) == second);
  try {
    const BookResults results(second);
    FUZZ_CHECK(results.StudentCount() == static_cast<int>(second.Students.size()));
  } catch (const zeva::base::RuntimeError& e) {
    // A mean too large for 64 bits is an overflow, said as such.
    FUZZ_CHECK(e.code() == zeva::base::kErrOverflow);
  }
  return 0;
}
