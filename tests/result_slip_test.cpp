// SPDX-License-Identifier: GPL-3.0-or-later
// The result slips: their lines, and two slips to a sheet.
#include <gtest/gtest.h>

#include "every_folder.h"
#include "base/cp437.h"
#include "printer/pdf_page.h"
#include "printing/result_slip.h"

namespace zeva {
namespace {

// The baseline slip that the tests below copy and alter. Points are whole tenths, so 45 prints as
// 4,5, and text is in code page 437, where \x81 is ü.
SlipData Anna() {
  SlipData s;
  s.School = "Gymnasium am See";
  s.ClassName = "7b";
  s.TestName = "Mathe 3";
  // The literal is split because a hex escape takes every hex digit after it: unsplit, the c of
  // "che" would become part of \x81.
  s.TestTopic = "Br\x81" "che";
  s.TestDate = "12.03.2026";
  s.StudentName = "Anna M\x81ller";
  s.Columns = {{"1", 45, 50}, {"2", 80, 125}, {"3", 100, 100}, {"Zus.", 20, 30}};
  // 45 + 80 + 100 + 20: the points of the "Zus." column count here, while its maximum of 30 is
  // left out of TotalTenths (50 + 125 + 100).
  s.SumTenths = 245;
  s.TotalTenths = 275;
  s.GradeText = "2";
  s.Mirror = {{"1", 3}, {"2", 7}, {"3", 9}, {"4", 4}, {"5", 1}, {"6", 0}};
  // Agrees with the Mirror above: 65 grade points over 24 students is 2,708...
  s.AverageText = "2,71";
  s.Limits = {{"1", 248}, {"2", 207}, {"3", 166}, {"4", 124}, {"5", 55}};
  return s;
}

// The expected texts in this file are UTF-8 but SlipLines gives code page 437, so lines with
// umlauts compare only after this conversion.
std::vector<std::string> Utf8(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) out.push_back(Cp437ToUtf8(line));
  return out;
}

TEST(ResultSlip, OneStudentsSlip) {
  const std::vector<std::string> expected = {
      "Gymnasium am See",
      "Rückmeldung zur Klassenarbeit",
      "Klasse: 7b   Datum: 12.03.2026",
      "Arbeit: Mathe 3 - Brüche",
      "Name: Anna Müller",
      "",
      "Aufgabe        1     2     3  Zus.",
      "Punkte       4,5     8    10     2",
      "von            5  12,5    10     3",
      "",
      "Gesamt: 24,5 von 27,5 Punkten = 89,1 %      Note: 2",
      "",
      "Notenspiegel der Klasse      1     2     3     4     5     6",
      "                             3     7     9     4     1     0",
      "Durchschnitt der Klasse: 2,71",
      "",
      "Punktgrenzen: 1 ab 24,8; 2 ab 20,7; 3 ab 16,6; 4 ab 12,4; 5 ab 5,5",
      "",
      "Bemerkung: " + std::string(60, '_'),
      "           " + std::string(60, '_'),
      "",
      "Datum, Unterschrift eines Erziehungsberechtigten: " + std::string(29, '_'),
  };
  EXPECT_EQ(Utf8(SlipLines(Anna())), expected);
}

// Anna() sets no Subject, and the test above shows that the line then has no "Fach:" part at all.
TEST(ResultSlip, TheSubjectStandsBesideTheClassWhenGiven) {
  SlipData s = Anna();
  s.Subject = "Mathematik";
  EXPECT_EQ(Cp437ToUtf8(SlipLines(s)[2]), "Klasse: 7b   Fach: Mathematik   Datum: 12.03.2026");
}

// 1 of 400 is exactly 0,25 % and must print 0,3, where rounding half to even would give 0,2; 1 of
// 800 is 0,125 % and stays at 0,1. A whole share has no decimal, and one above 100 % is not
// capped.
TEST(ResultSlip, SharesRoundHalfUpOnTheExactFraction) {
  const struct {
    int sum, total;
    const char* text;
  } cases[] = {{1, 8, "12,5"}, {1, 400, "0,3"}, {1, 800, "0,1"}, {10512, 12800, "82,1"}, {5, 2000, "0,3"}, {4, 2000, "0,2"}, {0, 100, "0"}, {330, 300, "110"}};
  for (const auto& c : cases) {
    SlipData s = Anna();
    s.SumTenths = c.sum;
    s.TotalTenths = c.total;
    const std::string line = Cp437ToUtf8(SlipLines(s)[10]);
    // The "= " and " %" around the number make the match exact: without them "0" would also be
    // found in "110".
    EXPECT_NE(line.find("= " + std::string(c.text) + " %"), std::string::npos) << line;
  }
}

TEST(ResultSlip, TheLargestSlipFitsItsHalfOfTheSheet) {
  SlipData s = Anna();
  s.StudentName = std::string(120, 'x');
  s.Columns.clear();
  // Each value prints as 3276,7, six characters, in thirteen columns once "Zus." is added.
  for (int t = 1; t <= 12; ++t) s.Columns.push_back({std::to_string(t), 32767, 32767});
  s.Columns.push_back({"Zus.", 32767, 32767});
  s.BonusTenths = 32767;  // and the line that says the sum holds them
  s.Mirror.clear();
  s.Limits.clear();
  for (int p = 15; p >= 0; --p) s.Mirror.push_back({std::to_string(p), 36});
  // Stops at 1: the lowest grade has no limit of its own, just as Anna() has none for grade 6.
  for (int p = 15; p >= 1; --p) s.Limits.push_back({std::to_string(p), 32767});
  const auto lines = SlipLines(s);
  EXPECT_LE(lines.size(), size_t{kSlipLines - 2});
  // size() counts printed columns here, since a code page 437 character is one byte; after Utf8 an
  // umlaut would count twice.
  for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
  // The signature line must still come last, so a slip cannot meet the line limit by losing its
  // end.
  EXPECT_EQ(lines.back().substr(0, 6), "Datum,");
}

TEST(ResultSlip, TwoSlipsToASheetInTheClassOrder) {
  std::vector<SlipData> slips;
  for (const char* name : {"Anna", "Bert", "Cem", "Dora", "Emil"}) {
    SlipData s = Anna();
    s.StudentName = name;
    slips.push_back(s);
  }
  const auto pages = printer::LayOut(SlipsJobBytes(slips));
  ASSERT_EQ(pages.size(), 3u);
  const char* expected[3][2] = {{"Anna", "Bert"}, {"Cem", "Dora"}, {"Emil", nullptr}};
  for (size_t p = 0; p < pages.size(); ++p) {
    const auto& page = pages[p];
    ASSERT_GT(page.size(), 4u);
    EXPECT_EQ(page[4], std::string("Name: ") + expected[p][0]);
    if (expected[p][1]) {
      ASSERT_GT(page.size(), 37u);
      EXPECT_NE(page[31].find("hier abschneiden"), std::string::npos);
      EXPECT_EQ(page[32 + 4], std::string("Name: ") + expected[p][1]);
    } else {
      EXPECT_LT(page.size(), 32u);
    }
  }
}

// The table of the tasks keeps each column under its head: in one block of
// rows at the usual width, in narrower cells where twelve or thirteen
// columns need them, and in two blocks of columns where the values are too
// wide for narrower cells.
TEST(ResultSlip, TheTableOfTheTasksFitsTheLine) {
  // The label takes 10 characters and a usual cell 6: eleven columns make 76, but twelve would
  // make 82, over the 80 of a line. Cells of 5 bring twelve down to 70. A value such as 100,5
  // fills such a cell with no gap left, so the columns are split into two blocks of six.
  const struct {
    int columns;
    bool bonus;
    int tenths;  // every point and maximum
    std::vector<std::string> table;
  } cases[] = {
      {11, false, 125,
       {"Aufgabe        1     2     3     4     5     6     7     8     9    10    11",
        "Punkte      12,5  12,5  12,5  12,5  12,5  12,5  12,5  12,5  12,5  12,5  12,5",
        "von         12,5  12,5  12,5  12,5  12,5  12,5  12,5  12,5  12,5  12,5  12,5"}},
      {12, false, 125,
       {"Aufgabe       1    2    3    4    5    6    7    8    9   10   11   12",
        "Punkte     12,5 12,5 12,5 12,5 12,5 12,5 12,5 12,5 12,5 12,5 12,5 12,5",
        "von        12,5 12,5 12,5 12,5 12,5 12,5 12,5 12,5 12,5 12,5 12,5 12,5"}},
      {12, true, 80,
       {"Aufgabe       1    2    3    4    5    6    7    8    9   10   11 Zus.",
        "Punkte        8    8    8    8    8    8    8    8    8    8    8    8",
        "von           8    8    8    8    8    8    8    8    8    8    8    8"}},
      {12, true, 1005,
       {"Aufgabe        1     2     3     4     5     6",
        "Punkte     100,5 100,5 100,5 100,5 100,5 100,5",
        "von        100,5 100,5 100,5 100,5 100,5 100,5",
        "Aufgabe        7     8     9    10    11  Zus.",
        "Punkte     100,5 100,5 100,5 100,5 100,5 100,5",
        "von        100,5 100,5 100,5 100,5 100,5 100,5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    SlipData s = Anna();
    s.Columns.clear();
    // The count includes the bonus column: 12 with bonus is the tasks 1 to 11 and then "Zus.".
    for (int t = 1; t <= c.columns; ++t)
      s.Columns.push_back({c.bonus && t == c.columns ? std::string("Zus.") : std::to_string(t), c.tenths, c.tenths});
    const std::vector<std::string> lines = SlipLines(s);
    ASSERT_GT(lines.size(), 6 + c.table.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 6, lines.begin() + 6 + static_cast<std::ptrdiff_t>(c.table.size())),
              c.table);
    // The blank line right after the expected rows shows that the table has no further block.
    EXPECT_EQ(lines[6 + c.table.size()], "");
    EXPECT_EQ(lines[7 + c.table.size()].substr(0, 7), "Gesamt:");
  }
}

}  // namespace
}  // namespace zeva
