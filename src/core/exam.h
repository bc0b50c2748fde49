// SPDX-License-Identifier: GPL-3.0-or-later
// The one class test held in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/layer.h"
#include "base/bounded.h"
#include "core/grading.h"
#include "core/tenths.h"

namespace zeva::core {

// Whether a student wrote the test: marked (points entered, 0 points
// included), absent ("fehlt"), or not yet marked ("noch ohne Punkte").
enum class StudentMark : uint8_t { Marked, Absent, Unmarked };

inline constexpr int kMaxStudents = 36;

// A student's identity: the same child in every test and grade book that
// refers to it, whatever its name or its place in the list. 0: none yet.
using StudentId = uint64_t;
inline constexpr int kMaxColumns = 12;
inline constexpr int kMaxColumnsHeld = 20;  // the columns a test in memory holds
inline constexpr size_t kSubjectLength = 20;  // the most characters of a subject

struct Exam {
  std::string TestName;
  std::string TestTopic;
  std::string TestDate;
  std::string ClassName;
  // The subject ("Fach") the cover sheet and the result slips name, kept
  // with the test in the file's additional block; empty when not given.
  std::string Subject;

  // Slots 1..5 grade limits of the active scale, 6 task count, 7 bonus
  // points, 8 column count, 8 + t the maximum points of column t.
  Bounded<int16_t, 0, 99> TestParam;

  int16_t& GradeLimit(int g) { return TestParam[CheckGrade(g)]; }
  int16_t GradeLimit(int g) const { return TestParam[CheckGrade(g)]; }
  int16_t& TaskCount() { return TestParam[6]; }
  int16_t TaskCount() const { return TestParam[6]; }
  int16_t& BonusPoints() { return TestParam[7]; }
  int16_t BonusPoints() const { return TestParam[7]; }
  int16_t& ColumnCount() { return TestParam[8]; }
  int16_t ColumnCount() const { return TestParam[8]; }
  int16_t& MaxPoints(int t) { return TestParam[8 + t]; }
  int16_t MaxPoints(int t) const { return TestParam[8 + t]; }

  // A maximum with a half (or any tenth): its tenths, 0 for a whole
  // maximum. MaxPoints(t) then holds the maximum rounded up.
  Bounded<int32_t, 0, 20> ExactMax;
  // The maximum of column t in tenths.
  int32_t MaxTenths(int t) const { return ExactMax[t] != 0 ? ExactMax[t] : 10 * int32_t{MaxPoints(t)}; }
  void SetMaxTenths(int t, int32_t tenths) {
    MaxPoints(t) = static_cast<int16_t>((tenths + 9) / 10);
    ExactMax[t] = tenths % 10 != 0 ? tenths : 0;
  }
  // The bonus task's maximum in tenths, 0 without a bonus task. It is the
  // exact maximum of the column after the tasks while that rounds up to
  // BonusPoints(), which holds it as a whole number, as the file's line does.
  int32_t BonusTenths() const {
    if (BonusPoints() <= 0) return 0;
    const int c = TaskCount() + 1;
    if (c >= 1 && c <= kMaxColumnsHeld && ExactMax[c] != 0 && (ExactMax[c] + 9) / 10 == BonusPoints())
      return ExactMax[c];
    return 10 * int32_t{BonusPoints()};
  }
  // The points of the test in tenths: TotalPoints less what the maxima of
  // the tasks (not the bonus) fall short of their whole number.
  int32_t TotalTenths() const {
    int32_t tenths = 10 * int32_t{TotalPoints};
    for (int t = 1; t <= TaskCount() && t <= kMaxColumnsHeld; ++t)
      if (ExactMax[t] != 0) tenths -= 10 * int32_t{MaxPoints(t)} - ExactMax[t];
    return tenths;
  }

  int16_t TotalPoints = 0;  // 0 = no basic data entered; whole maxima, the halves rounded up
  // Whether the basic data were entered (or read): before, no student can be
  // entered and nothing evaluated.
  bool HasBasicData() const { return TotalPoints != 0; }
  int16_t StudentCount = 0;
  std::string ScaleName;  // name of the active scale

