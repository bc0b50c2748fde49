// SPDX-License-Identifier: GPL-3.0-or-later
// The grade file and the grade books along the user's path: the teacher's
// learning groups read into grade books and read again (a student left, one
// joined), grades from a test and oral marks, report grades in grades and
// Notenpunkte, the one list of checks, and the file written back differing
// from what was read only in the teacher's grades and their time stamps
// (compared with jq). A file of another school year, a damaged and a too
// large one are said and change nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "every_folder.h"
#include "base/cp437.h"
#include "core/gradebook.h"
#include "gradebook/book_file.h"
#include "gradebook/grade_file_screen.h"
#include "harness.h"
#include "run_program.h"
#include "shell/shell.h"
#include "store/gradebook_format.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using testing::Harness;
using testing::Shell;

const fs::path kFixture = fs::path(ZEVA_SOURCE_DIR) / "tests/fixtures/grade_file/enm_rev2.json";

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Put(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The fixture for the school year and half-year of today, changed by a jq
// filter.
std::string GradeFileOfNow(const std::string& filter = ".") {
  const gradebook::SchoolTime now = gradebook::SchoolTimeNow();
  return Shell("jq '.schuljahr = " + std::to_string(now.Year) + " | .aktuellerAbschnitt = " + std::to_string(now.Half) +
               " | " + filter + "' " + Quote(kFixture));
}

// Every row of the screen, one after the other (UTF-8).
std::string ScreenText(const Harness& h) {
  std::string all;
  for (int r = 1; r <= 25; ++r) all += h.Row(r) + "\n";
  return all;
}

// The leaves whose values differ between two JSON files, as
// "schueler.0.leistungsdaten.0.note", sorted, one blank between them.
std::string DifferingLeaves(const fs::path& a, const fs::path& b) {
  const std::string program =
      "def leaves: [paths(type != \"object\" and type != \"array\")];"
      " $a[0] as $x | $b[0] as $y"
      " | [(($x | leaves) + ($y | leaves) | unique)[]"
      "    | select(. as $p | ($x | getpath($p)) != ($y | getpath($p)))]"
      " | map(map(tostring) | join(\".\")) | sort | join(\" \")";
  std::string out = Shell("jq -nr --slurpfile a " + Quote(a) + " --slurpfile b " + Quote(b) + " '" + program + "' 2>&1");
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string Jq(const fs::path& file, const std::string& filter) {
  std::string out = Shell("jq -r '" + filter + "' " + Quote(file));
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

int BookFiles(const fs::path& dir) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir)) n += e.path().extension() == ".notenbuch";
  return n;
}

// The first list of F2 with no book open ("Neues Notenbuch", the books,
// "Notendatei einlesen", "Notendatei schreiben"): entry after the books,
// then the file.
void GradeFileEntry(Harness& h, int entry) {
  h.Keys({ui::kKeyF2});
  for (int i = 0; i < BookFiles(h.tmp.path()) + entry; ++i) h.Keys({ui::kKeyDown});
  h.Keys({ui::kKeyEnter, ui::kKeyEnter});
}
void ReadTheFile(Harness& h) { GradeFileEntry(h, 1); }

TEST(GradeFileBooks, SchoolYearAndHalfOfADate) {
  struct Case {
    int year, month, schoolYear, half;
  } cases[] = {{2026, 8, 2026, 1}, {2027, 1, 2026, 1}, {2027, 2, 2026, 2}, {2027, 7, 2026, 2}, {2026, 12, 2026, 1}};
  for (const Case& c : cases) {
    const gradebook::SchoolTime t = gradebook::SchoolTimeOf(c.year, c.month);
    EXPECT_EQ(t.Year, c.schoolYear) << c.year << "-" << c.month;
    EXPECT_EQ(t.Half, c.half) << c.year << "-" << c.month;
  }
}

