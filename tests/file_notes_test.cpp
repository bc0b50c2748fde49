// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a test whose lines after the students are not all understood, or
// whose points no form takes: the test opens, and the notice says what was
// set aside or kept; the file stays as it is until the teacher saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "every_folder.h"
#include "base/fileio.h"
#include "files/exam_file.h"
#include "harness.h"
#include "menu_path.h"
#include "shell/shell.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using testing::Harness;

const fs::path kFixture = fs::path(ZEVA_SOURCE_DIR) / "tests" / "fixtures" / "three_columns.seq";

// A folder with the settings and a.seq: the fixture (2 tasks and a bonus,
// 2 students, 27 lines) with `after` behind its last line.
struct Folder : Harness {
  explicit Folder(const std::string& after, const std::string& points = "") {
    testing::ShipSettings(*this);
    std::string bytes = ReadFileBytes(kFixture);
    if (!points.empty()) bytes.replace(bytes.find(" .5 "), 4, points);
    file = bytes + after;
    WriteFileAtomic(tmp.path() / "a.seq", file);
  }
  // From the title screen: "Einlesen einer Datei", a.seq, then `then`.
  bool Open(std::initializer_list<uint16_t> then = {}) {
    Keys({ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyEnter, ui::kKeyEnter});
    Keys(then);
    try {
      RunZeva(z);
    } catch (const ui::ScriptEnd&) {
      return true;
    }
    return false;
  }
  // The notice's lines, without the blanks at their ends.
  std::vector<std::string> Notice() const {
    std::vector<std::string> lines;
    if (Row(5).find(" ZEVA-Hinweis ! ") == std::string::npos) return lines;
    for (int row = 7; row <= 24; ++row) {
      std::string line = Row(row, 13, 56);
      line.erase(line.find_last_not_of(' ') + 1);
      if (line.empty()) break;
      lines.push_back(line);
    }
    return lines;
  }
  std::string file;
};

const char kFooter1[] = "Beiseite Gelassenes bleibt in der Datei, bis Sie den";
const char kFooter2[] = "Test darüber speichern.";

TEST(FileNotes, TheTestOpensAndTheNoticeNamesWhatWasNotTaken) {
  struct Case {
    const char* after;
    std::vector<std::string> notice;
    bool absent = true;  // "fehlt 2" is taken
  } cases[] = {
      {"ZEVA-Zusatzdaten 1\r\nfehlt 9\r\nfehlt 2\r\n",
       {"Beim Einlesen von a.seq:", "Zeile 29: fehlt 9", "  Nummer außerhalb des Tests, beiseite gelassen", kFooter1,
        kFooter2}},
      {"ZEVA-Zusatzdaten 1\r\nfehlt 2\r\nnotensystem quatsch\r\n",
       {"Beim Einlesen von a.seq:", "Zeile 30: notensystem quatsch", "  nicht lesbar, beiseite gelassen",
        "  es gelten ganze Noten", kFooter1, kFooter2}},
      {"fehlt 2\r\nnoch etwas\r\n",
       {"Beim Einlesen von a.seq:", "Zeile 28: fehlt 2", "  und 1 weitere Zeilen ohne Kennzeile: nicht gelesen",
        kFooter1, kFooter2},
       false},
      {"ZEVA-Zusatzdaten 2\r\nfehlt 2\r\nbemerkung 2 sauber\r\n",
       {"Beim Einlesen von a.seq:", "Zeile 28: ZEVA-Zusatzdaten 2", "  aus einer späteren Fassung: nur Bekanntes ist gelesen",
        "Zeile 30: bemerkung 2 sauber", "  unbekannt: bleibt beim Speichern erhalten"}},
      {"ZEVA-Zusatzdaten 1\r\nfehlt 2\r\nmaximum 1 8.5\r\n",
       {"Beim Einlesen von a.seq:", "Zeile 15:  10", "  Höchstpunkte Nr. 1 passen nicht zu \"maximum 1 8.5\"",
        "  es gilt 10, wie die Zeile sagt", kFooter1, kFooter2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    Folder f(c.after);
    ASSERT_TRUE(f.Open());
    EXPECT_EQ(f.Notice(), c.notice);
    EXPECT_EQ(f.z.exam.StudentCount, 2);
    EXPECT_EQ(f.z.exam.Mark[2] == StudentMark::Absent, c.absent) << "the lines understood are taken";
    EXPECT_EQ(f.z.exam.Grading, GradingSystem::Whole);
    EXPECT_EQ(f.z.exam.MaxTenths(1), 100);
    EXPECT_EQ(ReadFileBytes(f.tmp.path() / "a.seq"), f.file) << "opening changes no file";
  }
}

// Saved over, the file holds what the test holds: what was set aside is
// gone, what was kept is there, and it opens without a notice of the first.
TEST(FileNotes, ASaveOverTheFileLeavesOutWhatWasSetAside) {
  Folder f("ZEVA-Zusatzdaten 1\r\nfehlt 9\r\nfehlt 2\r\nbemerkung 1 gut\r\n");
  ASSERT_TRUE(f.Open({ui::kKeyEsc}));  // the notice
  f.Keys({ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyDown, ui::kKeyEnter});
  f.Type("a");
  f.Keys({ui::kKeyEnter, testing::kKeyJa, ui::kKeyEnter});
  ASSERT_TRUE(f.Open());
  const std::string saved = ReadFileBytes(f.tmp.path() / "a.seq");
  EXPECT_EQ(saved.substr(saved.find("ZEVA-Zusatzdaten")), "ZEVA-Zusatzdaten 1\r\nfehlt 2\r\nbemerkung 1 gut\r\n");
  Folder again(saved.substr(ReadFileBytes(kFixture).size()));
  ASSERT_TRUE(again.Open());
  EXPECT_EQ(again.Notice(), (std::vector<std::string>{"Beim Einlesen von a.seq:", "Zeile 30: bemerkung 1 gut",
                                                      "  unbekannt: bleibt beim Speichern erhalten"}));
}

// A negative point, which no form takes, is said when the file is opened,
// and the grid shows it as the CSV writes it.
TEST(FileNotes, ANegativePointIsSaidAndShownWithItsSign) {
  Folder f("", " -.5 ");
  ASSERT_TRUE(f.Open());
  EXPECT_EQ(f.Notice(), (std::vector<std::string>{"Beim Einlesen von a.seq:", "Zeile 21:  -.5",
                                                  "  negative Punkte: Schüler 1, Aufgabe 2",
                                                  "  kein Formular nimmt sie an"}));
  ASSERT_EQ(f.z.exam.Points[1][2], Tenths(-5));

  Folder grid("", " -.5 ");
  grid.Keys({ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEsc});
  testing::ChooseItem(grid, 1, 6);
  ASSERT_TRUE(grid.Run([&] { RunZeva(grid.z); }));
  bool shown = false;
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(grid.Row(row).find("0,-5"), std::string::npos) << grid.Row(row);
    shown = shown || grid.Row(row).find(" -0,5") != std::string::npos;
  }
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace zeva
