// SPDX-License-Identifier: GPL-3.0-or-later
// The grade file and the grade books along the user's path: the teacher's
// learning groups read into grade books and read again (a student left, one
// joined), grades from a test and oral marks, report grades in grades and
// Notenpunkte, the one list of checks, and the file written back differing
// from what was read only in the teacher's grades and their time stamps
// (compared with jq). A file of another school year, a damaged and a too
// large one are said and change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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
  for (int i = 0; i < BookFiles(h.z.dir) + entry; ++i) h.Keys({ui::kKeyDown});
  h.Keys({ui::kKeyEnter, ui::kKeyEnter});
}
void ReadTheFile(Harness& h) { GradeFileEntry(h, 1); }
void WriteTheFile(Harness& h) { GradeFileEntry(h, 2); }

// The entries of the pick list whose box has title in its top row, joined
// by blanks (UTF-8): the lines inside the list's own frame, trimmed.
std::string ListText(const ui::Screen& screen, std::string_view title) {
  int r = 1;
  while (r <= screen.rows() && screen.RowText(r, 1, -1).find(title) == std::string::npos) ++r;
  for (; r <= screen.rows(); ++r) {
    const std::string row = screen.RowText(r, 1, -1);
    if (row.find("┌") != std::string::npos) break;
  }
  std::string text;
  for (++r; r <= screen.rows(); ++r) {
    std::string row = screen.RowText(r, 1, -1);
    const size_t left = row.find("│");
    if (left == std::string::npos) break;
    const size_t right = row.find("│", left + 1);
    std::string line = row.substr(left + std::string("│").size(), right - left - std::string("│").size());
    line.erase(0, line.find_first_not_of(' '));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) text += (text.empty() ? "" : " ") + line;
  }
  return text;
}

// ZEVA started anew in folder (F2 goes on with the book opened last, so
// another book is opened in a program started again).
std::unique_ptr<Harness> StartIn(const fs::path& folder) {
  auto h = std::make_unique<Harness>();
  h->z.dir = folder;
  return h;
}

// Opens the book in file name from F2's list (the books in the order of
// their names' bytes, as the list has them).
void OpenBook(Harness& h, const std::string& name) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(h.z.dir))
    if (e.path().extension() == ".notenbuch") names.push_back(Utf8ToCp437(e.path().filename().string()));
  std::sort(names.begin(), names.end());
  const auto at = std::ranges::find(names, Utf8ToCp437(name));
  ASSERT_NE(at, names.end()) << name;
  h.Keys({ui::kKeyF2});
  for (auto i = names.begin(); i <= at; ++i) h.Keys({ui::kKeyDown});
  h.Keys({ui::kKeyEnter});
}

// In the open book: report grades typed from the first student on ("" keeps
// one), then back to the title screen.
void GiveReportGrades(Harness& h, const std::vector<std::string>& grades) {
  h.Type("z");
  for (const std::string& g : grades) {
    if (g.empty()) {
      h.Keys({ui::kKeyDown});
      continue;
    }
    h.Type(g);
    h.Keys({ui::kKeyEnter});
  }
  h.Keys({ui::kKeyEsc, ui::kKeyEsc});
}

// The school year's text in a book's file name: "2026-27".
std::string YearInName() {
  const gradebook::SchoolTime now = gradebook::SchoolTimeNow();
  return std::to_string(now.Year) + "-" + std::to_string(now.Year % 100 + 101).substr(1);
}

