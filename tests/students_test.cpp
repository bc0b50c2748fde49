// SPDX-License-Identifier: GPL-3.0-or-later
// Entry, change and deletion of students, driven on the headless device.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "every_folder.h"
#include "core/results.h"
#include "base/cp437.h"
#include "base/error.h"
#include "eval_fixture.h"
#include "harness.h"
#include "menu_path.h"
#include "shell/shell.h"
#include "app/pick_list.h"
#include "entry/students.h"

namespace zeva {
namespace {

using testing::Harness;
using ui::Cp;
using ui::Event;

// How a screen function ended in a test.
enum class End { ScriptUsedUp, Returned, Restarted };

// Turns the three ways a screen function can end into one value: Run gives true when the scripted
// keys are used up while the function still waits, false when it came back by itself, and a thrown
// Restart counts as the third. No other exception is caught here.
End Drive(Harness& h, const std::function<void()>& fn) {
  try {
    return h.Run(fn) ? End::ScriptUsedUp : End::Returned;
  } catch (const Restart&) {
    return End::Restarted;
  }
}

// Basic data as the basic-data entry leaves them.
void SetBasicData(Harness& h, std::vector<int> maxPoints, int bonus = 0) {
  Exam& t = h.z.exam;
  // The task count is taken before the bonus is appended below, so the bonus becomes a column
  // without being a task. With {10} and a bonus of 5 the exam has 1 task, 2 columns and 10 total
  // points.
  t.TaskCount() = static_cast<int16_t>(maxPoints.size());
  t.BonusPoints() = static_cast<int16_t>(bonus);
  if (bonus > 0) maxPoints.push_back(bonus);
  t.ColumnCount() = static_cast<int16_t>(maxPoints.size());
  t.TotalPoints = 0;
  for (size_t c = 0; c < maxPoints.size(); ++c) {
    t.MaxPoints(static_cast<int>(c) + 1) = static_cast<int16_t>(maxPoints[c]);
    // Columns past TaskCount add nothing to the total. A student can therefore pass 100 %: 11
    // points of 10 are 110 %.
    if (static_cast<int>(c) < t.TaskCount()) t.TotalPoints = static_cast<int16_t>(t.TotalPoints + maxPoints[c]);
  }
  // Lower limits in percent for the grades 1 to 5, each belonging to the better grade: exactly 60
  // is still a 4, 59.66 is a 5, and below 50 it is a 6.
  const int16_t limits[] = {90, 80, 70, 60, 50};
  for (int g = 1; g <= 5; ++g) t.GradeLimit(g) = limits[g - 1];
}

// A stored student.
void AddStudent(Harness& h, const std::string& first, const std::string& last, const std::vector<double>& points) {
  Exam& t = h.z.exam;
  // Students count from 1, so the raised count is the new student's own slot. Names and points are
  // written straight into the exam, past the entry form and its checks; Mark and Id are not set
  // here.
  const int s = ++t.StudentCount;
  t.FirstName[s] = Cp(first);
  t.LastName[s] = Cp(last);
  // The vector counts from 0, the columns from 1. Nothing here compares the number of points with
  // ColumnCount, so the caller has to give a fitting list.
  for (size_t c = 0; c < points.size(); ++c) t.Points[s][static_cast<int>(c) + 1] = TenthsOf(points[c]);
}

// Three tasks of 10 points; Max and Eva stored; the next one is student 3.
void TwoStudents(Harness& h) {
  // The basic data come first because the student forms refuse to open without them. The sums, 6
  // for Max and 24 for Eva, are what the list of remaining students shows later.
  SetBasicData(h, {10, 10, 10});
  AddStudent(h, "Max", "Albers", {1, 2, 3});
  AddStudent(h, "Eva", "Bauer", {7, 8, 9});
}

// Keys for the student form: names, then the point fields (typing replaces
// a point field's text); Enter on the last field ends the form.
void FillForm(Harness& h, const std::string& first, const std::string& last, const std::vector<std::string>& points) {
  // The form ends only if points has one entry for every column, the bonus included; with fewer,
  // the keys run out inside the form and no check window follows.
  h.Type(first);
  h.Keys({ui::kKeyEnter});
  h.Type(last);
  h.Keys({ui::kKeyEnter});
  for (const std::string& p : points) {
    h.Type(p);
    h.Keys({ui::kKeyEnter});
  }
}

// 4 + 5.5 + 10 are 19.5 of 30 points, 65 %, a 4 under the limits of SetBasicData. Many expected
// values below rest on these numbers.
void EnterAnna(Harness& h) { FillForm(h, "Anna", "Meier", {"4", "5.5", "10"}); }

// Looks at the used slots only and fails for one that has neither name, the trace a half-made
// entry would leave. One of the two names is enough here.
void ExpectConsistent(const Exam& t) {
  for (int s = 1; s <= t.StudentCount; ++s) {
    EXPECT_FALSE(t.LastName[s].empty() && t.FirstName[s].empty()) << "student " << s;
  }
}

TEST(Students, CheckWindowAfterAnEntry) {
  Harness h;
  TwoStudents(h);
  EnterAnna(h);
  // The keys end with the last point field, so the function is left waiting at the buttons of the
  // check window, and that window is still there for the checks below.
  ASSERT_EQ(Drive(h, [&] { NewStudent(h.z); }), End::ScriptUsedUp);
  const Exam& t = h.z.exam;
  EXPECT_EQ(t.StudentCount, 3);
  EXPECT_DOUBLE_EQ(t.Points[3][2].value(), 5.5);
  EXPECT_DOUBLE_EQ(Results(t).PointSum(3), 19.5);

  // Row takes a row, a column and a number of screen cells. An expected text must fill that width,
  // which is why some below carry trailing blanks.
  EXPECT_EQ(h.Row(3, 3, 1), "╔");
  EXPECT_EQ(h.Row(11, 3, 1), "╚");  // at least 9 rows high
  EXPECT_EQ(h.Row(3, 26, 28), "Zur Kontrolle der Eingaben !");
  // After a new entry the window has no close box. The same window after a change has one, as
  // ChangeOfPoints checks.
  EXPECT_NE(h.Row(3, 4, 3), "[■]");
  EXPECT_EQ(h.Row(5, 10, 41), " Die Punkte von Anna Meier ( 3 .Schüler) ");
  EXPECT_EQ(h.Row(7, 10, 23), " 1 .Aufgabe : 4 Punkte ");
  EXPECT_EQ(h.Row(8, 10, 25), " 2 .Aufgabe : 5.5 Punkte ");
  EXPECT_EQ(h.Row(9, 10, 24), " 3 .Aufgabe : 10 Punkte ");
  EXPECT_EQ(h.Row(7, 37, 20), " Punktsumme : 19.5  ");
  EXPECT_EQ(h.Row(8, 37, 20), " Punkteanteil: 65 % ");
  EXPECT_EQ(h.Row(10, 37, 21), " vorläufige Note : 4 ");
  EXPECT_EQ(h.Attr(5, 10), 0x1F);
  EXPECT_EQ(h.Attr(3, 30), 31);
  EXPECT_EQ(h.Row(20, 23, 16), "Nächster Schüler");
  EXPECT_EQ(h.Row(23, 23, 16), "Schüler ändern  ");
  EXPECT_EQ(h.Row(23, 43, 16), "zum Hauptmenü   ");
}

TEST(Students, FormLayout) {
  Harness h;
  TwoStudents(h);
  // One maximum differs from the others, so that a form showing the same maximum in every line
  // would fail.
  h.z.exam.MaxPoints(2) = 7;
  // A wrong start value: the 30 expected below can then come only from the form setting it, not
  // from what was there before.
  h.kit.FieldViewMax = 5;
  ASSERT_EQ(Drive(h, [&] { NewStudent(h.z); }), End::ScriptUsedUp);
  EXPECT_EQ(h.z.studentForm.row, 2);
  EXPECT_EQ(h.z.WinCol, 9);
  EXPECT_EQ(h.kit.FieldViewMax, 30);
  EXPECT_EQ(h.Row(2, 9, 1), "╔");
  // With 3 columns the frame takes 9 rows, 2 to 10.
  EXPECT_EQ(h.Row(10, 9, 1), "╚");  // ColumnCount + 6 rows
  EXPECT_EQ(h.Row(2, 28, 25), "Eingabe des  3.Schülers !");
  EXPECT_EQ(h.Row(4, 11, 10), "Vorname  :");
  EXPECT_EQ(h.Row(5, 11, 10), "Nachname :");
  EXPECT_EQ(h.Row(7, 11, 11), "Aufgabe  1:");
  EXPECT_EQ(h.Row(7, 23, 5), "     ") << "a new student has no points yet";
  EXPECT_EQ(h.Row(7, 28, 16), "P. [ von 10 P. ]");
  EXPECT_EQ(h.Row(8, 28, 15), "P. [ von 7 P. ]");
  EXPECT_EQ(h.Row(9, 11, 11), "Aufgabe  3:");
  EXPECT_EQ(h.Attr(1, 1), 0x1F);
}

// One entry typed into the form and what the check window has to say about it. The entries in
// typed follow the columns, tasks first and then the bonus; share and grade are the window's text
// with its blanks.
struct GradeCase {
  const char* name;
  std::vector<int> maxPoints;
  int bonus;
  std::vector<std::string> typed;
  const char* share;
  const char* grade;
};

// GoogleTest finds this through the namespace of GradeCase and prints the name of a failing case
// instead of its raw bytes.
void PrintTo(const GradeCase& c, std::ostream* os) { *os << c.name; }

class StudentsGrade : public ::testing::TestWithParam<GradeCase> {};

TEST_P(StudentsGrade, ShareAndProvisionalGrade) {
  const GradeCase& c = GetParam();
  Harness h;
  SetBasicData(h, c.maxPoints, c.bonus);
  FillForm(h, "Anna", "Meier", c.typed);
  ASSERT_EQ(Drive(h, [&] { NewStudent(h.z); }), End::ScriptUsedUp);
  // The width follows from the expected text, so a longer share such as 59.66 is compared as fully
  // as a short one.
  EXPECT_EQ(h.Row(8, 37, static_cast<int>(testing::Cells(c.share))), c.share);
  // 21 is the width in cells. In UTF-8 the text has one byte more, because of the umlaut, so its
  // size() would not do here.
  EXPECT_EQ(h.Row(10, 37, 21), c.grade);
}

// The shares by hand: 17.3 of 29 is 59.655, shown as 59.66 and still under 60; 18 of 20 is 90,
// just on the limit; 10 of 30 is 33.33, below the last limit. The function at the end makes each
// name part of the test's name, so names have to be unique and without blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Shares, StudentsGrade,
    ::testing::Values(
        // 100 x 17.4 / 29 is 59.99999999999999 in binary floating point.
        GradeCase{"ExactlySixtyOfTwentyNine", {14, 15}, 0, {"14", "3.4"}, " Punkteanteil: 60 % ",
                  " vorläufige Note : 4 "},
        GradeCase{"JustBelowALimit", {14, 15}, 0, {"14", "3.3"}, " Punkteanteil: 59.66 % ",
                  " vorläufige Note : 5 "},
        GradeCase{"ExactlyTheFirstLimit", {10, 10}, 0, {"9", "9"}, " Punkteanteil: 90 % ",
                  " vorläufige Note : 1 "},
        GradeCase{"BonusAboveHundred", {10}, 5, {"10", "1"}, " Punkteanteil: 110 % ", " vorläufige Note : 1 "},
        GradeCase{"BelowTheLastLimit", {10, 10, 10}, 0, {"10", "0", "0"}, " Punkteanteil: 33.33 % ",
                  " vorläufige Note : 6 "}),
    [](const ::testing::TestParamInfo<GradeCase>& info) { return std::string(info.param.name); });

TEST(Students, ThirtySixthAcceptedThirtySeventhRefused) {
  Harness h;
  SetBasicData(h, {10});
  // 35 stored students leave room for just one more, so the limit is met by the very next entry.
  for (int i = 1; i <= 35; ++i) AddStudent(h, std::string("S").append(std::to_string(i)), "X", {1});
  FillForm(h, "Otto", "Last", {"3"});
  ASSERT_EQ(Drive(h, [&] { NewStudent(h.z); }), End::ScriptUsedUp);  // at the buttons
  EXPECT_EQ(h.z.exam.StudentCount, 36);
  EXPECT_EQ(h.z.exam.FirstName[36], "Otto");
  EXPECT_EQ(h.Row(5, 10, 41), " Die Punkte von Otto Last ( 36 .Schüler) ");

  // The same harness again, now with a full class and no keys left. The refusal comes before any
  // slot is opened, so the count stays at 36.
  ASSERT_EQ(Drive(h, [&] { NewStudent(h.z); }), End::ScriptUsedUp);  // the message box waits
  EXPECT_EQ(h.z.exam.StudentCount, 36);
  EXPECT_NE(h.Row(7).find("Maximal 36 Schüler !"), std::string::npos);
}

TEST(Students, RefusalsWithoutData) {
  struct Case {
    bool basicData;
    bool change;
    const char* message;
  };
  // The second case has neither basic data nor students and is told about the basic data, so that
  // check has to come first in ChangeStudent.
  const Case cases[] = {
      {false, false, "Bitte erst die Grundgrößen eingeben !"},
      {false, true, "Bitte erst die Grundgrößen eingeben !"},
      {true, true, "Erst Schüler-Werte eingeben !"},
  };
  for (const Case& c : cases) {
    Harness h;
    if (c.basicData) SetBasicData(h, {10});
    // Answers the message. The refused function then does not return to its caller but throws
    // Restart.
    h.Keys({ui::kKeyEnter});
    EXPECT_EQ(Drive(h, [&] { c.change ? ChangeStudent(h.z) : NewStudent(h.z); }), End::Restarted);
    EXPECT_NE(h.dev.presented().RowText(7, 1, 80).find(c.message), std::string::npos);
    EXPECT_EQ(h.z.exam.StudentCount, 0);
  }
}

TEST(Students, ChangeRightAfterAnEntryShowsTheFormAgain) {
  Harness h;
  TwoStudents(h);
  EnterAnna(h);
  // "9" is the key of "Schüler ändern" in the check window. It reopens the form for the student
  // just entered, without going through the chooser.
  h.Type("9");
  ASSERT_EQ(Drive(h, [&] { NewStudent(h.z); }), End::ScriptUsedUp);
  EXPECT_EQ(h.Row(2, 27, 28), "Sofortänderung von A.Meier !");
  EXPECT_EQ(h.Row(4, 23, 5), "Anna ");
  EXPECT_EQ(h.Row(5, 23, 6), "Meier ");
  // The fields show points with one decimal, so the typed 4 comes back as 4.0, while the check
  // window writes it as 4.
  EXPECT_EQ(h.Row(7, 23, 5), " 4.0 ");
  EXPECT_EQ(h.Row(8, 23, 5), " 5.5 ");
  EXPECT_EQ(h.Row(9, 23, 5), " 10.0");

  // Entered again with a new second value: still student 3, the sum anew.
  Harness h2;
  TwoStudents(h2);
  EnterAnna(h2);
  h2.Type("9");
  // Three Enters pass both names and task 1, which keep their values. The 6 then replaces the 5.5
  // of task 2, and two more Enters end the form: 4 + 6 + 10 = 20.
  h2.Keys({ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter});
  h2.Type("6");
  h2.Keys({ui::kKeyEnter, ui::kKeyEnter});
  ASSERT_EQ(Drive(h2, [&] { NewStudent(h2.z); }), End::ScriptUsedUp);
  EXPECT_EQ(h2.z.exam.StudentCount, 3);
  EXPECT_DOUBLE_EQ(Results(h2.z.exam).PointSum(3), 20);
  EXPECT_EQ(h2.Row(5, 10, 41), " Die Punkte von Anna Meier ( 3 .Schüler) ");
  EXPECT_EQ(h2.Row(7, 37, 18), " Punktsumme : 20  ");
}

TEST(Students, NextStudentByClickAndOtherKeysIgnored) {
  Harness h;
  TwoStudents(h);
  EnterAnna(h);
  // Ignored keys must neither close the check window nor stay behind as input: the click that
  // follows still finds its button, and the next form opens.
  h.Type("a7M");  // no button's key
  // Column 25 lies on "Nächster Schüler", which starts at column 23 of row 20.
  h.dev.Push(Event::Down(20, 25));
  ASSERT_EQ(Drive(h, [&] { NewStudent(h.z); }), End::ScriptUsedUp);
  EXPECT_EQ(h.Row(2, 28, 25), "Eingabe des  4.Schülers !");
  EXPECT_EQ(h.z.exam.StudentCount, 3);  // the open slot 4 is taken back when the script ends in its form
  EXPECT_EQ(h.z.exam.FirstName[3], "Anna");
}

TEST(Students, EmptyFirstNameDiscardsTheSlot) {
  Harness h;
  TwoStudents(h);
  // All fields are filled except the first name. A last name and points alone do not keep the
  // student; the slot is cleared and the count goes back to 2.
  FillForm(h, "", "Meier", {"4", "5", "6"});
  ASSERT_EQ(Drive(h, [&] { NewStudent(h.z); }), End::ScriptUsedUp);
  const Exam& t = h.z.exam;
  EXPECT_EQ(t.StudentCount, 2);
  EXPECT_EQ(t.LastName[3], "");
  EXPECT_DOUBLE_EQ(t.Points[3][1].value(), 0);
  EXPECT_DOUBLE_EQ(Results(t).PointSum(3), 0);
  // The message is made of initial, dot and last name. Without a first name it starts with the
  // dot.
  EXPECT_EQ(h.Row(23, 29, 23), ".Meier wurde gelöscht !");
  EXPECT_EQ(h.Row(2, 21, 38), "Liste aller noch gespeicherten Schüler");
  EXPECT_EQ(h.Row(4, 5, 19), " 1  M.Albers : 6 P.");
  EXPECT_EQ(h.Row(5, 5, 19), " 2  E.Bauer  : 24 P");
  // The list has one row per student from row 4 on, so row 6 would be the dropped third one.
  EXPECT_EQ(h.Row(6, 5, 20), std::string(20, ' '));
}

TEST(Students, DeletingTheSecondOfFive) {
  Harness h;
  SetBasicData(h, {10, 10});
  AddStudent(h, "Anton", "Albers", {1, 2});
  AddStudent(h, "Berta", "Bauer", {3, 4});
  AddStudent(h, "Carl", "Schmidtke", {5, 6});
  AddStudent(h, "Dora", "Diers", {7, 8.5});
  AddStudent(h, "Emil", "Ernst", {9, 10});
  Exam& t = h.z.exam;
  // Deletes directly by number, without the question that the change screen asks first.
  ASSERT_EQ(Drive(h, [&] { DeleteStudent(h.z, 2); }), End::ScriptUsedUp);

  EXPECT_EQ(t.StudentCount, 4);
  // Index 0 is a filler, so that both tables can be read with the student's number. The sums show
  // that the points moved up with the names: Carl has 5 + 6 = 11 in slot 2 and Dora 15.5 in slot
  // 3.
  const char* first[] = {"", "Anton", "Carl", "Dora", "Emil"};
  const double sums[] = {0, 3, 11, 15.5, 19};
  for (int s = 1; s <= 4; ++s) {
    EXPECT_EQ(t.FirstName[s], first[s]);
    EXPECT_DOUBLE_EQ(Results(t).PointSum(s), sums[s]) << s;
  }
  EXPECT_DOUBLE_EQ(t.Points[3][2].value(), 8.5);
  // The slot that became free at the end has to be empty in names and points, or the next new
  // student would start with Emil's data.
  EXPECT_EQ(t.FirstName[5], "");
  EXPECT_EQ(t.LastName[5], "");
  EXPECT_DOUBLE_EQ(t.Points[5][1].value(), 0);
  EXPECT_DOUBLE_EQ(t.Points[5][2].value(), 0);
  EXPECT_DOUBLE_EQ(Results(t).PointSum(5), 0);

  EXPECT_EQ(h.Row(23, 28, 24), "B.Bauer wurde gelöscht !");
  EXPECT_EQ(h.Row(23, 28, 24), "B.Bauer wurde gelöscht !");
  EXPECT_EQ(h.Row(2, 4, 3), "[■]");
  EXPECT_EQ(h.Row(4, 5, 20), " 1  A.Albers : 3 P. ");
  // Initial, dot and last name share 8 cells: C.Schmidtke is cut to C.Schmid, and a shorter name
  // would be padded so that the colons stay in line.
  EXPECT_EQ(h.Row(5, 5, 20), " 2  C.Schmid : 11 P.");
  EXPECT_EQ(h.Row(6, 18, 10), ": 15.5 P. ");
  EXPECT_EQ(h.Row(8, 5, 20), std::string(20, ' '));
}

TEST(Students, NineteenOrMoreUseTheSecondColumn) {
  Harness h;
  SetBasicData(h, {10});
  // The last name carries the old number, and the points are its last digit. After the first one
  // is deleted, student n is N(n+1), so the list shows whether names and points moved together.
  for (int i = 1; i <= 20; ++i) AddStudent(h, "Kim", std::string("N").append(std::to_string(i)), {static_cast<double>(i % 10)});
  ASSERT_EQ(Drive(h, [&] { DeleteStudent(h.z, 1); }), End::ScriptUsedUp);
  EXPECT_EQ(h.z.exam.StudentCount, 19);
  // The left column holds 18 students in rows 4 to 21. Number 19 starts the right column at row 4;
  // it is the former 20th, with 20 % 10 = 0 points.
  EXPECT_EQ(h.Row(21, 5, 10), " 18  K.N19");
  EXPECT_EQ(h.Row(4, 37, 10), " 19  K.N20");
  EXPECT_EQ(h.Row(4, 51, 7), ": 0 P. ");
  EXPECT_EQ(h.Row(5, 37, 10), std::string(10, ' '));
  EXPECT_EQ(h.Row(22, 5, 10), std::string(10, ' '));
}

// The change screen for Anna (student 3), reached through the chooser.
void PickAnna(Harness& h) {
  TwoStudents(h);
  AddStudent(h, "Anna", "Meier", {4, 5.5, 10});
  // The chooser opens on the first entry, so two steps down reach student 3. These keys are only
  // queued; what a test adds afterwards is read by the change screen.
  h.Keys({ui::kKeyDown, ui::kKeyDown, ui::kKeyEnter});
}

TEST(Students, ChangeChooserTitle) {
  Harness h;
  TwoStudents(h);
  // Without keys the call stops in the chooser itself, so its title can be read.
  ASSERT_EQ(Drive(h, [&] { ChangeStudent(h.z); }), End::ScriptUsedUp);
  EXPECT_EQ(h.Row(7, 27, 26), "Wer soll geändert werden ?");
}

TEST(Students, ChangeScreen) {
  Harness h;
  PickAnna(h);
  ASSERT_EQ(Drive(h, [&] { ChangeStudent(h.z); }), End::ScriptUsedUp);
  EXPECT_EQ(h.Row(2, 3, 1), "╔");
  EXPECT_EQ(h.Row(10, 3, 1), "╚");  // ColumnCount + 6 rows
  // The title shows number and short name of the choice, so the teacher sees who is about to be
  // changed or deleted.
  EXPECT_EQ(h.Row(3, 15, 39), "Sie haben die Nr. 3 (A.Meier) gewählt !");
  EXPECT_EQ(h.Row(5, 15, 26), "Alle getätigten Eingaben :");
  EXPECT_EQ(h.Row(7, 15, 15), "Nr.: 1  : 4 P. ");
  EXPECT_EQ(h.Row(8, 15, 17), "Nr.: 2  : 5.5 P. ");
  EXPECT_EQ(h.Row(9, 15, 16), "Nr.: 3  : 10 P. ");
  EXPECT_EQ(h.Row(23, 3, 16), "zum Hauptmenü   ");
  EXPECT_EQ(h.Row(23, 23, 16), "Verändern       ");
  EXPECT_EQ(h.Row(23, 63, 16), "Löschen (Entf)  ");
}

TEST(Students, ChangeScreenKeys) {
  // The keys pressed on the change screen and what is left after them: how the call ended, how
  // many students there are, and the text at row and col. The low byte of a key code is its
  // character, so 0x0A39 is "9" (change) and 0x0837 is "7" (back).
  struct Case {
    std::vector<uint16_t> keys;
    End end;
    int count;
    int row;
    int col;
    const char* text;
  };
  // In the last case 0x0A28 shares its upper byte with the "9" but is another character and has to
  // be ignored: the upper byte alone must not select a button.
  const Case cases[] = {
      // Löschen (Entf) asks first; "n" and Esc go back to the three buttons.
      {{ui::kKeyDel}, End::ScriptUsedUp, 3, 7, 24, "A.Meier wirklich löschen ? (j/n)"},
      {{ui::kKeyDel, testing::kKeyJa}, End::ScriptUsedUp, 2, 23, 28, "A.Meier wurde gelöscht !"},
      {{ui::kKeyDel, testing::kKeyNein}, End::ScriptUsedUp, 3, 3, 15, "Sie haben die Nr. 3 (A.Meier) gewählt !"},
      {{ui::kKeyDel, ui::kKeyEsc, 0x0837}, End::Returned, 3, 3, 15, "                    "},
      // Enter never deletes: it chooses the change, however often it comes.
      {{ui::kKeyEnter}, End::ScriptUsedUp, 3, 2, 23, "Nachträgliches Ändern von A.Meier !"},
      {{ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter}, End::ScriptUsedUp, 3, 2, 23,
       "Nachträgliches Ändern von A.Meier !"},
      {{0x0A39}, End::ScriptUsedUp, 3, 2, 23, "Nachträgliches Ändern von A.Meier !"},
      {{0x0837}, End::Returned, 3, 3, 15, "                    "},  // the window closed
      {{0x0938, 0x1E61, 0x0A28}, End::ScriptUsedUp, 3, 3, 15, "Sie haben die Nr. 3 (A.Meier) gewählt !"},
  };
  for (const Case& c : cases) {
    Harness h;
    PickAnna(h);
    // Queued behind the keys of PickAnna, so the first of these meets the change screen and not
    // the chooser.
    for (uint16_t k : c.keys) h.dev.Push(Event::Key(k));
    EXPECT_EQ(Drive(h, [&] { ChangeStudent(h.z); }), c.end) << c.text;
    EXPECT_EQ(h.z.exam.StudentCount, c.count) << c.text;
    EXPECT_EQ(h.Row(c.row, c.col, static_cast<int>(testing::Cells(c.text))), c.text);
    ExpectConsistent(h.z.exam);
  }
  // A click on "Löschen" deletes as Entf does.
  Harness h;
  PickAnna(h);
  // Column 65 lies on the "Löschen" button, which starts at column 63. The click leads to the same
  // question as the key, so the "j" is still needed.
  h.dev.Push(Event::Down(23, 65));
  h.Keys({testing::kKeyJa});
  ASSERT_EQ(Drive(h, [&] { ChangeStudent(h.z); }), End::ScriptUsedUp);
  EXPECT_EQ(h.z.exam.StudentCount, 2);
}

TEST(Students, ChangeOfPoints) {
  Harness h;
  PickAnna(h);
  h.Type("9");
  EXPECT_EQ(Drive(h, [&] { ChangeStudent(h.z); }), End::ScriptUsedUp);
  EXPECT_EQ(h.Row(7, 23, 5), " 4.0 ");
  EXPECT_EQ(h.Row(8, 23, 5), " 5.5 ");

  Harness h2;
  PickAnna(h2);
  h2.Type("9");
  // Two Enters pass the names, the 6 replaces the 4 of task 1, and three Enters go through the
  // point fields: 6 + 5.5 + 10 = 21.5.
  h2.Keys({ui::kKeyEnter, ui::kKeyEnter});
  h2.Type("6");
  h2.Keys({ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter});
  EXPECT_EQ(Drive(h2, [&] { ChangeStudent(h2.z); }), End::ScriptUsedUp);
  const Exam& t = h2.z.exam;
  EXPECT_DOUBLE_EQ(t.Points[3][1].value(), 6);
  EXPECT_DOUBLE_EQ(Results(t).PointSum(3), 21.5);
  EXPECT_EQ(h2.Row(3, 26, 28), "Zur Kontrolle der Änderung !");
  EXPECT_EQ(h2.Row(3, 4, 3), "[■]");
  EXPECT_EQ(h2.Row(7, 37, 20), " Punktsumme : 21.5  ");
  EXPECT_EQ(h2.Row(7, 10, 23), " 1 .Aufgabe : 6 Punkte ");

  // Any key ends the check window and the change.
  Harness h3;
  PickAnna(h3);
  h3.Type("9");
  // Five Enters go through two names and three point fields without changing anything, and Esc
  // answers the check window. The sum has to be what it was.
  h3.Keys({ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEsc});
  EXPECT_EQ(Drive(h3, [&] { ChangeStudent(h3.z); }), End::Returned);
  EXPECT_DOUBLE_EQ(Results(h3.z.exam).PointSum(3), 19.5);
  // A normal return has to close every window it opened; one left over would stay under the next
  // screen.
  EXPECT_EQ(h3.kit.WindowCount(), 0);
}

TEST(Students, ChooserCancelReturns) {
  Harness h2;
  TwoStudents(h2);
  h2.Keys({ui::kKeyEsc});
  // Esc in the chooser is an ordinary return to the caller, not a Restart, and no student is
  // touched.
  EXPECT_EQ(Drive(h2, [&] { ChangeStudent(h2.z); }), End::Returned);
  EXPECT_EQ(h2.z.exam.StudentCount, 2);
}

// F1 (or an error) in the middle of an entry or change leaves the test
// consistent: no half-entered student, no zeroed sum.
struct AbandonCase {
  // A place at which F1 strikes, given by the keys that lead there, and the state of slot 3
  // afterwards. With a count of 2 the slot has to be empty; with 3 it holds Anna as last
  // confirmed.
  const char* name;
  bool change;  // ChangeStudent on Anna, else NewStudent after two students
  // Queues only the keys that come after the setup; the test adds the F1 itself.
  std::function<void(Harness&)> script;
  int count;
  const char* first;  // student 3
  double sum;         // of student 3
  double point1;      // Points(3, 1)
};

void PrintTo(const AbandonCase& c, std::ostream* os) { *os << c.name; }

class StudentsAbandon : public ::testing::TestWithParam<AbandonCase> {};

TEST_P(StudentsAbandon, F1LeavesTheTestConsistent) {
  const AbandonCase& c = GetParam();
  Harness h;
  // The order of the three steps is the order of the keys: choosing the student, the case's own
  // keys, then F1.
  if (c.change) PickAnna(h);
  else TwoStudents(h);
  c.script(h);
  h.Keys({ui::kKeyF1});
  // F1 shows up here as a Restart, thrown out of whichever window was waiting, so the exam has to
  // be put right while the exception passes through.
  ASSERT_EQ(Drive(h, [&] { c.change ? ChangeStudent(h.z) : NewStudent(h.z); }), End::Restarted);
  const Exam& t = h.z.exam;
  EXPECT_EQ(t.StudentCount, c.count);
  EXPECT_EQ(t.FirstName[3], c.first);
  EXPECT_DOUBLE_EQ(Results(t).PointSum(3), c.sum);
  EXPECT_DOUBLE_EQ(t.Points[3][1].value(), c.point1);
  // A slot taken back loses the last name too, even where one had already been typed.
  if (c.count < 3) {
    EXPECT_EQ(t.LastName[3], "");
  }
  ExpectConsistent(t);
}

// The cases differ in whether a form was finished before F1. An unfinished form leaves the earlier
// state, for Anna 4 + 5.5 + 10 = 19.5; a finished one counts: 8 + 5.5 + 10 = 23.5.
INSTANTIATE_TEST_SUITE_P(
    Places, StudentsAbandon,
    ::testing::Values(
        AbandonCase{"NewEntryForm", false,
                    [](Harness& h) {
                      h.Type("Hans");
                      h.Keys({ui::kKeyEnter});
                      h.Type("Muster");
                      h.Keys({ui::kKeyEnter});
                      // No Enter follows, so F1 arrives while this field is still being edited.
                      h.Type("3");
                    },
                    2, "", 0, 0},
        // The check window was completed: the student stays.
        AbandonCase{"ButtonsAfterTheCheck", false, [](Harness& h) { EnterAnna(h); }, 3, "Anna", 19.5, 4},
        // Entered again at once: the student comes back as confirmed.
        AbandonCase{"RepeatedEntryForm", false,
                    [](Harness& h) {
                      EnterAnna(h);
                      // The "9" presses the change button and the "X" already goes into the first
                      // name. The expected "Anna" shows that neither this name nor the 8 below is
                      // kept.
                      h.Type("9X");
                      h.Keys({ui::kKeyEnter, ui::kKeyEnter});
                      h.Type("8");
                    },
                    3, "Anna", 19.5, 4},
        AbandonCase{"ChangeForm", true,
                    [](Harness& h) {
                      h.Type("9X");
                      h.Keys({ui::kKeyEnter, ui::kKeyEnter});
                      h.Type("8");
                      // This Enter only moves on to task 2. The form is still open, so the 8 is
                      // not stored although its field was left.
                      h.Keys({ui::kKeyEnter});
                    },
                    3, "Anna", 19.5, 4},
        // The change was taken; F1 in the check window's wait keeps it.
        AbandonCase{"ChangeCheckWindow", true,
                    [](Harness& h) {
                      h.Type("9");
                      h.Keys({ui::kKeyEnter, ui::kKeyEnter});
                      h.Type("8");
                      // Three Enters pass the point fields and end the form, so F1 finds the check
                      // window waiting and the change already stored.
                      h.Keys({ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter});
                    },
                    3, "Anna", 23.5, 8},
        AbandonCase{"ChangeScreen", true, [](Harness&) {}, 3, "Anna", 19.5, 4}),
    [](const ::testing::TestParamInfo<AbandonCase>& info) { return std::string(info.param.name); });

TEST(Students, AfterAnAbandonedEntryTheSlotIsNewAgain) {
  Harness h;
  TwoStudents(h);
  h.Type("Hans");
  h.Keys({ui::kKeyF1});
  ASSERT_EQ(Drive(h, [&] { NewStudent(h.z); }), End::Restarted);
  // No keys are left for the second call, so it stops in a fresh form. That form has to offer
  // number 3 again, with no trace of "Hans".
  ASSERT_EQ(Drive(h, [&] { NewStudent(h.z); }), End::ScriptUsedUp);
  EXPECT_EQ(h.Row(2, 28, 25), "Eingabe des  3.Schülers !");
  EXPECT_EQ(h.Row(4, 23, 4), "    ");
}

TEST(Students, RunTimeErrorInAnEntryTakesTheSlotBack) {
  Harness h;
  TwoStudents(h);
  h.z.exam.ColumnCount() = 21;  // beyond the point arrays, as from a hand-edited file
  // Called without Drive, so that the exception itself reaches the check. It comes after the slot
  // was opened, and the count shows that the slot was given back on the way out.
  EXPECT_THROW(NewStudent(h.z), RuntimeError);
  EXPECT_EQ(h.z.exam.StudentCount, 2);
}

// --- The pick list ---------------------------------------------------------

struct PickCase {
  // The events sent to the chooser and the number it gives back: the position in the list counted
  // from 1, or 0 when nothing was chosen.
  const char* name;
  std::vector<std::string> list;
  std::vector<Event> script;
  int result;
};

void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class StudentsPick : public ::testing::TestWithParam<PickCase> {};

// The chooser at (7, 20), 40 columns wide: Ok at (19, 29), Abbruch at (19, 41).
TEST_P(StudentsPick, Result) {
  const PickCase& c = GetParam();
  Harness h;
  for (const Event& e : c.script) h.dev.Push(e);
  // No case expects -1, so a call that never delivers a result cannot pass for a cancelled choice.
  int result = -1;
  EXPECT_EQ(Drive(h, [&] { result = PickFromList(h.z, 7, 20, "Wer?", c.list, 0); }), End::Returned);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(h.kit.WindowCount(), 0);
}

const std::vector<std::string> kThree = {"Anna Meier", "Bert Ohl", "Cora Pahl"};

// Tab goes from the list to Ok and then to Abbruch. The first entry stands in row 10, so a click
// in row 12 selects the third. An empty text ends the list, which is why End stops at "B", number
// 2, and "C" cannot be reached; with no entries at all even Enter gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, StudentsPick,
    ::testing::Values(
        PickCase{"EnterAtOnce", kThree, {Event::Key(ui::kKeyEnter)}, 1},
        PickCase{"DownDownEnter", kThree,
                 {Event::Key(ui::kKeyDown), Event::Key(ui::kKeyDown), Event::Key(ui::kKeyEnter)}, 3},
        PickCase{"Esc", kThree, {Event::Key(ui::kKeyDown), Event::Key(ui::kKeyEsc)}, 0},
        PickCase{"TabToOk", kThree, {Event::Key(ui::kKeyDown), Event::Key(ui::kKeyTab), Event::Key(ui::kKeyEnter)},
                 2},
        PickCase{"TabToAbbruch", kThree,
                 {Event::Key(ui::kKeyTab), Event::Key(ui::kKeyTab), Event::Key(ui::kKeyEnter)}, 0},
        PickCase{"ClickOk", kThree, {Event::Key(ui::kKeyDown), Event::Down(19, 33)}, 2},
        PickCase{"ClickAbbruch", kThree, {Event::Down(19, 45)}, 0},
        PickCase{"ClickEntryThenOk", kThree, {Event::Down(12, 26), Event::Down(19, 30)}, 3},
        PickCase{"CloseBox", kThree, {Event::Down(7, 22)}, 0},
        PickCase{"EndsAtFirstEmpty", {"A", "B", "", "C"}, {Event::Key(ui::kKeyEnd), Event::Key(ui::kKeyEnter)}, 2},
        PickCase{"EmptyList", {}, {Event::Key(ui::kKeyEnter)}, 0}),
    [](const ::testing::TestParamInfo<PickCase>& info) { return std::string(info.param.name); });