TEST(GradeFileBooks, FromTheFileToTheBooksAndBack) {
  Harness h;
  testing::ShipSettings(h);
  const fs::path gradeFile = h.tmp.path() / "notendatei.json";
  Put(gradeFile, GradeFileOfNow());

  // Read: the file's teacher (Müller) teaches 7b Mathematik and the course
  // M-GK1; Schmitz's Deutsch and E-LK1 become no books.
  ReadTheFile(h);
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  std::string screen = ScreenText(h);
  EXPECT_NE(screen.find("7b Mathematik "), std::string::npos) << screen;
  EXPECT_NE(screen.find("neu, 3 Schüler"), std::string::npos) << screen;
  EXPECT_NE(screen.find("M-GK1 Mathematik "), std::string::npos) << screen;
  EXPECT_EQ(BookFiles(h.tmp.path()), 2);
  const gradebook::SchoolTime now = gradebook::SchoolTimeNow();
  const std::string year = std::to_string(now.Year) + "-" + std::to_string((now.Year + 1) % 100);
  const fs::path classBook = h.tmp.path() / ("7b_Mathematik_" + year + ".notenbuch");
  const fs::path courseBook = h.tmp.path() / ("M-GK1_Mathematik_" + year + ".notenbuch");
  ASSERT_TRUE(fs::exists(classBook)) << classBook;
  ASSERT_TRUE(fs::exists(courseBook)) << courseBook;
  {
    const GradeBook b = gradebook::ReadBook(classBook);
    ASSERT_EQ(b.Students.size(), 3u);
    EXPECT_EQ(b.Students[0].ExternalId, "1001");
    EXPECT_EQ(b.Students[0].LastName, "Özdemir");
    EXPECT_EQ(b.Students[0].FirstName, "Ayşe");
    EXPECT_EQ(b.Students[0].ReportGrade[static_cast<size_t>(now.Half - 1)], "2-");  // the file's grade
    EXPECT_EQ(b.Rule.Scale, BookScale::Grades);
    EXPECT_TRUE(AllowedGrade(b, "3+"));
    EXPECT_TRUE(AllowedGrade(b, "AT"));
    EXPECT_FALSE(AllowedGrade(b, "7"));
    const GradeBook c = gradebook::ReadBook(courseBook);
    EXPECT_EQ(c.Rule.Scale, BookScale::Notenpunkte);
    EXPECT_TRUE(AllowedGrade(c, "13"));
    EXPECT_TRUE(AllowedGrade(c, "NT"));
    EXPECT_FALSE(AllowedGrade(c, "2+"));
  }

  // The school's next file: Özdemir has left, Yildiz joined the 7b. Read
  // again, the books are matched, not doubled.
  const std::string again = GradeFileOfNow(
      "(.schueler[] | select(.id == 1003)) as $w | del(.schueler[] | select(.id == 1001))"
      " | .schueler += [$w | .id = 1004 | .nachname = \"Yildiz\" | .vorname = \"Deniz\""
      " | .leistungsdaten = [.leistungsdaten[] | select(.lerngruppenID == 100) | .id = 30061 | .teilleistungen = []]]");
  Put(gradeFile, again);
  ReadTheFile(h);
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  screen = ScreenText(h);
  // The line longer than the notice goes on in the next.
  EXPECT_NE(testing::BoxText(h.kit.screen(), "ZEVA-Hinweis").find("7b Mathematik 2026/27: vorhanden, 1 neu dazu, 1 abgegangen"),
            std::string::npos)
      << screen;
  EXPECT_EQ(BookFiles(h.tmp.path()), 2);
  {
    const GradeBook b = gradebook::ReadBook(classBook);
    ASSERT_EQ(b.Students.size(), 4u);
    EXPECT_TRUE(b.Students[0].Left);
    EXPECT_EQ(b.Students[3].ExternalId, "1004");
    EXPECT_FALSE(b.Students[3].JoinedOn.empty());
  }

  // The course in Notenpunkte: a grade of the catalogue's form is refused,
  // 12 points and the special mark NT are taken.
  h.Keys({ui::kKeyF2, ui::kKeyDown, ui::kKeyDown, ui::kKeyEnter});
  h.Type("z2+");
  h.Keys({ui::kKeyEnter});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_NE(h.Row(22).find("ist keine Zeugnisnote"), std::string::npos) << h.Row(22);
  h.Keys({ui::kKeyF2});
  h.Type("z");
  h.Keys({ui::kKeyDel});
  h.Type("12");
  h.Keys({ui::kKeyEnter});
  h.Type("NT");
  h.Keys({ui::kKeyEnter, ui::kKeyEsc, ui::kKeyEsc});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  {
    const GradeBook c = gradebook::ReadBook(courseBook);
    EXPECT_EQ(c.Students[0].ReportGrade[static_cast<size_t>(now.Half - 1)], "12");
    EXPECT_EQ(c.Students[1].ReportGrade[static_cast<size_t>(now.Half - 1)], "NT");
  }

  // ZEVA started again in the folder: a test of Brühl and Weiß, its grades
  // and an oral mark into the 7b's book.
  Harness h2;
  for (const auto& e : fs::directory_iterator(h.tmp.path())) fs::copy_file(e.path(), h2.tmp.path() / e.path().filename());
  std::string test = Bytes(fs::path(ZEVA_SOURCE_DIR) / "tests/fixtures/three_columns.seq");
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"M\x81ller", "Br\x81hl"}, {"Anna", "Jonas"}, {"J\x94rg", "Lena"}}) {
    const size_t at = test.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    test.replace(at, from.size(), to);
  }
  Put(h2.tmp.path() / "ka1.seq", test);
  const fs::path classBook2 = h2.tmp.path() / classBook.filename();
  h2.Keys({ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyEnter, ui::kKeyEnter});
  h2.Keys({ui::kKeyF2, ui::kKeyDown, ui::kKeyEnter});
  h2.Type("t");
  h2.Keys({testing::kKeyJa});  // the test is from another school year than the book
  h2.Keys({ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter});
  h2.Type("n");
  h2.Keys({ui::kKeyDown, ui::kKeyEnter, ui::kKeyEnter});
  h2.Type("10.12.2026");
  h2.Keys({ui::kKeyEnter, ui::kKeyEnter, ui::kKeyDown});
  h2.Type("2");
  h2.Keys({ui::kKeyEnter});
  h2.Type("4");
  h2.Keys({ui::kKeyEnter, ui::kKeyEsc});
  ASSERT_TRUE(h2.Run([&] { RunZeva(h2.z); }));
  screen = ScreenText(h2);
  EXPECT_NE(screen.find("Özdemir"), std::string::npos) << screen;
  EXPECT_NE(screen.find("(abg.)"), std::string::npos) << screen;
  EXPECT_NE(screen.find("E Notendatei"), std::string::npos) << screen;
  const GradeBook b = gradebook::ReadBook(classBook2);
  ASSERT_EQ(b.Marks.size(), 2u);
  const BookResults r(b);
  const Period half = now.Half == 1 ? Period::FirstHalf : Period::SecondHalf;
  ASSERT_TRUE(r.ProposalOf(1, half).Any);
  ASSERT_TRUE(r.ProposalOf(2, half).Any);
  const std::string bruehl = std::to_string(r.ProposalOf(1, half).Grade);
  const std::string weiss = r.ProposalOf(2, half).Grade == 1 ? "3" : "1";

  // Report grades: Brühl the proposal, Weiß another grade; then E, write:
  // the one list says who has no grade and whose grade differs.
  h2.Keys({ui::kKeyF2});
  h2.Type("z");
  h2.Keys({ui::kKeyDown});
  h2.Type(bruehl);
  h2.Keys({ui::kKeyEnter});
  h2.Type(weiss);
  h2.Keys({ui::kKeyEnter, ui::kKeyEsc});
  h2.Type("e");
  h2.Keys({ui::kKeyDown, ui::kKeyEnter, ui::kKeyEnter});
  ASSERT_TRUE(h2.Run([&] { RunZeva(h2.z); }));
  screen = ScreenText(h2);
  EXPECT_NE(screen.find("Vor dem Schreiben der Notendatei"), std::string::npos) << screen;
  // The list's frame closes within the 80 columns.
  for (int row = 1; row <= 25; ++row) {
    if (h2.Row(row).find("Vor dem Schreiben") != std::string::npos) {
      EXPECT_NE(h2.Row(row).find("╗"), std::string::npos) << h2.Row(row);
    }
  }
  EXPECT_NE(screen.find("Yildiz"), std::string::npos) << screen;
  EXPECT_NE(screen.find("noch keine Zeugnisnote"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Weiß, Lena (7b Mathematik): " + weiss + " weicht vom Vorschlag"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Brühl"), std::string::npos) << screen;
  const fs::path gradeFile2 = h2.tmp.path() / "notendatei.json";
  EXPECT_EQ(Bytes(gradeFile2), again);  // nothing written yet

  h2.Keys({ui::kKeyF2});
  h2.Type("e");
  h2.Keys({ui::kKeyDown, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter, testing::kKeyJa});
  ASSERT_TRUE(h2.Run([&] { RunZeva(h2.z); }));
  screen = ScreenText(h2);
  EXPECT_NE(screen.find("Notendatei geschrieben"), std::string::npos) << screen;
  // Without encryption ZEVA keeps no copy of the grade file.
  for (const auto& e : fs::directory_iterator(h2.tmp.path())) EXPECT_NE(e.path().extension(), ".age") << e.path();

  // The file differs from what was read only in the teacher's four grades
  // and their time stamps.
  const fs::path before = h2.tmp.path() / "before.json";
  Put(before, again);
  EXPECT_EQ(DifferingLeaves(before, gradeFile2),
            "schueler.0.leistungsdaten.0.note schueler.0.leistungsdaten.0.tsNote "
            "schueler.1.leistungsdaten.0.note schueler.1.leistungsdaten.0.tsNote "
            "schueler.2.leistungsdaten.0.note schueler.2.leistungsdaten.0.tsNote "
            "schueler.3.leistungsdaten.0.note schueler.3.leistungsdaten.0.tsNote");
  EXPECT_EQ(Jq(gradeFile2, "[.schueler[] | .leistungsdaten[0].note // \"-\"] | join(\" \")"),
            bruehl + " " + weiss + " 2+ NT -");
  EXPECT_EQ(Jq(gradeFile2, ".schueler[0].leistungsdaten[0].tsNote | test(\"^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}[.][0-9]{3}$\")"),
            "true");
  // Brühl's AT in Schmitz's Deutsch is his, and stays.
  EXPECT_EQ(Jq(gradeFile2, ".schueler[0].leistungsdaten[1].note"), "AT");
}

