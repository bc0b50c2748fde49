// SPDX-License-Identifier: GPL-3.0-or-later
// The cover sheet of the evaluation menu (item 9).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "every_folder.h"
#include "base/fileio.h"
#include "evaluation/evaluation.h"
#include "store/settings.h"
#include "harness.h"
#include "menu_path.h"
#include "printing/cover_sheet.h"
#include "shell/shell.h"

namespace zeva {
namespace {

using testing::Harness;

std::string Fixture(const char* name) {
  return ReadFileBytes(std::filesystem::path(ZEVA_SOURCE_DIR) / "tests" / "fixtures" / name);
}

// One task column with total points; the students' sums as given.
void SetTest(Harness& h, int total, int limit1, const std::vector<double>& sums) {
  Exam& t = h.z.exam;
  t.ClassName = "6b";
  t.TestDate = "12.03.24";
  const int limits[] = {limit1, 80, 65, 50, 30};
  for (int g = 1; g <= 5; ++g) t.GradeLimit(g) = static_cast<int16_t>(limits[g - 1]);
  t.ColumnCount() = 1;
  t.TaskCount() = 1;
  t.MaxPoints(1) = static_cast<int16_t>(total);
  t.TotalPoints = static_cast<int16_t>(total);
  t.StudentCount = static_cast<int16_t>(sums.size());
  for (size_t i = 0; i < sums.size(); ++i) {
    const int s = static_cast<int>(i) + 1;
    // Whole strings, free of the MinGW release build's false -Wrestrict.
    t.FirstName[s] = std::string(1, 'A');
    t.LastName[s] = std::string(1, 'B');
    t.Points[s][1] = TenthsOf(sums[i]);
  }
  h.z.settings.SchoolName = "Gymnasium Nord";
  h.z.settings.SchoolStreet = ui::Cp("Hauptstraße 1");
  h.z.settings.SchoolCity = "12345 Musterstadt";
}

// Runs the title screen's menu with the keys already queued: the item
// chosen, then the keys of the cover sheet.
bool RunItem9(Harness& h) {
  return h.Run([&] { ShowTitle(h.z); });
}

std::vector<std::string> Lines(const Harness& h, size_t job) { return SplitLines(h.printer->jobs().at(job)); }

// True when some row of the screen shows text.
bool ScreenShows(const Harness& h, const std::string& text) {
  for (int r = 1; r <= 25; ++r)
    if (h.Row(r).find(text) != std::string::npos) return true;
  return false;
}

TEST(CoverSheet, MenuItemsLeadToTheirOwnPrintoutWhateverCameBefore) {
  // Entering the 9th student (or choosing the 9th file) leaves a 9 behind in
  // the entry screens' work fields, entering the basic data a 0; neither may
  // decide which printout the menu item opens.
  struct Case {
    int students;
    int item;
    bool cover;
  };
  const Case cases[] = {{1, 9, true}, {9, 9, true}, {9, 8, false}, {1, 8, false}};
  for (const Case& c : cases) {
    Harness h;
    testing::ShipSettings(h);
    testing::EnterBasicData(h, "Mathe", {"10"});
    for (int s = 1; s <= c.students; ++s) testing::EnterStudent(h, "S" + std::to_string(s), {"5"});
    testing::ChooseItem(h, 3, c.item);
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    ASSERT_EQ(h.z.exam.StudentCount, c.students);
    EXPECT_EQ(ScreenShows(h, "Unterprogramm >Deckblatt"), c.cover) << c.students << " " << c.item;
    EXPECT_EQ(ScreenShows(h, "Geben jetzt Sie bitte die Namen der fehlenden Schüler ein !"), !c.cover)
        << c.students << " " << c.item;
  }
}

TEST(CoverSheet, SheetByteForByte) {
  Harness h;
  SetTest(h, 45, 90, {45, 30, 10});  // grades 1, 3 and 6
  // The dates are kept from an earlier sheet of the run.
  h.z.cover.ReturnDate = "19.03.24";
  h.z.cover.SheetDate = "20.03.24";
  testing::ChooseItem(h, 3, 9);
  h.Type("Mathe");
  h.Keys({ui::kKeyEnter, ui::kKeyEnter});
  h.Type("90");
  // Enter through the remaining fields; Enter on the last ends the form.
  h.Keys({ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter});
  EXPECT_FALSE(RunItem9(h));
  EXPECT_EQ(h.dev.remaining(), 0u);
  ASSERT_EQ(h.printer->jobs().size(), 1u);
  EXPECT_EQ(h.printer->jobs()[0], Fixture("cover_sheet.prn"));
  EXPECT_EQ(h.z.cover.row, 4);
  EXPECT_EQ(h.dev.pauses(), 61);
}

TEST(CoverSheet, EmptyFieldsPrintTheirLabelsAndTheFormFeedComesLast) {
  Harness h;
  SetTest(h, 45, 90, {45});
  testing::ChooseItem(h, 3, 9);
  h.Keys({ui::kKeyEsc});
  EXPECT_FALSE(RunItem9(h));
  ASSERT_EQ(h.printer->jobs().size(), 1u);
  const std::string& job = h.printer->jobs()[0];
  EXPECT_EQ(job.find('\f'), job.size() - 1);
  const std::vector<std::string> lines = Lines(h, 0);
  EXPECT_EQ(lines[7], "     Fach : ");
  EXPECT_EQ(lines[9], ui::Cp("     Termin der Arbeit : 12.03.24    Rückgabe der Arbeit : "));
  EXPECT_EQ(lines[11], "     Zeitumfang : ");
  EXPECT_EQ(lines[28], "     Datum :        Unterschrift des Fachlehrers : ");
}

TEST(CoverSheet, GradeOneLimitAndCounts) {
  struct Case {
    int total, limit1;
    std::vector<double> sums;
    std::string limitLine, countLine;
  };
  const std::string b29(29, ' '), b5(5, ' ');
  const Case cases[] = {
      {45, 90, {45}, "     Note 1 ab  40.5 P.", b29 + " 1 " + b5 + " 0 " + b5 + " 0 " + b5 + " 0 " + b5 + " 0 " + b5 + " 0 "},
      {47, 85, {47, 0}, "     Note 1 ab  40 P.", b29 + " 1 " + b5 + " 0 " + b5 + " 0 " + b5 + " 0 " + b5 + " 0 " + b5 + " 1 "},
      // a two-digit count moves the rest of the line one column right
      {45, 90, std::vector<double>(12, 45), "     Note 1 ab  40.5 P.",
       b29 + " 12 " + b5 + " 0 " + b5 + " 0 " + b5 + " 0 " + b5 + " 0 " + b5 + " 0 "},
  };
  for (const Case& c : cases) {
    Harness h;
    SetTest(h, c.total, c.limit1, c.sums);
    testing::ChooseItem(h, 3, 9);
    h.Keys({ui::kKeyEsc});
    EXPECT_FALSE(RunItem9(h));
    ASSERT_EQ(h.printer->jobs().size(), 1u);
    const std::vector<std::string> lines = Lines(h, 0);
    EXPECT_EQ(lines[21], c.limitLine);
    EXPECT_EQ(lines[16], c.countLine);
  }
}

TEST(CoverSheet, CorrectedSchoolReachesTheFileOnlyWithTheNextWrite) {
  Harness h;
  testing::ShipSettings(h);
  ReadSettings(h.z.settings, h.z.dir);
  const std::string shipped = ReadFileBytes(h.z.dir / "NUTZER40.DAT");
  SetTest(h, 45, 90, {45});
  // Field 7, the city: erase "Musterstadt" and type a new one.
  testing::ChooseItem(h, 3, 9);
  h.Keys({ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter});
  for (int i = 0; i < 11; ++i) h.Keys({ui::kKeyBackspace});
  h.Type("Neustadt");
  h.Keys({ui::kKeyEnter});
  EXPECT_FALSE(RunItem9(h));
  // The next sheet of the run shows the corrected address and the other
  // fields as last entered.
  h.z.exam.Subject = "Physik";
  testing::ChooseItem(h, 3, 9);
  h.Keys({ui::kKeyEsc});
  EXPECT_FALSE(RunItem9(h));
  ASSERT_EQ(h.printer->jobs().size(), 2u);
  EXPECT_EQ(Lines(h, 0)[2], "     12345 Neustadt");
  EXPECT_EQ(Lines(h, 1)[2], "     12345 Neustadt");
  EXPECT_EQ(Lines(h, 1)[7], "     Fach : Physik");
  EXPECT_EQ(ReadFileBytes(h.z.dir / "NUTZER40.DAT"), shipped);

  WriteSettings(h.z.settings, h.z.dir);
  Settings again;
  ReadSettings(again, h.z.dir);
  EXPECT_EQ(again.SchoolCity, "12345 Neustadt");
}

}  // namespace
}  // namespace zeva
