// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exam.h"

#include <random>

namespace zeva::core {

// Reads and changes the slots of a student as one unit. StudentAt gathers them into a record and
// Put writes a record back, which is how AddStudent and RemoveStudent work. Students are numbered
// from 1 to StudentCount, so 0 is free to mean that none was found. SetPoint, ClearPoint and
// SetAbsent keep the mark in step with the points.
Student StudentAt(const Exam& test, int s) {
  return Student{test.FirstName[s], test.LastName[s], test.Points[s], test.Mark[s], test.Id[s]};
}

namespace {

// Student s becomes the record, in every slot it has.
void Put(Exam& test, int s, Student student) {
  test.FirstName[s] = std::move(student.FirstName);
  test.LastName[s] = std::move(student.LastName);
  test.Points[s] = student.Points;
  test.Mark[s] = student.Mark;
  test.Id[s] = student.Id;
}

StudentId NewId(const Exam& test) {
  // Drawn at random, so that the students of tests made apart (and a grade
  // book's own) do not meet by chance; 0 means none.
  static std::mt19937_64 draw{(uint64_t{std::random_device{}()} << 32) ^ std::random_device{}()};
  for (;;) {
    const StudentId id = draw();
    // A draw that is 0 or already taken in this test is thrown away and repeated.
    if (id != 0 && FindStudent(test, id) == 0) return id;
  }
}

}  // namespace

int AddStudent(Exam& test, Student student) {
  const int s = test.StudentCount + 1;
  // The count is still the old one here, so NewId compares with the students already entered.
  if (student.Id == 0 && Identified(test)) student.Id = NewId(test);
  Put(test, s, std::move(student));
  test.StudentCount = static_cast<int16_t>(s);
  return s;
}

void RemoveStudent(Exam& test, int s) {
  const int last = test.StudentCount;
  // Going upwards, each slot is read before it is overwritten by its successor.
  for (int i = s + 1; i <= last; ++i) Put(test, i - 1, StudentAt(test, i));
  Put(test, last, Student{});
  test.StudentCount = static_cast<int16_t>(last - 1);
}

bool AnyPoint(const Exam& test, int s) {
  for (int c = 1; c <= test.ColumnCount(); ++c)
    if (test.Points[s][c] != Tenths()) return true;
  return false;
}

bool SetPoint(Exam& test, int s, int t, Tenths points) {
  if (!WithinMaximum(test, t, points)) return false;
  test.Points[s][t] = points;
  test.Mark[s] = StudentMark::Marked;  // the first point entered marks the student
  return true;
}

void ClearPoint(Exam& test, int s, int t) {
  // This also keeps an absent student from becoming Unmarked.
  if (!test.Wrote(s)) return;
  test.Points[s][t] = Tenths();
  if (!AnyPoint(test, s)) test.Mark[s] = StudentMark::Unmarked;
}

void SetAbsent(Exam& test, int s, bool absent) {
  StudentMark& mark = test.Mark[s];
  if (absent) {
    mark = StudentMark::Absent;
    return;
  }
  // Taking back an absence that was not set changes nothing: a Marked student with only 0 points
  // stays Marked.
  if (mark != StudentMark::Absent) return;
  mark = AnyPoint(test, s) ? StudentMark::Marked : StudentMark::Unmarked;
}

void MoveColumnPoints(Exam& test, int from, int to) {
  for (int s = 1; s <= test.StudentCount; ++s) {
    // Read before anything is written; with from equal to to the points stay as they are.
    const Tenths points = from > 0 ? test.Points[s][from] : Tenths();
    if (to > 0) test.Points[s][to] = points;
    if (from > 0 && from != to) test.Points[s][from] = Tenths();
  }
}

void ClearColumnsBeyond(Exam& test) {
  for (int s = 1; s <= test.StudentCount; ++s)
    for (int c = test.ColumnCount() + 1; c <= test.Points[s].kHi; ++c) test.Points[s][c] = Tenths();
}

bool Identified(const Exam& test) {
  for (int s = 1; s <= test.StudentCount; ++s)
    if (test.Id[s] != 0) return true;
  return false;
}

void IdentifyStudents(Exam& test) {
  for (int s = 1; s <= test.StudentCount; ++s)
    if (test.Id[s] == 0) test.Id[s] = NewId(test);
}

int FindStudent(const Exam& test, StudentId id) {
  // Slots without an identity hold 0, so a search for 0 would find the first of them.
  if (id == 0) return 0;
  for (int s = 1; s <= test.StudentCount; ++s)
    if (test.Id[s] == id) return s;
  return 0;
}

}  // namespace zeva::core
