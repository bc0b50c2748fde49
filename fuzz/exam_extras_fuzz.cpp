// SPDX-License-Identifier: GPL-3.0-or-later
// The block after a test file's described lines: any lines read, what is not
// understood set aside and noted; what was read writes back to bytes that
// read to the same extras without a line set aside, and those bytes are a
// fixed point.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/fileio.h"
#include "store/exam_extras.h"
#include "fuzz_check.h"

using namespace zeva::store;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose the counts the block is read against.
  const int columns = data[0] % 14, students = data[1] % 42;
  const std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);
  ExamExtras first;
  std::vector<FileNote> notes;
  const std::vector<std::string> lines = SplitLines(input);
  try {
    first = ParseExamExtras(lines, 0, columns, students, &notes);
  } catch (const RuntimeError& e) {
    std::fprintf(stderr, "the block was refused: error %d\n", e.code());
    FUZZ_CHECK(false);
  }
  for (const FileNote& note : notes) FUZZ_CHECK(note.line >= 1 && static_cast<size_t>(note.line) <= lines.size());
  for (const auto& [student, mark] : first.Marks) FUZZ_CHECK(student >= 1 && student <= students && mark != StudentMark::Marked);
  for (const auto& [student, id] : first.Ids) FUZZ_CHECK(student >= 1 && student <= students && id != 0);
  for (const auto& [column, tenths] : first.MaxTenths) FUZZ_CHECK(column >= 1 && column <= columns && tenths >= 1 && tenths <= 32767);
  const std::string written = ExamExtrasBytes(first);
  FUZZ_CHECK(written.empty() == first.Empty());
  ExamExtras second;
  std::vector<FileNote> again;
  try {
    second = ParseExamExtras(SplitLines(written), 0, columns, students, &again);
  } catch (const RuntimeError& e) {
    std::fprintf(stderr, "the written block does not read: error %d\n", e.code());
    FUZZ_CHECK(false);
  }
  FUZZ_CHECK(second == first);
  for (const FileNote& note : again) FUZZ_CHECK(!note.setAside);
  FUZZ_CHECK(ExamExtrasBytes(second) == written);
  return 0;
}