// The fixture with a second course M-GK1 in Mathematik, of the EF (Ernst,
// Emma), and a second group of the 7b in Mathematik, "M-Förder" (Brühl),
// both the file's teacher's.
const char* const kTwoGroupsOfOneName =
    ".jahrgaenge += [{\"id\": 10, \"kuerzel\": \"EF\", \"kuerzelAnzeige\": \"EF\"}]"
    " | .lerngruppen += [(.lerngruppen[] | select(.id == 101) | .id = 104 | .kID = 5104),"
    "                    (.lerngruppen[] | select(.id == 100) | .id = 105 | .bezeichnung = \"M-Förder\")]"
    " | .schueler += [.schueler[] | select(.id == 2002) | .id = 3001 | .nachname = \"Ernst\" | .vorname = \"Emma\""
    "                 | .jahrgangID = 10 | .leistungsdaten = [.leistungsdaten[0] | .id = 30071 | .lerngruppenID = 104]]"
    " | (.schueler[] | select(.id == 1002) | .leistungsdaten) +="
    "     [.schueler[] | select(.id == 1002) | .leistungsdaten[0] | .id = 30023 | .lerngruppenID = 105]";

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

TEST(GradeFileBooks, TwoGroupsOfOneNameAreTwoBooksAndEachGradeGoesIntoItsOwnGroup) {
  Harness h;
  testing::ShipSettings(h);
  const fs::path gradeFile = h.tmp.path() / "notendatei.json";
  const std::string before = GradeFileOfNow(kTwoGroupsOfOneName);
  Put(gradeFile, before);
  ReadTheFile(h);
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  const std::string notice = testing::BoxText(h.kit.screen(), "ZEVA-Hinweis");
  const std::string year = YearInName().replace(4, 1, "/");
  for (const std::string& line : {"7b Mathematik (M) " + year + ": neu, 3 Schüler",
                                  "7b Mathematik (M-Förder) " + year + ": neu, 1 Schüler",
                                  "Q1 M-GK1 Mathematik " + year + ": neu, 2 Schüler",
                                  "EF M-GK1 Mathematik " + year + ": neu, 1 Schüler"})
    EXPECT_NE(notice.find(line), std::string::npos) << line << "\n" << notice;
  ASSERT_EQ(BookFiles(h.tmp.path()), 4);
  // Each book has its group's students alone, none of them marked as left.
  const struct {
    std::string file;
    std::vector<std::string> students;
  } books[] = {{"7b_Mathematik_M_" + YearInName(), {"1001", "1002", "1003"}},
               {"7b_Mathematik_M-Förder_" + YearInName(), {"1002"}},
               {"Q1_M-GK1_Mathematik_" + YearInName(), {"2001", "2002"}},
               {"EF_M-GK1_Mathematik_" + YearInName(), {"3001"}}};
  for (const auto& b : books) {
    const GradeBook book = gradebook::ReadBook(h.tmp.path() / (b.file + ".notenbuch"));
    std::vector<std::string> ids;
    for (const BookStudent& st : book.Students) {
      ids.push_back(st.ExternalId);
      EXPECT_FALSE(st.Left) << b.file << " " << st.LastName;
    }
    EXPECT_EQ(ids, b.students) << b.file;
  }

  // Brühl has 4 in the class's lessons and 1 in the other group; Ernst 12
  // points in the EF's course.
  const std::pair<int, std::vector<std::string>> grades[] = {{0, {"", "4"}}, {1, {"1"}}, {3, {"12"}}};
  for (const auto& [book, typed] : grades) {
    auto again = StartIn(h.tmp.path());
    OpenBook(*again, books[book].file + ".notenbuch");
    GiveReportGrades(*again, typed);
    ASSERT_TRUE(again->Run([&] { RunZeva(again->z); }));
  }
  auto writing = StartIn(h.tmp.path());
  WriteTheFile(*writing);
  writing->Keys({ui::kKeyEnter, testing::kKeyJa});
  ASSERT_TRUE(writing->Run([&] { RunZeva(writing->z); }));
  EXPECT_NE(ScreenText(*writing).find("Notendatei geschrieben"), std::string::npos) << ScreenText(*writing);
  EXPECT_EQ(Jq(gradeFile, "[.schueler[] | .id as $s | .leistungsdaten[] | select(.note != null)"
                          " | \"\\($s)/\\(.lerngruppenID)=\\(.note)\"] | join(\" \")"),
            "1001/100=2- 1001/102=3 1002/100=4 1002/102=AT 1002/105=1 2001/103=1- 3001/104=2+");
}