TEST(Students, PickListLayout) {
  Harness h;
  // Set to another height beforehand, so that the 8 expected below has to come from the chooser.
  h.kit.ListHeight = 3;
  std::vector<std::string> list;
  // Ten names for eight visible lines: the window keeps its height, and the list's frame follows
  // directly after "Name 8".
  for (int i = 1; i <= 10; ++i) list.push_back("Name " + std::to_string(i));
  ASSERT_EQ(Drive(h, [&] { PickFromList(h.z, 7, 20, "Wer soll?", list, 0); }), End::ScriptUsedUp);
  EXPECT_EQ(h.kit.ListHeight, 8);
  EXPECT_EQ(h.Row(7, 20, 1), "╔");
  EXPECT_EQ(h.Row(7, 59, 1), "╗");  // 40 columns
  EXPECT_EQ(h.Row(22, 20, 1), "╚");  // 16 rows
  EXPECT_EQ(h.Row(7, 35, 9), "Wer soll?");
  EXPECT_EQ(h.Row(10, 25, 6), "Name 1");
  EXPECT_EQ(h.Row(17, 25, 6), "Name 8");
  EXPECT_EQ(h.Row(18, 25, 6), "──────");  // the list's frame under 8 lines
  EXPECT_EQ(h.Row(19, 29, 10), "    Ok    ");
  EXPECT_EQ(h.Row(19, 41, 11), "  Abbruch  ");

  Harness wide;
  // With 40 as the last argument the window grows to 50 columns, 5 to 54, instead of the 40 it has
  // with 0. The buttons stay centred: Ok moves from 9 to 14 columns after the left edge, half of
  // the 10 added.
  ASSERT_EQ(Drive(wide, [&] { PickFromList(wide.z, 3, 5, "T", list, 40); }), End::ScriptUsedUp);
  EXPECT_EQ(wide.Row(3, 54, 1), "╗");  // 50 columns
  EXPECT_EQ(wide.Row(15, 5 + 14, 10), "    Ok    ");
}

