// SPDX-License-Identifier: GPL-3.0-or-later
// The student lists and the card index on the headless device.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "every_folder.h"
#include "base/error.h"
#include "evaluation/student_lists.h"
#include "core/results.h"
#include "harness.h"
#include "shell/shell.h"

namespace zeva {
namespace {

using testing::Harness;
using ui::Cp;
using ui::Event;

using Item = StudentOrder;
constexpr Item kByPoints = StudentOrder::ByPoints, kByEntry = StudentOrder::ByEntry,
               kAlphabetical = StudentOrder::Alphabetical;

// A test with basic data (one column of total points), the scale 90/80/70/60/50,
// and the screen as the evaluation entry leaves it.
void PrepareTest(Harness& h, int total = 30) {
  // Only the basic data is set here. StudentCount and the points are left alone, so students are
  // added afterwards with Add.
  Exam& t = h.z.exam;
  t.TestName = "Mathe 1";
  t.ScaleName = "Standard";
  t.TaskCount() = 1;
  t.ColumnCount() = 1;
  // With a single column its maximum and the total must be the same number, as the share is worked
  // out against the total.
  t.MaxPoints(1) = static_cast<int16_t>(total);
  t.TotalPoints = static_cast<int16_t>(total);
  // Lowest percentages for grades 1 to 5, each limit included: 24 of 30 is 80 % and gives grade 2.
  // Anything below 50 % is grade 6.
  const int16_t limits[] = {90, 80, 70, 60, 50};
  for (int g = 1; g <= 5; ++g) t.GradeLimit(g) = limits[g - 1];
  h.kit.screen().SetColor(1, 15);
  h.kit.screen().Clear();
}

// Appends a student. The count is raised first because students are numbered from 1, and the
// points go into column 1 as tenths. Nothing checks for a full list, and the largest tests here
// stop at 36. Results is built from the exam, so all students must be added before it is
// constructed.
void Add(Harness& h, const std::string& first, const std::string& last, double sum) {
  Exam& t = h.z.exam;
  const int s = ++t.StudentCount;
  t.FirstName[s] = Cp(first);
  t.LastName[s] = Cp(last);
  t.Points[s][1] = TenthsOf(sum);
}

// The left and right texts of the list's first lines, as shown.
std::vector<std::string> Lines(const Harness& h, int count, int leftLen, int rightCol, int rightLen) {
  std::vector<std::string> lines;
  for (int n = 1; n <= count; ++n) lines.push_back(h.Row(n + 4, 5, leftLen) + "|" + h.Row(n + 4, rightCol, rightLen));
  return lines;
}

// --- The list window ---------------------------------------------------------

TEST(StudentList, WindowTitlesAndColours) {
  struct Case {
    Item item;
    int titleCol;
    const char* title;
  } cases[] = {
      {kByPoints, 20, "Nach Punkten geordnete Schülerliste !"},
      {kByEntry, 12, "Nach der Reihenfolge der Eingabe geordnete Schülerliste !"},
      {kAlphabetical, 20, "Alphabetisch geordnete Schülerliste !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.item));
    Harness h;
    PrepareTest(h);
    Add(h, "Eva", "Bauer", 12);
    ASSERT_TRUE(h.Run([&] { StudentList(h.z, Results(h.z.exam), c.item); }));
    EXPECT_EQ(h.Row(3, c.titleCol, static_cast<int>(testing::Cells(c.title))), c.title);
    EXPECT_EQ(h.Attr(1, 1), 0x41);   // cleared in blue on red
    EXPECT_EQ(h.Attr(25, 80), 0x41);
    EXPECT_EQ(h.Row(2, 3, 1), "╔");  // rows 2..23, columns 3..77
    EXPECT_EQ(h.Row(23, 77, 1), "╝");
    EXPECT_EQ(h.Row(2, 4, 3), "[■]");
    EXPECT_EQ(h.Attr(5, 5), 0x6F);
    EXPECT_EQ(h.Attr(24, 6), 0x07);  // shadow
    EXPECT_EQ(h.Attr(3, 78), 0x07);
    EXPECT_EQ(h.kit.WindowCount(), 1);
  }
}

TEST(StudentList, AnyKeyOrTheCloseBoxEndsTheList) {
  // An ordinary key, Esc, a click on the close box (columns 4 to 6 of row 2) and a click in the
  // middle of the window. All four must end the list.
  const Event ends[] = {Event::Key(ui::KeyOfChar('x')), Event::Key(ui::kKeyEsc), Event::Down(2, 5),
                        Event::Down(12, 40)};
  for (const Event& e : ends) {
    Harness h;
    PrepareTest(h);
    Add(h, "Eva", "Bauer", 12);
    h.dev.Push(e);
    // False means that StudentList returned by itself instead of waiting until the script ran out.
    EXPECT_FALSE(h.Run([&] { StudentList(h.z, Results(h.z.exam), kByEntry); }));
    EXPECT_EQ(h.kit.WindowCount(), 0);
    EXPECT_EQ(h.Row(5, 5, 12), "            ");  // the window is gone
    // The list clears the screen to 0x41 before it opens its window, so closing the window brings
    // that colour back, not the one PrepareTest set.
    EXPECT_EQ(h.Attr(5, 5), 0x41);
  }
}

// --- By points ---------------------------------------------------------------

TEST(StudentList, ByPointsDescendingStableWithConsecutiveRanks) {
  // Albers, Cramer and Ernst differ by tenths only, so comparing whole points would leave them in
  // the order of entry. The three students with 10 points keep their order of entry and still get
  // separate ranks 4, 5 and 6. Without a first name, just the full stop stands before "Fuchs".
  Harness h;
  PrepareTest(h);
  Add(h, "Anna", "Albers", 23.0);
  Add(h, "Bert", "Bauer", 10);
  Add(h, "Cleo", "Cramer", 23.5);
  Add(h, "Dirk", "Dorn", 10);
  Add(h, "Emil", "Ernst", 23.3);
  Add(h, "", "Fuchs", 10);
  Add(h, "Gabi", "Graf", 0);
  ASSERT_TRUE(h.Run([&] { StudentList(h.z, Results(h.z.exam), kByPoints); }));
  const std::vector<std::string> expected = {
      " 1. C.Cramer |: 23.5 P.", " 2. E.Ernst  |: 23.3 P.", " 3. A.Albers |: 23 P.  ", " 4. B.Bauer  |: 10 P.  ",
      " 5. D.Dorn   |: 10 P.  ", " 6. .Fuchs   |: 10 P.  ", " 7. G.Graf   |: 0 P.   ",
  };
  EXPECT_EQ(Lines(h, 7, 13, 29, 9), expected);
  EXPECT_EQ(h.Row(12, 5, 30), std::string(30, ' '));
}

TEST(StudentList, ByEntryKeepsTheOrderOfEntry) {
  Harness h;
  PrepareTest(h);
  Add(h, "Cleo", "Cramer", 23.5);
  Add(h, "Anna", "Albers", 7.2);
  // The highest sum is entered last, so any sorting by points would move this student to the top.
  Add(h, "", "Fuchs", 30);
  ASSERT_TRUE(h.Run([&] { StudentList(h.z, Results(h.z.exam), kByEntry); }));
  const std::vector<std::string> expected = {"C.Cramer  |: 23.5 P.", "A.Albers  |: 7.2 P. ", ".Fuchs    |: 30 P.  "};
  EXPECT_EQ(Lines(h, 3, 10, 29, 9), expected);
}

// --- Alphabetical ------------------------------------------------------------

TEST(StudentList, AlphabeticalIgnoresCaseAndUmlauts) {
  // By plain character codes "meier" would come after "Zander", as small letters follow capitals,
  // and "Müller" after "Mz", as the code of "ü" in code page 437 is above that of "z". The
  // expected order needs both differences ignored.
  Harness h;
  PrepareTest(h);
  Add(h, "Eva", "meier", 1);
  Add(h, "Carl", "Müller", 2);
  Add(h, "Dora", "Zander", 3);
  Add(h, "Bea", "Mz", 4);
  Add(h, "Ali", "Albers", 5.5);
  Add(h, "", "Ohne", 6);
  ASSERT_TRUE(h.Run([&] { StudentList(h.z, Results(h.z.exam), kAlphabetical); }));
  const std::vector<std::string> expected = {
      "Albers A. | :  5.5 P.", "meier E.  | :  1 P.  ", "Müller C. | :  2 P.  ",
      "Mz B.     | :  4 P.  ", "Ohne .    | :  6 P.  ", "Zander D. | :  3 P.  ",
  };
  EXPECT_EQ(Lines(h, 6, 10, 30, 10), expected);
}

// From the title screen: a test file with names of every kind is opened and
// "Auswertung / Schülerliste nach Alphabet" shows them in German order.
TEST(StudentList, AlphabeticalInGermanOrderFromTheTitleScreen) {
  Harness h;
  // First and last name of each student, in the order of entry.
  const std::vector<std::pair<std::string, std::string>> students = {
      {"Ida", "Weiß"},   {"Ulf", "Zander"}, {"Eva", "Özdemir"},  {"Cem", "Çelik"}, {"Emil", "Éluard"},
      {"Hans", "von der Heide"}, {"Ilse", "Weiss"}, {"Ole", "Oz"}, {"Max", "Muller"}, {"Mia", "Müller"},
      {"Ada", "müller"}, {"Tom", "Ärger"}, {"Udo", "Arg"},
  };
  // The file has one value per line. The number of students is taken from the table, so it always
  // matches the records that follow.
  std::string seq = "Deutsch\r\n\r\n01.03.26\r\n8a\r\n 1 \r\n 0 \r\n 1 \r\n " + std::to_string(students.size()) +
                    " \r\n 90 \r\n 80 \r\n 70 \r\n 60 \r\n 50 \r\nStandard\r\n 20 \r\n";
  int points = 0;
  // Each student's points are the position in the order of entry, so the right column of the list
  // tells which record a line came from: "Arg U." with 13 P. is the last one entered.
  for (const auto& [first, last] : students) seq += Cp(first) + "\r\n" + Cp(last) + "\r\n " + std::to_string(++points) + " \r\n";
  // Binary mode keeps each "\r\n" as written on every platform. The stream is a temporary, so the
  // file is closed and complete before the program opens it.
  std::ofstream(h.tmp.path() / "deutsch.seq", std::ios::binary) << seq;
  std::filesystem::copy_file(std::filesystem::path(ZEVA_SOURCE_DIR) / "dist" / "NUTZER40.DAT", h.tmp.path() / "NUTZER40.DAT");
  // These keys and the two below count steps through the menus, so a change in the order of the
  // menus must be followed here.
  h.Keys({ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyEnter, ui::kKeyEnter});  // open the test
  h.Keys({ui::kKeyRight, ui::kKeyRight});
  h.Type("5");
  // The script ends with the list open, so Run returns true and the screen can be read.
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  ASSERT_NE(h.Row(3).find("Alphabetisch geordnete Schülerliste !"), std::string::npos) << h.Row(3);
  // Umlauts as their base letters, ß as ss, accents and case ignored; the
  // codes only where that leaves two names equal (u before ü, M before m).
  const std::vector<std::string> expected = {
      "Arg U.         | :  13 P.", "Ärger T.       | :  12 P.", "Çelik C.       | :  4 P. ",
      "Éluard E.      | :  5 P. ", "müller A.      | :  11 P.", "Muller M.      | :  9 P. ",
      "Müller M.      | :  10 P.", "Oz O.          | :  8 P. ", "Özdemir E.     | :  3 P. ",
      "von der Heide H| :  6 P. ", "Weiss I.       | :  7 P. ", "Weiß I.        | :  1 P. ",
      "Zander U.      | :  2 P. ",
  };
  // Fifteen cells are compared, which is why the full stop after "von der Heide H" is missing from
  // the expected text. The initial is part of the key: "müller A." comes before "Muller M."
  // although "ü" follows "u" by code.
  EXPECT_EQ(Lines(h, static_cast<int>(expected.size()), 15, 30, 9), expected);
}

// Keys Meier A., Meier A., Albers, Zander: the gap-2 pass moves the first
// Meier behind the second, and the gap-1 pass leaves equal keys as they are.
TEST(StudentList, AlphabeticalKeepsTheShellSortOrderOfEqualKeys) {
  // Both Meiers show as "Meier A.", so their points tell them apart: Anna has 1 and Axel 2. A
  // stable sort would list 1 P. first; the expected order has 2 P. first.
  Harness h;
  PrepareTest(h);
  Add(h, "Anna", "Meier", 1);
  Add(h, "Axel", "Meier", 2);
  Add(h, "Bodo", "Albers", 3);
  Add(h, "Ute", "Zander", 4);
  ASSERT_TRUE(h.Run([&] { StudentList(h.z, Results(h.z.exam), kAlphabetical); }));
  const std::vector<std::string> expected = {"Albers B.| :  3 P.", "Meier A. | :  2 P.", "Meier A. | :  1 P.",
                                             "Zander U.| :  4 P."};
  EXPECT_EQ(Lines(h, 4, 9, 30, 8), expected);
}

TEST(StudentList, OnlyTheAlphabeticalListCutsAt18) {
  struct Case {
    Item item;
    const char* shown;
  } cases[] = {
      {kAlphabetical, "Schmidt-Leutholdts    "},  // key "Schmidt-Leutholdts K." cut
      {kByEntry, "K.Schmidt-Leutholdts  "},
      {kByPoints, " 1. K.Schmidt-Leutholdts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.item));
    Harness h;
    PrepareTest(h);
    Add(h, "Karl", "Schmidt-Leutholdts", 12);
    ASSERT_TRUE(h.Run([&] { StudentList(h.z, Results(h.z.exam), c.item); }));
    EXPECT_EQ(h.Row(5, 5, static_cast<int>(testing::Cells(c.shown))), c.shown);
  }
}

// --- Two columns ---------------------------------------------------------------

TEST(StudentList, ThirtySixStudentsFillBothColumns) {
  struct Case {
    Item item;
    int rightCol, secondLeftCol, secondRightCol;
  } cases[] = {
      {kByPoints, 29, 42, 65},
      {kByEntry, 29, 42, 65},
      {kAlphabetical, 30, 43, 63},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.item));
    Harness h;
    PrepareTest(h, 40);
    // Entered in reverse alphabetical order, points rising with the entry.
    for (int s = 1; s <= 36; ++s) {
      const std::string no = std::to_string(100 - s);
      Add(h, "Vera", "Name" + no, s);
    }
    ASSERT_TRUE(h.Run([&] { StudentList(h.z, Results(h.z.exam), c.item); }));
    // The student of line n.
    auto student = [&](int n) { return c.item == kByEntry ? n : 37 - n; };
    auto left = [&](int n) {
      const std::string name = "Name" + std::to_string(100 - student(n));
      if (c.item == kAlphabetical) return name + " V.";
      if (c.item == kByEntry) return "V." + name;
      return " " + std::to_string(n) + ". V." + name;
    };
    auto right = [&](int n) {
      const std::string sum = std::to_string(student(n));
      return c.item == kAlphabetical ? " :  " + sum + " P." : ": " + sum + " P.";
    };
    for (int n : {1, 18}) {
      EXPECT_EQ(h.Row(n + 4, 5, static_cast<int>(left(n).size())), left(n));
      EXPECT_EQ(h.Row(n + 4, c.rightCol, static_cast<int>(right(n).size())), right(n));
    }
    for (int n : {19, 36}) {
      EXPECT_EQ(h.Row(n - 14, c.secondLeftCol, static_cast<int>(left(n).size())), left(n));
      EXPECT_EQ(h.Row(n - 14, c.secondRightCol, static_cast<int>(right(n).size())), right(n));
    }
    EXPECT_EQ(h.Row(5, c.secondLeftCol - 1, 1), " ");
  }
}

// --- Card index ----------------------------------------------------------------

void ThreeStudents(Harness& h) {
  // The shares are 90 %, 41.67 % and 80 %, so Müller's card has grade 6 and beeps when it is
  // drawn. Tests that count beeps must know whether card 2 is passed.
  PrepareTest(h);
  Add(h, "Anna", "Albers", 27);
  Add(h, "Max", "Müller", 12.5);
  Add(h, "Eva", "Bauer", 24);
}

// The number on the card shown.
std::string CardShown(const Harness& h) { return h.Row(7, 36, 6); }

TEST(CardIndex, FirstVisitShowsTheLastStudentsCard) {
  Harness h;
  ThreeStudents(h);
  ASSERT_TRUE(h.Run([&] { CardIndex(h.z, Results(h.z.exam)); }));
  // The card number was not set beforehand, and the index starts at the last of the three
  // students.
  EXPECT_EQ(h.z.cardIndex.student, 3);
  EXPECT_EQ(h.Row(7, 36, 6), "Nr. 3 ");
  EXPECT_EQ(h.Row(8, 19, 21), "Auswertung Mathe 1 ! ");
  EXPECT_EQ(h.Row(10, 19, 17), "Nachname : Bauer ");
  EXPECT_EQ(h.Row(11, 19, 15), "Vorname  : Eva ");
  // Exactly 80 % reaches the limit for grade 2, so this also checks that a limit belongs to the
  // better grade.
  EXPECT_EQ(h.Row(12, 19, 29), "Punkte   : 24 von 30  = 80 % ");
  EXPECT_EQ(h.Row(14, 19, 30), "Note :  2     [nach Standard] ");
  EXPECT_EQ(h.Row(16, 19, 42), ">v<...vorherige Karte  >n<...nächste Karte");
  EXPECT_EQ(h.Row(17, 19, 42), ">e<...zur ersten Karte >m<...zum Hauptmenü");
  EXPECT_EQ(h.dev.beeps(), 0);
}

TEST(CardIndex, ThreeStackedCardsInWhiteOnBrown) {
  Harness h;
  ThreeStudents(h);
  ASSERT_TRUE(h.Run([&] { CardIndex(h.z, Results(h.z.exam)); }));
  EXPECT_EQ(h.Attr(1, 1), 0x6F);
  EXPECT_EQ(h.Attr(25, 80), 0x6F);
  // Each card lies one row lower and two columns further left than the one behind it, with top
  // left corners at 5/21, 6/19 and 7/17. They have to be drawn from back to front, or the front
  // card would be covered.
  EXPECT_EQ(h.Row(5, 21, 1), "╔");  // back card
  EXPECT_EQ(h.Row(6, 19, 1), "╔");  // middle card
  EXPECT_EQ(h.Row(6, 66, 1), "║");  // back card's right side above the middle card's shadow
  EXPECT_EQ(h.Row(7, 17, 3), "╔══");  // front card, rows 7..18, columns 17..62
  EXPECT_EQ(h.Row(18, 62, 1), "╝");
  EXPECT_EQ(h.Attr(19, 64), 0x07);   // its shadow
  EXPECT_EQ(h.Attr(12, 63), 0x07);
  EXPECT_EQ(h.Attr(12, 30), 0x6F);
  EXPECT_EQ(h.kit.screen().color, 0x6F);
}

// "v" goes back, "n" and "w" go forward and "e" goes to card 1, wrapping at both ends: "nnnv" from
// card 1 passes 2, 3 and 1 and ends on 3. Capitals and other keys are ignored; if "M" counted as
// "m", the run for "VNEMW" would return false.
TEST(CardIndex, KeysPageThroughTheCardsAndWrap) {
  struct Case {
    int start;
    const char* keys;
    int card;
  } cases[] = {
      {1, "v", 3}, {3, "n", 1}, {3, "w", 1}, {1, "nn", 3}, {2, "e", 1},
      {3, "vvv", 3}, {1, "VNEMW", 1}, {2, "xv", 1}, {1, "nnnv", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys));
    Harness h;
    ThreeStudents(h);
    h.z.cardIndex.student = c.start;
    h.Type(c.keys);
    ASSERT_TRUE(h.Run([&] { CardIndex(h.z, Results(h.z.exam)); }));
    EXPECT_EQ(h.z.cardIndex.student, c.card);
    EXPECT_EQ(CardShown(h), "Nr. " + std::to_string(c.card) + " ");
  }
}

TEST(CardIndex, MEndsAndTheNextVisitStartsAtTheSameCard) {
  Harness h;
  ThreeStudents(h);
  h.z.cardIndex.student = 1;
  h.Type("nm");
  EXPECT_FALSE(h.Run([&] { CardIndex(h.z, Results(h.z.exam)); }));
  EXPECT_EQ(h.z.cardIndex.student, 2);
  // The first run used up the script, so this visit stops at its first card, which is the one
  // stored in cardIndex.
  ASSERT_TRUE(h.Run([&] { CardIndex(h.z, Results(h.z.exam)); }));
  EXPECT_EQ(CardShown(h), "Nr. 2 ");
  EXPECT_EQ(h.Row(10, 19, 17), "Nachname : Müller");
}

TEST(CardIndex, F1LeavesForTheTitleScreen) {
  Harness h;
  ThreeStudents(h);
  h.Keys({ui::kKeyF1});
  // F1 does not return from CardIndex but throws Restart, which passes through Run to the caller.
  EXPECT_THROW(h.Run([&] { CardIndex(h.z, Results(h.z.exam)); }), Restart);
}

// Grade 6 beeps each time its card is drawn; an ignored key draws nothing.
TEST(CardIndex, BeepsForGradeSixOnEveryDraw) {
  Harness h;
  ThreeStudents(h);
  Add(h, "Udo", "Zorn", 14.5);  // 48.3 %
  h.z.cardIndex.student = 4;
  // The cards drawn are 4, 1, 4, 3 and 4, while "x" and "M" draw nothing. Card 2, also grade 6, is
  // not on this path and adds no beep.
  h.Type("nvxMvn");
  ASSERT_TRUE(h.Run([&] { CardIndex(h.z, Results(h.z.exam)); }));
  EXPECT_EQ(h.dev.beeps(), 3);  // card 4 drawn at the start, after "v" and after "n"
  EXPECT_EQ(h.z.cardIndex.student, 4);
  EXPECT_EQ(h.Row(14, 19, 9), "Note :  6");
  EXPECT_EQ(h.Row(12, 19, 34), "Punkte   : 14.5 von 30  = 48.33 % ");
}

// A number above the count becomes 1, while zero or a negative number becomes the last card, as 0
// with two students shows card 2. A number equal to the count is kept.
TEST(CardIndex, CardNumberBeyondTheStudentsStartsAgainAtOne) {
  struct Case {
    int cardNo;
    int students;
    int shown;
  } cases[] = {{3, 2, 1}, {36, 3, 1}, {0, 2, 2}, {-4, 3, 3}, {2, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cardNo);
    Harness h;
    ThreeStudents(h);
    // Only the count changes and the other records stay in place. It must be set before Results is
    // built from the exam.
    h.z.exam.StudentCount = static_cast<int16_t>(c.students);  // a deletion or a smaller test
    h.z.cardIndex.student = c.cardNo;
    ASSERT_TRUE(h.Run([&] { CardIndex(h.z, Results(h.z.exam)); }));
    EXPECT_EQ(h.z.cardIndex.student, c.shown);
    EXPECT_EQ(CardShown(h), "Nr. " + std::to_string(c.shown) + " ");
  }
}

// The grade on the card is the one the other screens count: the exact share
// decides, the two-decimal share is only shown.
TEST(CardIndex, GradeFromTheExactShare) {
  // In tenths, 174 * 100 equals 60 * 290, so 17.4 of 29 is exactly 60 % and earns grade 4,
  // although floating point lands just below. In the other direction, 59.996 % is shown as 60 but
  // must stay grade 5, so the rounded share may not decide the grade.
  struct Case {
    double sum;
    int total;
    const char* points;
    const char* grade;
    int beeps;
  } cases[] = {
      {17.4, 29, "Punkte   : 17.4 von 29  = 60 % ", "Note :  4 ", 0},        // 59.99999999999999 computed
      {1499.9, 2500, "Punkte   : 1499.9 von 2500  = 60 % ", "Note :  5 ", 0},  // 59.996 shown as 60
      {1249.9, 2500, "Punkte   : 1249.9 von 2500  = 50 % ", "Note :  6 ", 1},  // 49.996
      {1250, 2500, "Punkte   : 1250 von 2500  = 50 % ", "Note :  5 ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    Harness h;
    PrepareTest(h, c.total);
    Add(h, "Eva", "Bauer", c.sum);
    ASSERT_TRUE(h.Run([&] { CardIndex(h.z, Results(h.z.exam)); }));
    EXPECT_EQ(h.Row(12, 19, static_cast<int>(testing::Cells(c.points))), c.points);
    EXPECT_EQ(h.Row(14, 19, static_cast<int>(testing::Cells(c.grade))), c.grade);
    EXPECT_EQ(h.dev.beeps(), c.beeps);
  }
}

// Who did not write follows the ranked students, the name standing where
// the ranked names of that column stand, in either column; and no list's
// text reaches the window's right frame.
TEST(StudentList, TheStudentsWithoutRankStandUnderTheRankedNames) {
  struct Case {
    int students;
    Item item;
    std::vector<std::pair<int, std::string>> lines;  // screen row, text from column 5
  } cases[] = {
      {27, kByPoints,
       {{11, " 7. V.Name21            : 21 P.       25. V.Name1           : 1 P."},
        {12, " 8. V.Name20            : 20 P.           V.Name3           : fehlt"},
        {13, " 9. V.Name19            : 19 P.           V.Name5           : ohne P."},
        {14, " 10. V.Name18           : 18 P."}}},
      // Eight ranks: the two without rank on lines 9 and 10 stand alike.
      {10, kByPoints,
       {{12, " 8. V.Name1             : 1 P."},
        {13, "    V.Name3             : fehlt"},
        {14, "    V.Name5             : ohne P."}}},
      {5, kByPoints,
       {{7, " 3. V.Name1             : 1 P."},
        {8, "    V.Name3             : fehlt"},
        {9, "    V.Name5             : ohne P."}}},
      {27, kByEntry, {{5, "V.Name1                 : 1 P.       V.Name19               : 19 P."},
                      {9, "V.Name5                 : ohne P.    V.Name23               : 23 P."}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.students);
    Harness h;
    PrepareTest(h, 40);
    for (int s = 1; s <= c.students; ++s) Add(h, "Vera", "Name" + std::to_string(s), s);
    h.z.exam.Mark[3] = StudentMark::Absent;
    h.z.exam.Mark[5] = StudentMark::Unmarked;
    ASSERT_TRUE(h.Run([&] { StudentList(h.z, Results(h.z.exam), c.item); }));
    for (const auto& [row, text] : c.lines) EXPECT_EQ(h.Row(row, 5, static_cast<int>(text.size())), text);
  }
  // Both columns of every list hold a student without points, clear of the
  // other column and inside the frame.
  for (Item item : {kByPoints, kByEntry, kAlphabetical}) {
    SCOPED_TRACE(static_cast<int>(item));
    Harness h;
    PrepareTest(h, 40);
    for (int s = 1; s <= 36; ++s) Add(h, "Vera", "Name" + std::to_string(100 - s), s);
    for (int s : {1, 2, 20}) h.z.exam.Mark[s] = StudentMark::Unmarked;
    ASSERT_TRUE(h.Run([&] { StudentList(h.z, Results(h.z.exam), item); }));
    bool shown = false;
    for (int row = 5; row <= 22; ++row) {
      EXPECT_EQ(h.Row(row, 76, 1), h.Row(4, 76, 1)) << h.Row(row);
      EXPECT_EQ(h.Row(row, 75, 1), " ") << h.Row(row);
      EXPECT_EQ(h.Row(row, item == kAlphabetical ? 42 : 41, 1), " ") << h.Row(row);
      shown = shown || h.Row(row, 42).find("ohne P.") != std::string::npos;
    }
    EXPECT_TRUE(shown);
  }
}

}  // namespace
}  // namespace zeva