TEST(GradeFileBooks, ABookMadeBeforeBooksKeptTheirGroupIsMatchedOnceAndThenKeepsIt) {
  Harness h;
  testing::ShipSettings(h);
  const fs::path gradeFile = h.tmp.path() / "notendatei.json";
  Put(gradeFile, GradeFileOfNow());
  ReadTheFile(h);
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  // The two books as an earlier ZEVA wrote them, without their group.
  const fs::path classBook = h.tmp.path() / ("7b_Mathematik_" + YearInName() + ".notenbuch");
  const fs::path courseBook = h.tmp.path() / ("M-GK1_Mathematik_" + YearInName() + ".notenbuch");
  for (const fs::path& p : {classBook, courseBook}) {
    ASSERT_FALSE(Jq(p, ".lerngruppe.id").empty()) << p;
    const std::string old = Shell("jq --tab 'del(.lerngruppe)' " + Quote(p));
    Put(p, old);
    ASSERT_EQ(Jq(p, ".lerngruppe"), "null");
  }

  // The school's next file has a second course M-GK1 (EF) and a second
  // group of the 7b in Mathematik: each earlier book goes to the group of
  // its students, the other groups become books of their own.
  Put(gradeFile, GradeFileOfNow(kTwoGroupsOfOneName));
  const std::string year = YearInName().replace(4, 1, "/");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first read" : "read again");
    auto reading = StartIn(h.tmp.path());
    ReadTheFile(*reading);
    ASSERT_TRUE(reading->Run([&] { RunZeva(reading->z); }));
    const std::string notice = testing::BoxText(reading->kit.screen(), "ZEVA-Hinweis");
    const std::string fresh = round == 0 ? ": neu, 1 Schüler" : ": vorhanden";
    for (const std::string& line : {"7b Mathematik " + year + ": vorhanden", "M-GK1 Mathematik " + year + ": vorhanden",
                                    "7b Mathematik (M-Förder) " + year + fresh, "EF M-GK1 Mathematik " + year + fresh})
      EXPECT_NE(notice.find(line), std::string::npos) << line << "\n" << notice;
    EXPECT_EQ(notice.find("abgegangen"), std::string::npos) << notice;
    EXPECT_EQ(notice.find("neu dazu"), std::string::npos) << notice;
    EXPECT_EQ(BookFiles(h.tmp.path()), 4);
    EXPECT_EQ(Jq(classBook, ".lerngruppe.id"), "100");
    EXPECT_EQ(Jq(courseBook, ".lerngruppe.id"), "101");
  }
}

// A rescue of a book carries the book's group: the school's next file goes
// into the book, never into the rescue, also where the rescue's name comes
// first in the folder.
TEST(GradeFileBooks, TheNextFileGoesIntoTheBookNotIntoItsRescue) {
  Harness h;
  testing::ShipSettings(h);
  const fs::path gradeFile = h.tmp.path() / "notendatei.json";
  Put(gradeFile, GradeFileOfNow());
  ReadTheFile(h);
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  const fs::path made = h.tmp.path() / ("7b_Mathematik_" + YearInName() + ".notenbuch");
  ASSERT_TRUE(fs::exists(made));
  const fs::path rescue = h.tmp.path() / "RETTUNG.notenbuch";
  const fs::path book = h.tmp.path() / ("Z7b_Mathematik_" + YearInName() + ".notenbuch");
  Put(rescue, Bytes(made));
  fs::rename(made, book);
  const std::string rescued = Bytes(rescue), before = Bytes(book);

  // The next file has other absences for the 7b's first student.
  Put(gradeFile, GradeFileOfNow(".schueler[0].leistungsdaten[0].fehlstundenFach = 9"));
  auto reading = StartIn(h.tmp.path());
  reading->Keys({ui::kKeyEnter});  // the start's notice of the rescue
  ReadTheFile(*reading);
  ASSERT_TRUE(reading->Run([&] { RunZeva(reading->z); }));
  const std::string notice = testing::BoxText(reading->kit.screen(), "ZEVA-Hinweis");
  EXPECT_NE(notice.find(": vorhanden"), std::string::npos) << ScreenText(*reading);
  EXPECT_EQ(Bytes(rescue), rescued) << "the file went into the rescue";
  EXPECT_NE(Bytes(book), before) << "the book did not take the file";
  EXPECT_EQ(BookFiles(h.tmp.path()), 3);
}

