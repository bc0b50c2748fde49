// SPDX-License-Identifier: GPL-3.0-or-later
// Test files: any bytes either load or end in a run-time error; a file that
// loads saves back to bytes that load to the same test, and saving that test
// again gives the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "files/exam_file.h"
#include "fuzz_check.h"

using namespace zeva::files;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  Exam first;
  try {
    first = ParseExamFile(input);
  } catch (const RuntimeError&) {
    return 0;  // refused: that is allowed, crashing is not
  }
  const std::string saved = ExamFileBytes(first);
  FUZZ_CHECK(ExamFileLines(first) >= 14);
  Exam second;
  try {
    second = ParseExamFile(saved);
  } catch (const RuntimeError& e) {
    std::fprintf(stderr, "the saved file does not load: error %d\n", e.code());
    FUZZ_CHECK(false);
  }
  FUZZ_CHECK(ExamFileBytes(second) == saved);
  FUZZ_CHECK(second.TotalPoints == first.TotalPoints);
  FUZZ_CHECK(second.StudentCount == first.StudentCount);
  FUZZ_CHECK(second.Grading == first.Grading && second.Key == first.Key && second.Tendency == first.Tendency);
  // Points are whole tenths and read back exactly; each student keeps its
  // mark and identity.
  for (int s = 1; s <= first.StudentCount; ++s) {
    for (int c = 1; c <= first.ColumnCount(); ++c) FUZZ_CHECK(second.Points[s][c] == first.Points[s][c]);
    FUZZ_CHECK(second.Mark[s] == first.Mark[s] && second.Id[s] == first.Id[s]);
  }
  return 0;
}