  // How the test is graded; with Points the key of Notenpunkte, with
  // Tendency the rule of its tendencies (both copied from the settings
  // when the scale is chosen, and stored with the test).
  GradingSystem Grading = GradingSystem::Whole;
  PointsKey Key = kStandardPointsKey;
  TendencyRule Tendency;

  Bounded<std::string, 0, 99> FirstName;
  Bounded<std::string, 0, 99> LastName;
  // Points(s, t): the points of student s in task column t.
  Bounded<Bounded<Tenths, 0, 20>, 0, 40> Points;
  // Mark(s): whether student s wrote the test; only marked students count
  // in the results.
  Bounded<StudentMark, 0, 40> Mark;
  bool Wrote(int s) const { return Mark[s] == StudentMark::Marked; }
  // Id(s): the identity of student s; a test has none until something that
  // must find its students again asks for them (IdentifyStudents).
  Bounded<StudentId, 0, 40> Id;
  // Lines of the file's additional block that this program does not use
  // (the grading system, a later version's words), written back unchanged.
  std::vector<std::string> KeptLines;

 private:
  static int CheckGrade(int g) {
    if (g < 1 || g > 5) Fail(kErrSubscript);
    return g;
  }
};

// How a student who did not write is shown: "fehlt", "noch ohne Punkte";
// "" for a marked student.
inline const char* MarkWord(StudentMark mark) {
  switch (mark) {
    case StudentMark::Absent: return "fehlt";
    case StudentMark::Unmarked: return "noch ohne Punkte";
    default: return "";
  }
}

// The one rule for the points of task column t (the bonus column included):
// at most the column's maximum.
inline bool WithinMaximum(const Exam& test, int t, Tenths points) {
  return points.count() <= test.MaxTenths(t);
}

// One student as a whole: what the test holds of the child in its slot.
// A new student has no points yet.
struct Student {
  std::string FirstName;
  std::string LastName;
  Bounded<Tenths, 0, 20> Points;
  StudentMark Mark = StudentMark::Unmarked;
  StudentId Id = 0;
};

// The operations below are the only code that writes a student's slots, so
// that names, points, mark and identity stay together.

// Student s as one record.
Student StudentAt(const Exam& test, int s);

// Adds the student after the last one and returns its number. In a test
// whose students have identities a student without one gets one.
int AddStudent(Exam& test, Student student);

// Removes student s; the students after it move up, each with all it has,
// and the freed slot is as empty as a new one.
void RemoveStudent(Exam& test, int s);

// Whether student s holds a point in any task column: a student who wrote
// holds one, or has no points yet.
bool AnyPoint(const Exam& test, int s);

// Sets the points of student s in column t and marks the student: false,
// and nothing changes, above the column's maximum (WithinMaximum).
bool SetPoint(Exam& test, int s, int t, Tenths points);

// Takes the point of column t from student s; a student without a point
// left has no points yet. A student who did not write has nothing to take
// (an absent student keeps the points for the way back).
void ClearPoint(Exam& test, int s, int t);

// Marks student s absent, or takes the mark back: then a student with a
// point is marked again, one without has no points yet. The points stay.
void SetAbsent(Exam& test, int s, bool absent);

// A change of the columns' layout, not of what a student wrote: the marks
// stay. Every student's points of column `from` go to column `to`, whose
// points go (either 0: none); `from` starts at 0 points.
void MoveColumnPoints(Exam& test, int from, int to);
// Points beyond the columns of the layout are not part of the test.
void ClearColumnsBeyond(Exam& test);

// Whether any student of the test has an identity.
bool Identified(const Exam& test);
// Gives every student without an identity one, unique in the test.
void IdentifyStudents(Exam& test);
// The student of that identity, 0 when the test has none such.
int FindStudent(const Exam& test, StudentId id);

}  // namespace zeva::core
