// SPDX-License-Identifier: GPL-3.0-or-later
// A student as one record: its operations, and an identity that stays with
// the child through a change of name, a deletion, a save and "Neue Arbeit".
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "every_folder.h"
#include "base/error.h"
#include "base/fileio.h"
#include "eval_fixture.h"
#include "harness.h"
#include "menu_path.h"
#include "shell/shell.h"
#include "files/exam_file.h"
#include "store/exam_file_format.h"

namespace zeva {
namespace {

using testing::ChooseItem;
using testing::Harness;

bool AtTitle(Harness& h) {
  return h.Run([&] {
    for (;;) ShowTitle(h.z);
  });
}

void ExpectEmptySlot(const Exam& t, int s) {
  const Student slot = StudentAt(t, s);
  EXPECT_EQ(slot.FirstName, "") << s;
  EXPECT_EQ(slot.LastName, "") << s;
  for (int c = 1; c <= 20; ++c) EXPECT_EQ(slot.Points[c], Tenths()) << s << "/" << c;
  EXPECT_EQ(slot.Mark, StudentMark::Unmarked) << s;  // as a new slot, not marked
  EXPECT_EQ(slot.Id, 0u) << s;
}

// Removing a student moves each student after it up with all it has; the
// freed slot is as a new one.
TEST(StudentRecord, RemovingMovesEachStudentWhole) {
  Exam t;
  t.ColumnCount() = 2;
  t.MaxPoints(1) = t.MaxPoints(2) = 10;
  const Student students[] = {
      {"Anna", "A", {}, StudentMark::Marked, 11},
      {"Ben", "B", {}, StudentMark::Absent, 22},
      {"Cem", "C", {}, StudentMark::Unmarked, 33},
      {"Dana", "D", {}, StudentMark::Marked, 44},
  };
  for (const Student& s : students) AddStudent(t, s);
  ASSERT_TRUE(SetPoint(t, 1, 2, Tenths(35)));
  ASSERT_TRUE(SetPoint(t, 4, 1, Tenths(95)));
  SetAbsent(t, 2, true);

  RemoveStudent(t, 2);
  ASSERT_EQ(t.StudentCount, 3);
  const struct {
    const char* first;
    StudentMark mark;
    StudentId id;
    Tenths first_column;
  } after[] = {{"Anna", StudentMark::Marked, 11, Tenths()},
               {"Cem", StudentMark::Unmarked, 33, Tenths()},
               {"Dana", StudentMark::Marked, 44, Tenths(95)}};
  for (int s = 1; s <= 3; ++s) {
    const Student got = StudentAt(t, s);
    EXPECT_EQ(got.FirstName, after[s - 1].first);
    EXPECT_EQ(got.Mark, after[s - 1].mark) << s;
    EXPECT_EQ(got.Id, after[s - 1].id) << s;
    EXPECT_EQ(got.Points[1], after[s - 1].first_column) << s;
  }
  EXPECT_EQ(t.Points[1][2], Tenths(35));
  ExpectEmptySlot(t, 4);
  EXPECT_EQ(FindStudent(t, 44), 3);
  EXPECT_EQ(FindStudent(t, 22), 0);
}

// Setting a point keeps to the maximum and marks the student; clearing the
// last point leaves the student without points; a student who did not
// write has no point to clear.
TEST(StudentRecord, PointsKeepToTheMaximumAndMarkTheStudent) {
  struct Case {
    StudentMark before;
    bool set;         // SetPoint, else ClearPoint on column 1
    int tenths;       // what is set
    int other;        // column 2's points before
    bool taken;
    StudentMark mark;  // after
    int column1;       // after, in tenths
  };
  const Case cases[] = {
      {StudentMark::Unmarked, true, 100, 0, true, StudentMark::Marked, 100},
      {StudentMark::Unmarked, true, 0, 0, true, StudentMark::Marked, 0},  // a 0 is a mark
      {StudentMark::Marked, true, 101, 0, false, StudentMark::Marked, 40},
      {StudentMark::Unmarked, true, 101, 0, false, StudentMark::Unmarked, 40},
      {StudentMark::Marked, false, 0, 0, true, StudentMark::Unmarked, 0},
      {StudentMark::Marked, false, 0, 5, true, StudentMark::Marked, 0},
      {StudentMark::Absent, false, 0, 0, true, StudentMark::Absent, 40},  // kept for the way back
  };
  for (const Case& c : cases) {
    Exam t;
    t.ColumnCount() = 2;
    t.MaxPoints(1) = t.MaxPoints(2) = 10;
    Student student{"Eva", "X", {}, c.before, 0};
    student.Points[1] = Tenths(40);
    student.Points[2] = Tenths(c.other);
    const int s = AddStudent(t, student);
    bool taken = true;
    if (c.set) taken = SetPoint(t, s, 1, Tenths(c.tenths));
    else ClearPoint(t, s, 1);
    EXPECT_EQ(taken, c.taken) << c.tenths;
    EXPECT_EQ(t.Mark[s], c.mark) << c.tenths << " " << c.set;
    EXPECT_EQ(t.Points[s][1], Tenths(c.column1)) << c.tenths << " " << c.set;
  }
}

// From the title screen: a test whose students were asked for (as a grade
// book does) keeps each child's identity through a change of name, the
// deletion of a student before it, a new student, the file and "Neue
// Arbeit"; a test never asked for has none, and its file no block.
TEST(StudentRecord, AnIdentityStaysWithTheChild) {
  for (const bool identified : {true, false}) {
    SCOPED_TRACE(identified);
    Harness h;
    testing::ShipSettings(h);
    testing::SetTest(h.z, {10, 10}, {{1, 2}, {3, 4}, {5, 6}});
    if (identified) IdentifyStudents(h.z.exam);
    const StudentId first = h.z.exam.Id[1], third = h.z.exam.Id[3];
    EXPECT_EQ(first != 0 && third != 0 && first != third, identified);

    // Student 3 is called Eva now.
    ChooseItem(h, 1, 4);
    h.Keys({ui::kKeyDown, ui::kKeyDown, ui::kKeyEnter});
    h.Type("9");  // Verändern
    h.Keys({ui::kKeyEnd});
    for (int i = 0; i < 4; ++i) h.Keys({ui::kKeyBackspace});
    h.Type("Eva");
    h.Keys({ui::kKeyEsc, ui::kKeyEnter});
    // Student 1 goes.
    ChooseItem(h, 1, 4);
    h.Keys({ui::kKeyEnter, ui::kKeyDel, testing::kKeyJa, ui::kKeyEnter});
    testing::EnterStudent(h, "Neu", {"7", "8"});
    ChooseItem(h, 4, 2);
    h.Type("kinder");
    h.Keys({ui::kKeyEnter, ui::kKeyEnter});
    ASSERT_TRUE(AtTitle(h));

    const Exam& t = h.z.exam;
    ASSERT_EQ(t.StudentCount, 3);
    EXPECT_EQ(t.FirstName[2], "Eva");
    EXPECT_EQ(t.FirstName[3], "Neu");
    EXPECT_EQ(t.Points[3][2], Tenths(80));
    EXPECT_EQ(FindStudent(t, first), 0);
    EXPECT_EQ(Identified(t), identified);
    if (identified) {
      EXPECT_EQ(FindStudent(t, third), 2);
      const std::set<StudentId> ids{t.Id[1], t.Id[2], t.Id[3]};
      EXPECT_EQ(ids.size(), 3u);  // the new student has one of its own
      EXPECT_EQ(ids.count(0), 0u);
    }

    // The file keeps them where a reader of the described lines stops.
    const std::string bytes = ReadFileBytes(h.tmp.path() / "kinder.seq");
    EXPECT_EQ(bytes.find("kennung") != std::string::npos, identified);
    EXPECT_EQ(bytes.find("ZEVA-Zusatzdaten") != std::string::npos, identified);
    const Exam read = ParseExamFile(bytes);
    for (int s = 1; s <= 3; ++s) EXPECT_EQ(read.Id[s], t.Id[s]) << s;
    EXPECT_FALSE(ExamChanged(h.z));

    // The next test of the class: the same children.
    const Exam before = t;
    ChooseItem(h, 4, 5);
    h.Keys({testing::kKeyJa});  // keep the names
    ASSERT_TRUE(AtTitle(h));
    ASSERT_EQ(h.z.exam.StudentCount, 3);
    EXPECT_EQ(h.z.exam.TotalPoints, 0);
    for (int s = 1; s <= 3; ++s) {
      EXPECT_EQ(h.z.exam.Id[s], before.Id[s]) << s;
      EXPECT_EQ(h.z.exam.Mark[s], StudentMark::Unmarked) << s;
    }
  }
}

}  // namespace
}  // namespace zeva