// The 7b's book read from the fixture at gradeFile (in h's folder), then,
// in ZEVA started again: Neu, Nora typed in as joined, report grades
// Özdemir 1, Brühl 3, Weiß 4, Neu 2, and Brühl marked as left.
void GradesOfTheClass(Harness& h, const fs::path& gradeFile) {
  Put(gradeFile, GradeFileOfNow());
  ReadTheFile(h);
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  auto again = StartIn(h.z.dir);
  OpenBook(*again, "7b_Mathematik_" + YearInName() + ".notenbuch");
  again->Type("s");
  again->Type("Neu, Nora");
  again->Keys({ui::kKeyEnter});
  again->Type("04.01.2027");
  again->Keys({ui::kKeyEnter});
  again->Type("z");
  for (const char* g : {"1", "3", "4", "2"}) {
    again->Type(g);
    again->Keys({ui::kKeyEnter});
  }
  again->Keys({ui::kKeyEsc, ui::kKeyDown});
  again->Type("a");
  again->Keys({testing::kKeyJa, ui::kKeyEsc});
  ASSERT_TRUE(again->Run([&] { RunZeva(again->z); }));
  const GradeBook b = gradebook::ReadBook(h.z.dir / ("7b_Mathematik_" + YearInName() + ".notenbuch"));
  ASSERT_EQ(b.Students.size(), 4u);
  ASSERT_TRUE(b.Students[1].Left);
  ASSERT_EQ(b.Students[3].ReportGrade[static_cast<size_t>(gradebook::SchoolTimeNow().Half - 1)], "2");
}

TEST(GradeFileBooks, AGradeThatCannotBeWrittenIsNamedAndOnlyWhatIsWrittenIsCounted) {
  Harness h;
  testing::ShipSettings(h);
  const fs::path gradeFile = h.tmp.path() / "notendatei.json";
  GradesOfTheClass(h, gradeFile);
  if (HasFatalFailure()) return;
  // The school's next file no longer has Weiß.
  const std::string before = GradeFileOfNow("del(.schueler[] | select(.id == 1003))");
  Put(gradeFile, before);

  // The list before writing names the three grades that cannot go into the
  // file, the question counts the one that can.
  auto writing = StartIn(h.tmp.path());
  WriteTheFile(*writing);
  writing->Keys({ui::kKeyEnter});
  ASSERT_TRUE(writing->Run([&] { RunZeva(writing->z); }));
  const std::string question = testing::BoxText(writing->kit.screen(), "ZEVA-Rückfrage");
  EXPECT_EQ(question, "1 Note in notendatei.json schreiben ? (j/n)");
  EXPECT_EQ(Bytes(gradeFile), before);
  const char* const notWritten[] = {
      "Brühl, Jonas (7b Mathematik): abgegangen, die Note 3 wird nicht geschrieben",
      "Weiß, Lena (7b Mathematik): steht nicht in der Notendatei, die Note 4 wird nicht geschrieben",
      "Neu, Nora (7b Mathematik): steht nicht in der Notendatei, die Note 2 wird nicht geschrieben"};
  writing = StartIn(h.tmp.path());
  WriteTheFile(*writing);
  ASSERT_TRUE(writing->Run([&] { RunZeva(writing->z); }));
  const std::string list = ListText(writing->kit.screen(), "Vor dem Schreiben der Notendatei");
  for (const char* line : notWritten) EXPECT_NE(list.find(line), std::string::npos) << line << "\n" << list;

  // Written: Özdemir's grade alone, and the notice says so.
  writing = StartIn(h.tmp.path());
  WriteTheFile(*writing);
  writing->Keys({ui::kKeyEnter, testing::kKeyJa});
  ASSERT_TRUE(writing->Run([&] { RunZeva(writing->z); }));
  const std::string notice = testing::BoxText(writing->kit.screen(), "ZEVA-Hinweis");
  EXPECT_NE(notice.find("Notendatei geschrieben: notendatei.json 1 Note geschrieben. Nicht geschrieben:"),
            std::string::npos)
      << notice;
  for (const char* line : notWritten) EXPECT_NE(notice.find(line), std::string::npos) << line << "\n" << notice;
  const fs::path old = h.tmp.path() / "before.json";
  Put(old, before);
  EXPECT_EQ(DifferingLeaves(old, gradeFile), "schueler.0.leistungsdaten.0.note schueler.0.leistungsdaten.0.tsNote");
  EXPECT_EQ(Jq(gradeFile, ".schueler[0].leistungsdaten[0].note"), "1");
}

