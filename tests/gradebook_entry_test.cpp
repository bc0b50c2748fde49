// SPDX-License-Identifier: GPL-3.0-or-later
// Typing into the grade book from the title screen: F2 in the overview
// leads to the folder's other books, a refused value is replaced by the
// next one typed, a new mark proposes today's date, a test of another
// school year than the book's is said before it is taken.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "every_folder.h"
#include "base/fileio.h"
#include "core/gradebook.h"
#include "gradebook/book_file.h"
#include "gradebook_util.h"
#include "harness.h"
#include "shell/shell.h"
#include "store/gradebook_format.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using testing::Harness;
using testing::kKeyJa;
using testing::kKeyNein;

using testing::OralBook;

const fs::path kMathe = "7b_Mathematik_2026-27.notenbuch";

struct Folder : Harness {
  Folder() {
    testing::ShipSettings(*this);
    WriteFileAtomic(tmp.path() / kMathe, store::GradeBookBytes(OralBook()));
  }
  bool Run() {
    return Harness::Run([&] { RunZeva(z); });
  }
  GradeBook Mathe() const { return gradebook::ReadBook(tmp.path() / kMathe); }
};

TEST(GradeBookEntry, FTwoInTheOverviewLeadsToTheOtherBooks) {
  Folder h;
  WriteFileAtomic(h.tmp.path() / "8a_Deutsch_2026-27.notenbuch", store::GradeBookBytes(OralBook("8a", "Deutsch")));
  h.Keys({ui::kKeyF2, ui::kKeyDown, ui::kKeyEnter, ui::kKeyEsc});
  ASSERT_TRUE(h.Run());
  ASSERT_NE(h.Row(24).find("F2: Notenbuch 7b Mathematik 2026/27"), std::string::npos) << h.Row(24);
  // F2 opens the open book at once; F2 there lists the books, the open one
  // first.
  h.Keys({ui::kKeyF2});
  ASSERT_TRUE(h.Run());
  EXPECT_NE(h.Row(2).find("F2 Liste der Notenbücher"), std::string::npos) << h.Row(2);
  h.Keys({ui::kKeyF2, ui::kKeyF2});
  ASSERT_TRUE(h.Run());
  int row = 1;
  while (row < 24 && h.Row(row).find("7b_Mathematik_2026-27.notenbuch (geöffnet)") == std::string::npos) ++row;
  ASSERT_LT(row, 24);
  EXPECT_NE(h.Row(row + 1).find("Neues Notenbuch"), std::string::npos) << h.Row(row + 1);
  EXPECT_NE(h.Row(row + 2).find("8a_Deutsch_2026-27.notenbuch"), std::string::npos) << h.Row(row + 2);
  EXPECT_EQ(testing::CutBox(h.kit.screen()), "");
  h.Keys({ui::kKeyF2, ui::kKeyF2, ui::kKeyDown, ui::kKeyDown, ui::kKeyEnter});
  ASSERT_TRUE(h.Run());
  EXPECT_NE(h.Row(1).find("Notenbuch 8a Deutsch 2026/27"), std::string::npos) << h.Row(1);
  h.Keys({ui::kKeyF2, ui::kKeyEsc});
  ASSERT_TRUE(h.Run());
  EXPECT_NE(h.Row(24).find("F2: Notenbuch 8a Deutsch 2026/27"), std::string::npos) << h.Row(24);
  // The open one chosen, or Esc, keeps it.
  h.Keys({ui::kKeyF2, ui::kKeyF2, ui::kKeyEnter});
  ASSERT_TRUE(h.Run());
  EXPECT_NE(h.Row(1).find("Notenbuch 8a Deutsch 2026/27"), std::string::npos) << h.Row(1);
}

// "7" refused, then "2,5": the refused value is replaced, not added to; the
// same in the column of report grades.
TEST(GradeBookEntry, AValueTypedAfterARefusalReplacesIt) {
  Folder h;
  h.Keys({ui::kKeyF2, ui::kKeyDown, ui::kKeyEnter});
  h.Type("g7");
  h.Keys({ui::kKeyEnter});
  ASSERT_TRUE(h.Run());
  EXPECT_NE(h.Row(22).find("\"7\" ist keine Note"), std::string::npos) << h.Row(22);
  h.Keys({ui::kKeyF2});
  h.Type("g7");
  h.Keys({ui::kKeyEnter});
  h.Type("2,5");
  h.Keys({ui::kKeyEnter, ui::kKeyEsc});
  h.Type("z9");
  h.Keys({ui::kKeyEnter});
  h.Type("3");
  h.Keys({ui::kKeyEnter, ui::kKeyEsc});
  ASSERT_TRUE(h.Run());
  const GradeBook b = h.Mathe();
  EXPECT_EQ(b.Marks[0].Entries.at(b.Students[0].Id).Value, "2,5");
  EXPECT_EQ(b.Students[0].ReportGrade[0], "3");
}