// The absences of the subject and a partial grade, typed for one student
// from the report grades' column (F3), go back into the file, and nothing
// else does; a grade outside the file's catalogue is refused there.
TEST(GradeFileBooks, AbsencesAndAPartialGradeGoBackAsTheTeacherGaveThem) {
  Harness h;
  testing::ShipSettings(h);
  const fs::path gradeFile = h.tmp.path() / "notendatei.json";
  const std::string handedOut = GradeFileOfNow();
  Put(gradeFile, handedOut);
  ReadTheFile(h);
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));

  // The 7b's book, Z, F3 on Özdemir: the file's 2 hours (0 unexcused) and
  // its partial grade "Klassenarbeit" of 12 October with a 2.
  h.Keys({ui::kKeyF2, ui::kKeyDown, ui::kKeyEnter});
  h.Type("z");
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_NE(h.Row(4).find("Fehlst. 2 (0)  Teilnoten 0/1"), std::string::npos) << h.Row(4);
  EXPECT_NE(h.Row(24).find("F3 Fehlstunden/Teilleistungen  Esc fertig"), std::string::npos) << h.Row(24);
  h.Keys({ui::kKeyF2, ui::kKeyDown, ui::kKeyEnter});
  h.Type("z");
  h.Keys({ui::kKeyF3});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  std::string screen = ScreenText(h);
  EXPECT_NE(screen.find("Özdemir, Ay"), std::string::npos) << screen;
  EXPECT_NE(h.Row(6).find("2 (0)"), std::string::npos) << h.Row(6);
  EXPECT_NE(h.Row(9).find("Klassenarbeit"), std::string::npos) << h.Row(9);
  EXPECT_NE(h.Row(9).find("2026-10-12"), std::string::npos) << h.Row(9);
  EXPECT_NE(h.Row(24).find("Esc fertig"), std::string::npos) << h.Row(24);

  // 7 hours, of which 9 unexcused, is refused; then 6 of which 2. The
  // partial grade: "7" is no grade of the catalogue, "2-" is.
  h.Keys({ui::kKeyF2, ui::kKeyDown, ui::kKeyEnter});
  h.Type("z");
  h.Keys({ui::kKeyF3, ui::kKeyEnter});
  h.Type("7");
  h.Keys({ui::kKeyEnter});
  h.Type("9");
  h.Keys({ui::kKeyEnter});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_NE(h.Row(22).find("Mehr unentschuldigte Stunden als Fehlstunden"), std::string::npos) << h.Row(22);
  h.Keys({ui::kKeyF2, ui::kKeyDown, ui::kKeyEnter});
  h.Type("z");
  h.Keys({ui::kKeyF3, ui::kKeyEnter});
  h.Type("6");
  h.Keys({ui::kKeyEnter});
  h.Type("2");
  h.Keys({ui::kKeyEnter, ui::kKeyDown, ui::kKeyEnter});
  h.Type("7");
  h.Keys({ui::kKeyEnter});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_NE(h.Row(22).find("steht nicht im Notenkatalog"), std::string::npos) << h.Row(22);
  EXPECT_NE(h.Row(6).find("6 (2)"), std::string::npos) << h.Row(6);
  h.Keys({ui::kKeyF2, ui::kKeyDown, ui::kKeyEnter});
  h.Type("z");
  h.Keys({ui::kKeyF3, ui::kKeyDown, ui::kKeyEnter});
  h.Type("2-");
  h.Keys({ui::kKeyEnter, ui::kKeyEsc, ui::kKeyEsc});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  const gradebook::SchoolTime now = gradebook::SchoolTimeNow();
  const std::string year = std::to_string(now.Year) + "-" + std::to_string((now.Year + 1) % 100);
  const fs::path classBook = h.tmp.path() / ("7b_Mathematik_" + year + ".notenbuch");
  {
    // Kept in the book beside what the file said, and read back alike.
    const GradeBook b = gradebook::ReadBook(classBook);
    const FileEntries& e = b.Students[0].FromFile[static_cast<size_t>(now.Half - 1)];
    EXPECT_EQ(e.FileAbsences, 2);
    EXPECT_EQ(e.Absences, 6);
    EXPECT_EQ(e.Unexcused, 2);
    ASSERT_EQ(e.Parts.size(), 1u);
    EXPECT_EQ(e.Parts[0].FileGrade, "2");
    EXPECT_EQ(e.Parts[0].Grade, "2-");
    EXPECT_EQ(ParseGradeBook(GradeBookBytes(b)), b);
  }

  // Written: exactly the three values and their time stamps differ.
  h.Keys({ui::kKeyF2, ui::kKeyDown, ui::kKeyEnter});
  h.Type("e");
  h.Keys({ui::kKeyDown, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter, testing::kKeyJa});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_NE(ScreenText(h).find("Notendatei geschrieben"), std::string::npos) << ScreenText(h);
  const fs::path before = h.tmp.path() / "vorher.txt";  // no grade file for the chooser
  Put(before, handedOut);
  EXPECT_EQ(DifferingLeaves(before, gradeFile),
            "schueler.0.leistungsdaten.0.fehlstundenFach schueler.0.leistungsdaten.0.fehlstundenUnentschuldigtFach "
            "schueler.0.leistungsdaten.0.teilleistungen.0.note schueler.0.leistungsdaten.0.teilleistungen.0.tsNote "
            "schueler.0.leistungsdaten.0.tsFehlstundenFach schueler.0.leistungsdaten.0.tsFehlstundenUnentschuldigtFach");
  EXPECT_EQ(Jq(gradeFile, "[.schueler[0].leistungsdaten[0] | .fehlstundenFach, .fehlstundenUnentschuldigtFach,"
                          " .teilleistungen[0].note] | map(tostring) | join(\" \")"),
            "6 2 2-");

  // Read again, the file's values are the new ones and the teacher's stay;
  // written again, nothing changes.
  const std::string written = Bytes(gradeFile);
  ReadTheFile(h);
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  h.Keys({ui::kKeyF2, ui::kKeyDown, ui::kKeyEnter});
  h.Type("e");
  h.Keys({ui::kKeyDown, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_NE(ScreenText(h).find("0 Einträge in notendatei.json schreiben"), std::string::npos) << ScreenText(h);
  EXPECT_EQ(Bytes(gradeFile), written);
}

// In a course of Notenpunkte a partial grade is shown and typed in points
// and goes back as the catalogue's grade.
TEST(GradeFileBooks, APartialGradeInNotenpunkteGoesBackAsTheCataloguesGrade) {
  Harness h;
  testing::ShipSettings(h);
  const fs::path gradeFile = h.tmp.path() / "notendatei.json";
  Put(gradeFile, GradeFileOfNow(".schueler[3].leistungsdaten[0].teilleistungen = [{\"id\": 60011, \"artID\": 2,"
                                " \"datum\": \"2026-11-05\", \"bemerkung\": null, \"note\": \"3+\"}]"));
  ReadTheFile(h);
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  // M-GK1, Krüger: the file's 3+ shows as 9 points; "2+" is refused, 12 taken.
  h.Keys({ui::kKeyF2, ui::kKeyDown, ui::kKeyDown, ui::kKeyEnter});
  h.Type("z");
  h.Keys({ui::kKeyF3, ui::kKeyDown, ui::kKeyEnter});
  h.Type("2+");
  h.Keys({ui::kKeyEnter});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_NE(h.Row(3).find("Krüger"), std::string::npos) << h.Row(3);
  EXPECT_NE(h.Row(9).find("Sonstige Mitarbeit"), std::string::npos) << h.Row(9);
  EXPECT_EQ(h.Row(9).substr(43, 3), "9  ") << h.Row(9);
  EXPECT_NE(h.Row(22).find("steht nicht im Notenkatalog"), std::string::npos) << h.Row(22);
  h.Keys({ui::kKeyF2, ui::kKeyDown, ui::kKeyDown, ui::kKeyEnter});
  h.Type("z");
  h.Keys({ui::kKeyF3, ui::kKeyDown, ui::kKeyEnter});
  h.Type("12");
  h.Keys({ui::kKeyEnter, ui::kKeyEsc, ui::kKeyEsc});
  h.Type("e");
  h.Keys({ui::kKeyDown, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter, testing::kKeyJa});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_NE(ScreenText(h).find("Notendatei geschrieben"), std::string::npos) << ScreenText(h);
  EXPECT_EQ(Jq(gradeFile, ".schueler[3].leistungsdaten[0].teilleistungen[0].note"), "2+");
}

TEST(GradeFileBooks, AFileThatCannotBeTakenIsSaidAndChangesNothing) {
  const gradebook::SchoolTime now = gradebook::SchoolTimeNow();
  struct Case {
    const char* name;
    std::string file;   // the grade file's name
    int bytes;          // > 0: a file of so many MB of blanks; else the fixture changed by filter
    std::string filter;
    std::string said;
  } cases[] = {
      {"another school year", "notendatei.json", 0, ".schuljahr = " + std::to_string(now.Year - 1),
       std::to_string(now.Year - 1) + "/" + std::to_string(now.Year % 100 + 100).substr(1) + ", nicht von diesem"},
      {"damaged", "notendatei.json", 0, "", "nicht lesbar"},
      {"100 MB", "notendatei.json.gz", 100, "", "größer als 64 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    testing::ShipSettings(h);
    const fs::path file = h.tmp.path() / c.file;
    if (c.bytes > 0) {
      Put(file, "");
      fs::resize_file(file, static_cast<uintmax_t>(c.bytes) << 20);
    } else if (c.filter.empty()) {
      Put(file, GradeFileOfNow().substr(0, 500));
    } else {
      Put(file, GradeFileOfNow(c.filter));
    }
    const std::string bytes = Bytes(file);
    ReadTheFile(h);
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    const std::string screen = ScreenText(h);
    EXPECT_NE(screen.find(c.said), std::string::npos) << screen;
    EXPECT_EQ(BookFiles(h.tmp.path()), 0);
    // Writing is refused alike, and the file stays as it was.
    GradeFileEntry(h, 2);
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    EXPECT_NE(ScreenText(h).find(c.said), std::string::npos) << ScreenText(h);
    EXPECT_TRUE(Bytes(file) == bytes);
  }
}

}  // namespace
}  // namespace zeva