TEST(GradeFileBooks, AFileOfAnotherSchoolOrTeacherIsSaidBeforeWritingInLinesThatFitTheScreen) {
  Harness h;
  testing::ShipSettings(h);
  const fs::path gradeFile = h.tmp.path() / "notendatei_schmitz_schule_100816_fuer_die_zeugniskonferenz.json";
  Put(gradeFile, GradeFileOfNow());
  ReadTheFile(h);
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  // Peter Schmitz's file of another school, in which he teaches the 7b's
  // Mathematik with Jana Müller.
  Put(gradeFile,
      GradeFileOfNow(".schulnummer = 100816 | .lehrerID = 43 | (.lerngruppen[] | select(.id == 100) | .idsLehrer) += [43]"));
  const std::string before = Bytes(gradeFile);
  for (const int step : {0, 1, 2}) {
    SCOPED_TRACE(step);
    auto writing = StartIn(h.tmp.path());
    WriteTheFile(*writing);
    if (step >= 1) writing->Keys({ui::kKeyEnter});
    if (step == 2) writing->Keys({testing::kKeyJa});
    ASSERT_TRUE(writing->Run([&] { RunZeva(writing->z); }));
    const ui::Screen& screen = writing->kit.screen();
    EXPECT_EQ(testing::CutBox(screen), "") << ScreenText(*writing);
    if (step == 0) {
      // One list names the file's other school and teacher, and each group
      // as its book is named.
      const std::string list = ListText(screen, "Vor dem Schreiben der Notendatei");
      for (const char* line : {"Die Notendatei ist von der Schule 100816, das Notenbuch 7b Mathematik aus einer Datei der Schule 100815.",
                               "Die Notendatei ist für Peter Schmitz (ID 43), das Notenbuch 7b Mathematik aus einer Datei für "
                               "Jana Müller (ID 42).",
                               "Weiß, Lena (7b Mathematik): noch keine Zeugnisnote",
                               "Weiß, Lena (7b Deutsch): noch keine Zeugnisnote"})
        EXPECT_NE(list.find(line), std::string::npos) << line << "\n" << list;
      EXPECT_EQ(Bytes(gradeFile), before);
    } else if (step == 1) {
      EXPECT_EQ(testing::BoxText(screen, "ZEVA-Rückfrage"),
                "0 Noten in notendatei_schmitz_schule_100816_fuer_die_zeugniskonferenz.json schreiben ? (j/n)");
    } else {
      // The file's name goes on in the next line after an underscore.
      std::string notice = testing::BoxText(screen, "ZEVA-Hinweis");
      std::erase(notice, ' ');
      EXPECT_NE(notice.find("Notendateigeschrieben:notendatei_schmitz_schule_100816_fuer_die_zeugniskonferenz.json0Noten"),
                std::string::npos)
          << ScreenText(*writing);
    }
  }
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
