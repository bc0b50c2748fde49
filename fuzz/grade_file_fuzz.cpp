// SPDX-License-Identifier: GPL-3.0-or-later
// The school administration's grade file: any bytes either read or say why
// not; what was read writes back, without changes, to the same document and
// the same values, and that writing is a fixed point; a grade of the
// catalogue set for a student changes her grade and nothing of the others.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/grade_file_format.h"
#include "fuzz_check.h"

using namespace zeva::store;

namespace {

bool SameValues(const GradeFile& a, const GradeFile& b) {
  return a.Revision == b.Revision && a.SchoolNumber == b.SchoolNumber && a.SchoolYear == b.SchoolYear &&
         a.Sections == b.Sections && a.CurrentSection == b.CurrentSection && a.TeacherId == b.TeacherId &&
         a.SchoolForm == b.SchoolForm && a.Notes == b.Notes && a.Teachers == b.Teachers &&
         a.Subjects == b.Subjects && a.YearGroups == b.YearGroups && a.Classes == b.Classes &&
         a.Groups == b.Groups && a.Students == b.Students &&
         a.Gzipped == b.Gzipped;
}

GradeFile MustRead(std::string_view bytes) {
  GradeFileRead read = ReadGradeFile(bytes);
  if (!read.File) std::fprintf(stderr, "the written file does not read: %s\n", read.Error.c_str());
  FUZZ_CHECK(read.File.has_value());
  return *read.File;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  GradeFileRead read = ReadGradeFile(input);
  if (!read.File) {
    FUZZ_CHECK(!read.Error.empty());
    return 0;
  }
  const GradeFile& first = *read.File;
  const GradeFileWrite kept = WriteGradeFile(first, {}, "2027-01-20 17:45:03.250");
  FUZZ_CHECK(kept.Refused.empty() && kept.Changed == 0);
  const GradeFile second = MustRead(kept.Bytes);
  FUZZ_CHECK(SameGradeDocument(first, second));
  FUZZ_CHECK(SameValues(first, second));
  FUZZ_CHECK(WriteGradeFile(second, {}, "2027-01-20 17:45:03.250").Bytes == kept.Bytes);

  // The first catalogue grade for the first student in a group of the file.
  const GradeFileNote* grade = nullptr;
  for (const GradeFileNote& n : first.Notes)
    if (!grade && !n.Short.empty()) grade = &n;
  if (!grade) return 0;
  for (size_t s = 0; s < first.Students.size(); ++s) {
    if (first.Students[s].Results.empty() || !first.FindGroup(first.Students[s].Results.front().GroupId)) continue;
    const GradeFileResult& r = first.Students[s].Results.front();
    const std::string& note = grade->Short;
    GradeChange change;
    change.StudentId = first.Students[s].Id;
    change.GroupId = r.GroupId;
    change.Note = note;
    const GradeFileWrite w = WriteGradeFile(first, {change}, "2027-01-20 17:45:03.250");
    FUZZ_CHECK(w.Refused.empty());
    FUZZ_CHECK(w.Changed == (r.Note == note ? 0 : 1));
    GradeFile third = MustRead(w.Bytes);
    FUZZ_CHECK(third.Students.size() == first.Students.size());
    GradeFileResult& changed = third.Students[s].Results.front();
    FUZZ_CHECK(changed.Note == note);
    FUZZ_CHECK(changed.NoteStamp == (r.Note == note ? r.NoteStamp : "2027-01-20 17:45:03.250"));
    // Put back what was there: then every value is the file's again.
    changed.Note = r.Note;
    changed.NoteStamp = r.NoteStamp;
    FUZZ_CHECK(SameValues(first, third));
    break;
  }
  return 0;
}