TEST(Students, CommaIsTheDecimalMarkInPointsAndInMaxima) {
  // Through the menu: a maximum typed as "7,5" and a student's points "5,5"
  // and "9,5".
  Harness h;
  testing::ShipSettings(h);
  testing::EnterBasicData(h, "Mathe", {"7,5", "10"});
  // The false keeps the script from leaving the check window, so its lines can be read below. The
  // same holds for the other calls with false in this file.
  testing::EnterStudent(h, "Anna", {"5,5", "9,5"}, false);
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  // The maximum is 7.5 (its whole line 8), the test 17.5 points.
  EXPECT_EQ(h.dev.beeps(), 0);
  // Maxima are kept in tenths, 7.5 as 75. The whole-number view rounds up to 8, and the total is
  // built from the tenths: 75 + 100 = 175.
  EXPECT_EQ(h.z.exam.MaxTenths(1), 75);
  EXPECT_EQ(h.z.exam.MaxPoints(1), 8);
  EXPECT_EQ(h.z.exam.TotalTenths(), 175);
  EXPECT_DOUBLE_EQ(h.z.exam.Points[1][1].value(), 5.5);
  EXPECT_DOUBLE_EQ(h.z.exam.Points[1][2].value(), 9.5);
  // The check window: 15 of 17.5 points are 85.71 %, a 2 under 92/81/67/50/30.
  const struct {
    int row, col;
    std::string text;
  } shown[] = {{7, 10, " 1 .Aufgabe : 5.5 Punkte "},
               {8, 10, " 2 .Aufgabe : 9.5 Punkte "},
               {7, 37, " Punktsumme : 15  "},
               {8, 37, " Punkteanteil: 85.71 % "},
               {10, 37, " vorläufige Note : 2 "}};
  for (const auto& line : shown)
    EXPECT_EQ(h.Row(line.row, line.col, static_cast<int>(testing::Cells(line.text))), line.text);
}

}  // namespace
}  // namespace zeva