// Einfg proposes today's date, which Enter takes.
TEST(GradeBookEntry, ANewMarkProposesTodaysDate) {
  Folder h;
  std::tm day{};
  day.tm_year = 2026 - 1900;
  day.tm_mon = 9;
  day.tm_mday = 5;
  day.tm_hour = 12;
  day.tm_isdst = -1;
  const std::time_t t = std::mktime(&day);
  h.z.now = [t] { return t; };
  h.Keys({ui::kKeyF2, ui::kKeyDown, ui::kKeyEnter});
  h.Type("g");
  h.Keys({ui::kKeyIns, ui::kKeyDown, ui::kKeyEnter});
  h.Type("Referat");
  h.Keys({ui::kKeyEnter});
  ASSERT_TRUE(h.Run());
  EXPECT_NE(h.Row(21).find("Datum (Enter: 05.10.2026) ?"), std::string::npos) << h.Row(21);
  h.Keys({ui::kKeyF2});
  h.Type("g");
  h.Keys({ui::kKeyIns, ui::kKeyDown, ui::kKeyEnter});
  h.Type("Referat");
  h.Keys({ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter});
  ASSERT_TRUE(h.Run());
  const GradeBook b = h.Mathe();
  ASSERT_EQ(b.Marks.size(), 2u);
  EXPECT_EQ(b.Marks[1].Title, "Referat");
  EXPECT_EQ(b.Marks[1].Date, "05.10.2026");
}

// A new mark's date must be a day of the calendar: each wrong one is said
// and asked again, the next right one taken.
TEST(GradeBookEntry, ANewMarksDateMustBeADayOfTheCalendar) {
  const auto toTheDate = [](Folder& h) {
    h.Keys({ui::kKeyF2, ui::kKeyDown, ui::kKeyEnter});
    h.Type("g");
    h.Keys({ui::kKeyIns, ui::kKeyDown, ui::kKeyEnter});
    h.Type("Referat");
    h.Keys({ui::kKeyEnter});
  };
  {
    Folder h;
    toTheDate(h);
    h.Type("31.02.2027");
    h.Keys({ui::kKeyEnter});
    ASSERT_TRUE(h.Run());
    std::string screen;
    for (int r = 1; r <= 25; ++r) screen += h.Row(r) + "\n";
    EXPECT_NE(screen.find("\"31.02.2027\" ist kein Datum (TT.MM.JJJJ) !"), std::string::npos) << screen;
    EXPECT_NE(h.Row(21).find("Datum (Enter:"), std::string::npos) << "asked again\n" << screen;
  }
  Folder h;
  const size_t marks = h.Mathe().Marks.size();
  toTheDate(h);
  const char* wrong[] = {"31.02.2027", "29.02.2027", "1.13.2026", "0.5.2026", "12.10.202", "gestern", "12.10.2026x"};
  for (const char* w : wrong) {
    h.Type(w);
    h.Keys({ui::kKeyEnter});
  }
  h.Type("29.2.28");
  h.Keys({ui::kKeyEnter, ui::kKeyEnter});
  ASSERT_TRUE(h.Run());
  EXPECT_EQ(h.dev.beeps(), static_cast<int>(std::size(wrong)));
  const GradeBook b = h.Mathe();
  ASSERT_EQ(b.Marks.size(), marks + 1);
  EXPECT_EQ(b.Marks.back().Title, "Referat");
  EXPECT_EQ(b.Marks.back().Date, "29.2.28");
}

// A test of March 2024 into the book of 2026/27: said and asked; n takes
// nothing.
TEST(GradeBookEntry, ATestOfAnotherSchoolYearIsSaidBeforeItIsTaken) {
  Folder h;
  fs::copy_file(fs::path(ZEVA_SOURCE_DIR) / "tests" / "fixtures" / "three_columns.seq", h.tmp.path() / "ka1.seq");
  h.Keys({ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyEnter, ui::kKeyEnter});
  h.Keys({ui::kKeyF2, ui::kKeyDown, ui::kKeyEnter});
  h.Type("t");
  ASSERT_TRUE(h.Run());
  EXPECT_EQ(testing::BoxText(h.kit.screen(), "ZEVA-Rückfrage"),
            "Die Arbeit vom 12.03.24 ist aus dem Schuljahr 2023/24, das Notenbuch aus 2026/27. Trotzdem übernehmen "
            "? (j/n)");
  EXPECT_EQ(testing::CutBox(h.kit.screen()), "");
  h.Keys({ui::kKeyF2});
  h.Type("t");
  h.Keys({kKeyNein, ui::kKeyEsc});
  ASSERT_TRUE(h.Run());
  EXPECT_EQ(h.Mathe().Marks.size(), 1u);
}

}  // namespace
}  // namespace zeva
