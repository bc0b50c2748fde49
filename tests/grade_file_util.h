// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the school administration's grade file share: its
// fixtures, a time stamp, a change built one value at a time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "every_folder.h"
#include "base/cp437.h"
#include "store/grade_file_format.h"

namespace zeva::testing {

// Two teachers' learning groups: 7b Mathematik (Jana Müller, id 42, the
// file's teacher) and Deutsch (Peter Schmitz), a course M-GK1 in
// Notenpunkte and E-LK1 in the Q1; special marks in the catalogue.
inline const std::filesystem::path kGradeFixtures = std::filesystem::path(ZEVA_SOURCE_DIR) / "tests/fixtures/grade_file";
inline constexpr const char* kStamp = "2027-01-20 17:45:03.250";

inline std::string Utf8(const std::string& cp437) { return Cp437ToUtf8(cp437); }

inline store::GradeFile ReadOrFail(std::string_view bytes) {
  store::GradeFileRead read = store::ReadGradeFile(bytes);
  EXPECT_TRUE(read.File.has_value()) << Cp437ToUtf8(read.Error);
  return read.File ? *read.File : store::GradeFile{};
}

// A small file of the current revision with members put in at its end.
inline std::string Small(const std::string& members) {
  return "{\"enmRevision\":2,\"schuljahr\":2026,\"aktuellerAbschnitt\":1" + members + "}";
}

// A change for a student in a group, with what is given set one by one.
struct Change : store::GradeChange {
  Change(int64_t student, int64_t group) {
    StudentId = student;
    GroupId = group;
  }
  Change& note(const std::string& n) { Note = n; return *this; }
  Change& quarter(const std::string& n) { QuarterNote = n; return *this; }
  Change& absences(int n) { Absences = n; return *this; }
  Change& unexcused(int n) { UnexcusedAbsences = n; return *this; }
  Change& part(int64_t id, const std::string& n) { Parts.push_back({id, n}); return *this; }
};

}  // namespace zeva::testing
