// SPDX-License-Identifier: GPL-3.0-or-later
// The grade book along the user's path: from the title screen with F2 a new
// book takes the students of the test in memory, the test's grades, a
// column of oral marks with an absence and a refused value; the file on disk
// holds every taken cell, the overview the proposals, and the conference
// list comes from the command line as a CSV file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "every_folder.h"
#include "base/cp437.h"
#include "core/gradebook.h"
#include "gradebook/book_file.h"
#include "harness.h"
#include "shell/export_command.h"
#include "shell/shell.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using testing::Harness;

std::string FileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A new book's file keeps the umlauts of its subject, and the F2 list shows
// it so; a second new book of the name is refused.
TEST(GradeBookScreens, ANewBookIsNamedWithItsUmlautsAndNeverMadeTwice) {
  Harness h;
  testing::ShipSettings(h);
  const auto newBook = [](Harness& in, bool leave) {
    in.Keys({ui::kKeyF2, ui::kKeyEnter});
    for (const char* line : {"7b", "Französisch", "2026/27", ""}) {
      in.Type(line);
      in.Keys({ui::kKeyEnter});
    }
    in.Keys({ui::kKeyEnter});
    if (leave) in.Keys({ui::kKeyEsc});
  };
  newBook(h, true);
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  const fs::path book = h.tmp.path() / "7b_Französisch_2026-27.notenbuch";
  ASSERT_TRUE(fs::exists(book));
  const std::string bytes = FileText(book);
  Harness again;
  again.z.dir = h.tmp.path();
  again.Keys({ui::kKeyF2});
  ASSERT_TRUE(again.Run([&] { RunZeva(again.z); }));
  std::string screen;
  for (int r = 1; r <= 25; ++r) screen += again.Row(r) + "\n";
  EXPECT_NE(screen.find("7b_Französisch_2026-27.notenbuch"), std::string::npos) << screen;
  Harness third;
  third.z.dir = h.tmp.path();
  newBook(third, false);
  ASSERT_TRUE(third.Run([&] { RunZeva(third.z); }));
  screen.clear();
  for (int r = 1; r <= 25; ++r) screen += third.Row(r) + "\n";
  EXPECT_NE(screen.find("gibt es schon"), std::string::npos) << screen;
  EXPECT_EQ(FileText(book), bytes);
}