namespace zeva {
namespace {

// Points above a task's maximum, in any point field of the entry or the
// change, are refused with a beep and a message naming the maximum; the form
// comes again as typed, and nothing is stored until the points fit.
TEST(Students, PointsAboveTheMaximumAreRefused) {
  // Each case breaks the rule in just one field, so the message has to name that field and its own
  // maximum.
  struct Case {
    const char* what;
    std::vector<std::string> points;  // tasks of 8 and 10 points, a bonus of 5
    const char* told;
  };
  const Case cases[] = {
      {"a typo of 85 for 8,5", {"85", "5", "0"}, " Aufgabe 1: höchstens 8 Punkte ! "},
      {"a tenth too many", {"8", "10,1", "0"}, " Aufgabe 2: höchstens 10 Punkte ! "},
      {"the bonus task", {"8", "10", "6"}, " Zusatzaufgabe: höchstens 5 Punkte ! "},
      // A decimal mark alone is no number: refused as the grid refuses it
      // (the message fills the notice's line up to its frame).
      {"a lone decimal mark", {"8", ",", "0"}, " Punkte: eine Zahl mit höchstens einer Nachkommastelle !║"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    testing::ShipSettings(h);
    testing::EnterBasicData(h, "Arbeit", {"8", "10"}, 5);
    // Sends the keys of the whole form. The refusal comes when the form ends, and the keys run out
    // with the message still open.
    testing::EnterStudent(h, "Anna", c.points, false);
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    EXPECT_NE(h.Row(7).find(c.told), std::string::npos) << h.Row(7);
    // One beep for one refused form, and no student counted while the message waits.
    EXPECT_EQ(h.dev.beeps(), 1);
    EXPECT_EQ(h.z.exam.StudentCount, 0);
  }

  // Closed, the message leaves the form as typed; the points corrected, the
  // student is stored.
  Harness h;
  testing::ShipSettings(h);
  testing::EnterBasicData(h, "Arbeit", {"8", "10"}, 5);
  testing::EnterStudent(h, "Anna", {"85", "5", "0"}, false);
  h.Keys({ui::kKeyEnter});  // the message
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  // Name and wrong value both stand in the form again, so nothing has to be typed twice.
  EXPECT_NE(h.Row(4).find("Anna"), std::string::npos) << h.Row(4);
  EXPECT_NE(h.Row(7).find("Aufgabe  1: 85 "), std::string::npos) << h.Row(7);
  EXPECT_EQ(h.z.exam.StudentCount, 0);

  // The form comes back on the refused field: what is typed after the
  // message corrects that value, the names stay as they were.
  const struct {
    // The value typed after the message has to land in the refused field. The sums tell: 7.5 + 5 +
    // 0 = 12.5, 8 + 9 + 0 = 17 and 8 + 10 + 4 = 22.
    const char* what;
    std::vector<std::string> points;
    const char* correction;
    int enters;  // from the refused field to the end of the form
    const char* sum;
  } kCorrections[] = {
      {"task 1", {"85", "5", "0"}, "7,5", 3, " Punktsumme : 12.5 "},
      {"task 2", {"8", "10,1", "0"}, "9", 2, " Punktsumme : 17 "},
      {"the bonus task", {"8", "10", "6"}, "4", 1, " Punktsumme : 22 "},
  };
  for (const auto& c : kCorrections) {
    SCOPED_TRACE(c.what);
    Harness f;
    testing::ShipSettings(f);
    testing::EnterBasicData(f, "Arbeit", {"8", "10"}, 5);
    testing::EnterStudent(f, "Anna", c.points, false);
    f.Keys({ui::kKeyEnter});  // the message
    f.Type(c.correction);
    for (int i = 0; i < c.enters; ++i) f.Keys({ui::kKeyEnter});
    ASSERT_TRUE(f.Run([&] { RunZeva(f.z); }));
    // Still the one beep of the first attempt: the corrected form is accepted without another
    // message.
    EXPECT_EQ(f.dev.beeps(), 1);
    ASSERT_EQ(f.z.exam.StudentCount, 1);
    EXPECT_EQ(f.z.exam.FirstName[1], "Anna");
    EXPECT_EQ(f.z.exam.LastName[1], "X");
    // The byte count serves as the width here because these texts are plain ASCII.
    EXPECT_EQ(f.Row(7, 37, static_cast<int>(std::string(c.sum).size())), c.sum);
  }

  // The change of a stored student follows the same rule.
  Harness g;
  testing::ShipSettings(g);
  testing::EnterBasicData(g, "Arbeit", {"8", "10"}, 5);
  // Without the false the script goes back to the menu, where the next choice starts.
  testing::EnterStudent(g, "Anna", {"8", "5", "0"});
  testing::ChooseItem(g, 1, 4);
  g.Keys({ui::kKeyEnter});  // the first student
  g.Type("9");              // "Verändern"
  // Two Enters pass the names. The 9 typed next replaces the 8 of task 1, one point above its
  // maximum.
  g.Keys({ui::kKeyEnter, ui::kKeyEnter});
  g.Type("9");
  g.Keys({ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter});
  ASSERT_TRUE(g.Run([&] { RunZeva(g.z); }));
  EXPECT_NE(g.Row(7).find(" Aufgabe 1: höchstens 8 Punkte ! "), std::string::npos) << g.Row(7);
  // The stored 8 points, 80 tenths, stay until a change is accepted.
  EXPECT_EQ(g.z.exam.Points[1][1], Tenths(80));
}

}  // namespace
}  // namespace zeva

namespace zeva {
namespace {

using testing::ChooseItem;
using testing::Harness;

// The low byte is the character "f". A shifted F has 0x46 there instead, which is how the screens
// tell the two apart.
constexpr uint16_t kKeyF = 0x2166;

// The title screen and its menu, again and again, until the script is used up.
bool AtTitle(Harness& h) {
  // The loop has no end of its own, so true means that the script ran out somewhere in the menu or
  // a screen. The last screen can then be read, and a test may queue more keys and call this
  // again: the exam is kept, but the way starts at the title once more.
  return h.Run([&] {
    for (;;) ShowTitle(h.z);
  });
}

// Marked absent in the form: "f" in the check window after the entry and on
// the change screen. Both are left out of the grade screen and named on the
// printout; "f" once more takes the mark back.
TEST(StudentsAbsent, MarkedInTheFormAndCountedOut) {
  Harness h;
  testing::ShipSettings(h);
  testing::EnterBasicData(h, "Mathe", {"10", "10"});
  testing::EnterStudent(h, "Anna", {"8", "9"});
  testing::EnterStudent(h, "Ben", {"", ""}, false);  // no points: Ben missed the test
  // Reaches the check window that the entry left open, so Ben is marked without a way through the
  // menu.
  h.Keys({kKeyF});
  ASSERT_TRUE(AtTitle(h));
  ASSERT_EQ(h.z.exam.StudentCount, 2);
  EXPECT_EQ(h.Row(7, 37, 7), " fehlt ");
  EXPECT_EQ(h.Row(7, 10, 16), " 1 .Aufgabe : - ");  // no points to show, not a 0
  // The caption says what the key would do, not what the student is: an absent one is offered
  // "anwesend".
  EXPECT_EQ(h.Row(20, 43, 16), "anwesend (f)    ");
  EXPECT_EQ(h.Row(20, 23, 16), "Nächster Schüler");
  EXPECT_EQ(h.z.exam.Mark[2], StudentMark::Absent);

  testing::EnterStudent(h, "Cem", {"5", "5"}, false);
  ASSERT_TRUE(AtTitle(h));
  EXPECT_EQ(h.Row(20, 43, 16), "fehlt (f)       ");
  ChooseItem(h, 1, 4);  // Verändern eines Schülers
  h.Keys({ui::kKeyDown, ui::kKeyDown, ui::kKeyEnter});
  ASSERT_TRUE(AtTitle(h));
  EXPECT_EQ(h.Row(23, 43, 16), "fehlt (f)       ");
  // The last run ended on the change screen, and a new run starts at the title, so Cem has to be
  // chosen again before the "f" can reach him.
  ChooseItem(h, 1, 4);
  h.Keys({ui::kKeyDown, ui::kKeyDown, ui::kKeyEnter, kKeyF});
  ASSERT_TRUE(AtTitle(h));
  EXPECT_EQ(h.Row(3, 26, 28), "Zur Kontrolle der Änderung !");
  EXPECT_EQ(h.Row(7, 37, 7), " fehlt ");
  ASSERT_EQ(h.z.exam.StudentCount, 3);
  EXPECT_EQ(h.z.exam.Mark[1], StudentMark::Marked);
  EXPECT_EQ(h.z.exam.Mark[3], StudentMark::Absent);

  ChooseItem(h, 3, 1);  // Noten
  ASSERT_TRUE(AtTitle(h));
  // Three students are stored, but with Ben and Cem absent only Anna is counted.
  EXPECT_EQ(testing::GText(h.kit.screen(), 5, 5, 16), "Schülerzahl : 1 ");
  EXPECT_EQ(testing::Shown(h.kit.screen(), 22, 19, "Es fehlten : B.X; C.X "), "Es fehlten : B.X; C.X ");

  ChooseItem(h, 3, 8);  // Ausdruck
  h.Keys({ui::kKeyEnter});
  h.Type("o");
  ASSERT_TRUE(AtTitle(h));
  ASSERT_EQ(h.printer->jobs().size(), 1u);
  // The print job is in code page 437. It is converted first because the expected texts are UTF-8
  // and their umlauts would not match otherwise.
  const std::string job = Cp437ToUtf8(h.printer->jobs()[0]);
  EXPECT_NE(job.find("Schülerzahl : 1 "), std::string::npos) << job;
  EXPECT_NE(job.find("fehlende Schüler : B.X; C.X"), std::string::npos) << job;

  // Back: Cem wrote after all, with the points he had.
  ChooseItem(h, 1, 4);
  h.Keys({ui::kKeyDown, ui::kKeyDown, ui::kKeyEnter});
  ASSERT_TRUE(AtTitle(h));
  EXPECT_EQ(h.Row(23, 43, 16), "anwesend (f)    ");
  ChooseItem(h, 1, 4);
  h.Keys({ui::kKeyDown, ui::kKeyDown, ui::kKeyEnter, kKeyF});
  ASSERT_TRUE(AtTitle(h));
  // The sum of 10 is the 5 + 5 from Cem's entry: the time as absent did not cost him his points.
  EXPECT_EQ(h.Row(7, 37, 17), " Punktsumme : 10 ");
  EXPECT_EQ(h.z.exam.Mark[3], StudentMark::Marked);
  ChooseItem(h, 3, 1);
  ASSERT_TRUE(AtTitle(h));
  EXPECT_EQ(testing::GText(h.kit.screen(), 5, 5, 16), "Schülerzahl : 2 ");
}

// "f" (or a click on its button) on the change screen: absent, and back to
// marked when the student has points, to "noch ohne Punkte" when not. A
// shifted F is no such key.
TEST(StudentsAbsent, TheChangeScreensKey) {
  // One input on the change screen with the mark before and after. The caption is read before the
  // input; row, col and shown say what has to be on the screen after it.
  struct Case {
    const char* what;
    StudentMark before;
    std::vector<double> points;
    Event input;
    StudentMark after;
    const char* caption;  // of the button, before
    int row, col;
    const char* shown;    // afterwards
  };
  const Case cases[] = {
      {"one who wrote", StudentMark::Marked, {4, 5.5, 10}, Event::Key(kKeyF), StudentMark::Absent, "fehlt (f)       ", 7,
       37, " fehlt "},
      {"back, with the points", StudentMark::Absent, {4, 5.5, 10}, Event::Key(kKeyF), StudentMark::Marked,
       "anwesend (f)    ", 7, 37, " Punktsumme : 19.5  "},
      {"back without points", StudentMark::Absent, {0, 0, 0}, Event::Key(kKeyF), StudentMark::Unmarked,
       "anwesend (f)    ", 7, 37, " noch ohne Punkte "},
      {"one without points yet", StudentMark::Unmarked, {0, 0, 0}, Event::Key(kKeyF), StudentMark::Absent,
       "fehlt (f)       ", 7, 37, " fehlt "},
      {"a click on the button", StudentMark::Marked, {4, 5.5, 10}, Event::Down(23, 45), StudentMark::Absent,
       "fehlt (f)       ", 7, 37, " fehlt "},
      {"a shifted F", StudentMark::Marked, {4, 5.5, 10}, Event::Key(0x2146), StudentMark::Marked, "fehlt (f)       ", 3,
       15, "Sie haben die Nr. 3 (A.Meier) gewählt !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    testing::SetTest(h.z, {10, 10, 10}, {{1, 2, 3}, {7, 8, 9}, c.points});
    h.z.exam.FirstName[3] = "Anna";
    h.z.exam.LastName[3] = "Meier";
    // Set after SetTest has put the student in place, so that the case starts from exactly this
    // mark, whatever the points are.
    h.z.exam.Mark[3] = c.before;
    ChooseItem(h, 1, 4);
    h.Keys({ui::kKeyDown, ui::kKeyDown, ui::kKeyEnter});
    ASSERT_TRUE(AtTitle(h));
    EXPECT_EQ(h.Row(23, 43, 16), c.caption);
    // The first run only showed the caption. The same way is keyed again, now with the input of
    // the case behind it.
    ChooseItem(h, 1, 4);
    h.Keys({ui::kKeyDown, ui::kKeyDown, ui::kKeyEnter});
    h.dev.Push(c.input);
    ASSERT_TRUE(AtTitle(h));
    EXPECT_EQ(h.z.exam.Mark[3], c.after);
    EXPECT_EQ(h.Row(c.row, c.col, static_cast<int>(testing::Cells(c.shown))), c.shown);
    // The key changes the mark alone. The points have to be the same in every case, also for a
    // student who is now absent.
    for (int t = 1; t <= 3; ++t) EXPECT_EQ(h.z.exam.Points[3][t], TenthsOf(c.points[static_cast<size_t>(t - 1)]));
    EXPECT_EQ(h.z.exam.StudentCount, 3);
  }
}

// An absent student keeps the points given before through a change of the
// name, whose point fields stay empty, and has them back with "f".
TEST(StudentsAbsent, AChangedNameKeepsThePointsOfTheAbsent) {
  Harness h;
  testing::SetTest(h.z, {10, 10}, {{4, 6}, {7, 8}});
  h.z.exam.Mark[2] = StudentMark::Absent;
  ChooseItem(h, 1, 4);
  h.Keys({ui::kKeyDown, ui::kKeyEnter});
  h.Type("9");  // Verändern
  h.Keys({ui::kKeyEnd});
  // Four Backspaces from the end of the field remove the old first name, so that "Eva" stands
  // there alone.
  for (int i = 0; i < 4; ++i) h.Keys({ui::kKeyBackspace});
  h.Type("Eva");
  h.Keys({ui::kKeyEsc});  // the form with the new first name
  h.Keys({ui::kKeyEnter});  // the check window
  ChooseItem(h, 1, 4);
  h.Keys({ui::kKeyDown, ui::kKeyEnter});
  // Sent on the change screen after the rename was stored. Had the empty point fields been taken
  // over, the student would come back without points instead of as marked.
  h.Keys({kKeyF});
  ASSERT_TRUE(AtTitle(h));
  const Exam& t = h.z.exam;
  EXPECT_EQ(t.FirstName[2], "Eva");
  EXPECT_EQ(t.Mark[2], StudentMark::Marked);
  EXPECT_EQ(t.Points[2][1], Tenths(70));
  EXPECT_EQ(t.Points[2][2], Tenths(80));
  // 7 + 8 = 15, the points from before the absence.
  EXPECT_EQ(h.Row(7, 37, 17), " Punktsumme : 15 ");
}

}  // namespace
}  // namespace zeva