TEST(GradeBookScreens, ATestAndOralMarksFromTheTitleScreen) {
  Harness h;
  testing::ShipSettings(h);
  fs::copy_file(fs::path(ZEVA_SOURCE_DIR) / "tests" / "fixtures" / "three_columns.seq", h.tmp.path() / "ka1.seq");
  // Open the test: Dateiverwaltung, Einlesen, the first file.
  h.Keys({ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyEnter, ui::kKeyEnter});
  // F2: a new book with the test's two students.
  h.Keys({ui::kKeyF2, ui::kKeyEnter});
  for (const char* line : {"7b", "Mathematik", "2026/27", "Frau Jäger"}) {
    h.Type(line);
    h.Keys({ui::kKeyEnter});
  }
  h.Keys({ui::kKeyEnter, testing::kKeyJa});
  // T: the test's grades into Klassenarbeiten, counting double; the test
  // of March 2024 is from another school year than the book's, which is
  // said and answered j.
  h.Type("t");
  h.Keys({testing::kKeyJa});
  h.Keys({ui::kKeyEnter});
  h.Type("2");
  h.Keys({ui::kKeyEnter, ui::kKeyEnter});
  // N: an oral mark in Sonstige Mitarbeit: Müller 2-, a refused 7 for Weiß,
  // then Weiß absent.
  h.Type("n");
  h.Keys({ui::kKeyDown, ui::kKeyEnter});
  h.Keys({ui::kKeyEnter});  // "mündlich"
  h.Type("01.10.2026");
  h.Keys({ui::kKeyEnter, ui::kKeyEnter});
  h.Type("2-");
  h.Keys({ui::kKeyEnter});
  h.Type("7");
  h.Keys({ui::kKeyEnter});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_NE(h.Row(22).find("\"7\" ist keine Note"), std::string::npos) << h.Row(22);
  EXPECT_NE(h.Row(22).find("nichts übernommen"), std::string::npos) << h.Row(22);
  EXPECT_GT(h.dev.beeps(), 0);
  // Each run starts at the title screen: F2 leads to the open book, V to
  // the oral mark again, where Weiß is marked absent.
  h.Keys({ui::kKeyF2});
  h.Type("v");
  h.Keys({ui::kKeyDown, ui::kKeyEnter, ui::kKeyDown});
  h.Type("f");
  h.Keys({ui::kKeyEsc});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));

  // The file holds every taken cell.
  const fs::path file = h.tmp.path() / "7b_Mathematik_2026-27.notenbuch";
  ASSERT_TRUE(fs::exists(file));
  const GradeBook b = gradebook::ReadBook(file);
  ASSERT_EQ(b.Students.size(), 2u);
  EXPECT_EQ(b.Students[0].LastName, "Müller");
  EXPECT_EQ(b.Teacher, "Frau Jäger");
  ASSERT_EQ(b.Marks.size(), 2u);
  EXPECT_EQ(b.Marks[0].Source.File, "ka1.seq");
  EXPECT_EQ(b.Marks[0].Weight, 2);
  EXPECT_EQ(b.Marks[0].Entries.at(b.Students[0].Id).Value, "5");
  EXPECT_EQ(b.Marks[0].Entries.at(b.Students[1].Id).Value, "1");
  EXPECT_EQ(b.Marks[1].Entries.at(b.Students[0].Id).Value, "2-");
  EXPECT_TRUE(b.Marks[1].Entries.at(b.Students[1].Id).Absent);

  // The overview: Müller (5 + 2-) / 2 = 3,67 -> 4; Weiß only the test, and
  // Sonstige Mitarbeit left out: 1.
  EXPECT_NE(h.Row(1).find("Notenbuch 7b Mathematik 2026/27 - 1. Halbjahr - Frau Jäger"), std::string::npos) << h.Row(1);
  EXPECT_NE(h.Row(4).find("Müller, Anna"), std::string::npos) << h.Row(4);
  EXPECT_NE(h.Row(4).find("5,00   2,33   3,67  4"), std::string::npos) << h.Row(4);
  EXPECT_NE(h.Row(5).find("1,00      -   1,00  1"), std::string::npos) << h.Row(5);
  EXPECT_NE(h.Row(20).find("Klassenarbeiten 50 %, Sonstige Mitarbeit 50 %"), std::string::npos) << h.Row(20);

  // Z: the teacher's grade 3 for Müller differs from the proposal and is marked.
  h.Keys({ui::kKeyF2});
  h.Type("z");
  h.Type("3");
  h.Keys({ui::kKeyEnter});
  h.Type("9");
  h.Keys({ui::kKeyEnter});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_NE(h.Row(22).find("\"9\" ist keine Zeugnisnote"), std::string::npos) << h.Row(22);
  h.Keys({ui::kKeyF2, ui::kKeyEsc, ui::kKeyF2});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_NE(h.Row(4).find("4         3   ◄ weicht ab"), std::string::npos) << h.Row(4);
  // The title screen names the open book.
  h.Keys({ui::kKeyEsc});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_NE(h.Row(24).find("F2: Notenbuch 7b Mathematik 2026/27"), std::string::npos) << h.Row(24);

  // The conference list from the command line.
  const fs::path csv = h.tmp.path() / "liste.csv";
  const std::string in = file.string(), outName = csv.string();
  const char* args[] = {"--notenliste", in.c_str(), "-o", outName.c_str()};
  std::FILE* devnull = std::fopen("/dev/null", "w");
  EXPECT_EQ(RunExportCommand(args, devnull, devnull), 0);
  std::fclose(devnull);
  const std::string table = FileText(csv);
  EXPECT_NE(table.find("1;Müller;Anna;5,00;2,33;3,67;\"=\"\"4\"\"\";\"=\"\"3\"\"\";ja;\r\n"), std::string::npos) << table;
  EXPECT_NE(table.find("2;Weiß;Jörg;1,00;;1,00;\"=\"\"1\"\"\";;;\r\n"), std::string::npos) << table;
}

TEST(GradeBookScreens, TheCommandRefusesWhatItCannotRead) {
  testing::TempDir dir;
  std::ofstream(dir.path() / "kaputt.notenbuch") << "{\"format\": \"zeva-notenbuch\", \"version\": 9}";
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {{"--notenliste"}, 2},
      {{"--notenliste", (dir.path() / "fehlt.notenbuch").string(), "-o", (dir.path() / "a.pdf").string()}, 1},
      {{"--notenliste", (dir.path() / "kaputt.notenbuch").string(), "-o", (dir.path() / "a.csv").string()}, 1},
      {{"--notenliste", (dir.path() / "kaputt.notenbuch").string(), "-o", (dir.path() / "a.txt").string()}, 1},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv;
    for (const std::string& a : c.args) argv.push_back(a.c_str());
    std::FILE* devnull = std::fopen("/dev/null", "w");
    EXPECT_EQ(RunExportCommand(argv, devnull, devnull), c.status) << c.args.back();
    std::fclose(devnull);
  }
  EXPECT_FALSE(fs::exists(dir.path() / "a.csv"));
  EXPECT_FALSE(fs::exists(dir.path() / "a.pdf"));
}

}  // namespace
}  // namespace zeva
