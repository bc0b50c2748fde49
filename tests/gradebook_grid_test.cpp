// SPDX-License-Identifier: GPL-3.0-or-later
// The grade book's grid of students x marks, the taking of tests (students
// found by identity, then by name, the rest asked for; a changed test
// offered again), the student's sheet and the conference list's CSV in
// LibreOffice, each from the title screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "every_folder.h"
#include "base/cp437.h"
#include "base/fileio.h"
#include "core/gradebook.h"
#include "gradebook/book_file.h"
#include "gradebook_util.h"
#include "printer/pdf_printer.h"
#include "harness.h"
#include "run_program.h"
#include "shell/shell.h"
#include "store/exam_file_format.h"
#include "store/gradebook_format.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using testing::Harness;
using Texts = std::pair<std::string, std::string>;

std::string FileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Child {
  const char* last;
  const char* first;
  int points;  // of 20; -1: absent
};

// A test of one task of 20 points (limits 92/81/67/50/30 %): 20 gives 1,
// 17 gives 2, 14 gives 3, 11 gives 4, 7 gives 5.
Exam OneTaskTest(const char* name, const char* date, std::initializer_list<Child> children,
                 GradingSystem system = GradingSystem::Whole) {
  Exam t;
  t.TestName = name;
  t.TestDate = date;
  t.ClassName = "7b";
  t.TaskCount() = 1;
  t.ColumnCount() = 1;
  const int16_t limits[] = {92, 81, 67, 50, 30};
  for (int g = 1; g <= 5; ++g) t.GradeLimit(g) = limits[g - 1];
  t.MaxPoints(1) = 20;
  t.TotalPoints = 20;
  t.Grading = system;
  for (const Child& c : children) {
    Student s;
    s.LastName = Utf8ToCp437(c.last);
    s.FirstName = Utf8ToCp437(c.first);
    AddStudent(t, s);
    const int n = t.StudentCount;
    if (c.points < 0) SetAbsent(t, n, true);
    else SetPoint(t, n, 1, Tenths(c.points * 10));
  }
  return t;
}

void WriteTest(const fs::path& file, const Exam& t) { WriteFileAtomic(file, store::ExamFileBytes(t)); }

using testing::SmallBook;

const fs::path kBookName = "7b_Mathematik_2026-27.notenbuch";

// F2 from the title screen, the book file (second in the list).
void OpenTheBook(Harness& h) { h.Keys({ui::kKeyF2, ui::kKeyDown, ui::kKeyEnter}); }

const MarkEntry* Entry(const GradeBook& b, size_t mark, size_t student) {
  const auto& e = b.Marks.at(mark).Entries;
  const auto it = e.find(b.Students.at(student).Id);
  return it == e.end() ? nullptr : &it->second;
}

TEST(GradeBookGrid, TypedLikeASpreadsheet) {
  Harness h;
  testing::ShipSettings(h);
  GradeBook b = SmallBook({{"Adam", "Ada"}, {"Berg", "Bea"}, {"Cem", "Can"}});
  Mark oral;
  oral.Id = "m1";
  oral.Title = "mündlich";
  oral.Date = "01.10.2026";
  oral.CategoryIndex = 1;
  b.Marks.push_back(oral);
  WriteFileAtomic(h.tmp.path() / kBookName, store::GradeBookBytes(b));

  OpenTheBook(h);
  h.Type("g");
  // Adam 2- and Enter; Berg absent with one key; Cem 1,5 and an arrow.
  h.Type("2-");
  h.Keys({ui::kKeyEnter});
  h.Type("f");
  h.Type("1,5");
  h.Keys({ui::kKeyUp});
  // A note on Berg's absence.
  h.Keys({ui::kKeyF3});
  h.Type("Attest liegt vor");
  h.Keys({ui::kKeyEnter});
  // Einfg: a second mark (Sonstige Mitarbeit, "Referat", 05.10.2026, weight 2).
  h.Keys({ui::kKeyIns, ui::kKeyDown, ui::kKeyEnter});
  h.Type("Referat");
  h.Keys({ui::kKeyEnter});
  h.Type("05.10.2026");
  h.Keys({ui::kKeyEnter});
  h.Type("2");
  h.Keys({ui::kKeyEnter});
  // Adam: a refused 7, taken back with Esc, then 3+ and the arrow down;
  // Berg 4 and Entf empties it again.
  h.Type("7");
  h.Keys({ui::kKeyEnter});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_NE(h.Row(22).find("\"7\" ist keine Note"), std::string::npos) << h.Row(22);
  EXPECT_NE(h.Row(22).find("nichts übernommen"), std::string::npos) << h.Row(22);
  EXPECT_GT(h.dev.beeps(), 0);

  OpenTheBook(h);
  h.Type("g");
  h.Keys({ui::kKeyRight});
  h.Type("3+");
  h.Keys({ui::kKeyDown});
  h.Type("4");
  h.Keys({ui::kKeyEnter, ui::kKeyUp, ui::kKeyDel, ui::kKeyLeft});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  // The grid: titles, dates, the cells, the note's star and its words.
  EXPECT_NE(h.Row(1).find("Notenbuch 7b Mathematik 2026/27 - 1. Halbjahr - Notentabelle"), std::string::npos);
  EXPECT_EQ(h.Row(3, 1, 32), "Nr Name             mündl Refer ");
  EXPECT_EQ(h.Row(4, 21, 12), "01.10 05.10 ");
  EXPECT_EQ(h.Row(5, 1, 32), " 1 Adam, Ada           2-    3+ ");
  EXPECT_EQ(h.Row(6, 1, 32), " 2 Berg, Bea        fehlt*      ");
  EXPECT_EQ(h.Row(7, 1, 32), " 3 Cem, Can           1,5       ");
  // The current cell is Berg's first: its mark and, below, the note.
  EXPECT_EQ(h.Attr(6, 21), 0x71);
  EXPECT_EQ(h.Row(20, 1, 52), " mündlich, 01.10.2026, Sonstige Mitarbeit, Gewicht 1");
  EXPECT_EQ(h.Row(21, 1, 25), " Notiz: Attest liegt vor ");
  EXPECT_EQ(h.Row(25), std::string(80, ' '));

  // The file holds every cell taken.
  const GradeBook saved = gradebook::ReadBook(h.tmp.path() / kBookName);
  ASSERT_EQ(saved.Marks.size(), 2u);
  EXPECT_EQ(Entry(saved, 0, 0)->Value, "2-");
  EXPECT_TRUE(Entry(saved, 0, 1)->Absent);
  EXPECT_EQ(Entry(saved, 0, 1)->Note, "Attest liegt vor");
  EXPECT_EQ(Entry(saved, 0, 2)->Value, "1,5");
  EXPECT_EQ(saved.Marks[1].Title, "Referat");
  EXPECT_EQ(saved.Marks[1].Date, "05.10.2026");
  EXPECT_EQ(saved.Marks[1].Weight, 2);
  EXPECT_EQ(saved.Marks[1].CategoryIndex, 1);
  EXPECT_EQ(Entry(saved, 1, 0)->Value, "3+");
  EXPECT_EQ(Entry(saved, 1, 1), nullptr);  // emptied with Entf
  EXPECT_EQ(Entry(saved, 1, 2), nullptr);
}

// The prompts of a new mark and of a student who joined, and a refused weight,
// show their umlauts.
TEST(GradeBookGrid, PromptsShowTheirUmlauts) {
  struct Case {
    void (*keys)(Harness&);
    int row;
    const char* prompt;
  };
  const Case cases[] = {
      {[](Harness& h) {
         h.Type("g");
         h.Keys({ui::kKeyIns, ui::kKeyDown, ui::kKeyEnter});
       },
       20, " Bezeichnung (z.B. mündlich, Test, Referat) ? "},
      {[](Harness& h) { h.Type("s"); }, 21, " Neuer Schüler (Nachname, Vorname) ? "},
      {[](Harness& h) {
         h.Type("g");
         h.Keys({ui::kKeyIns, ui::kKeyDown, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter});
         h.Type("x");
         h.Keys({ui::kKeyEnter});
       },
       22, " \"x\" ist keine Zahl von 0 bis 100 - nichts übernommen !"},
  };
  for (const Case& c : cases) {
    Harness h;
    testing::ShipSettings(h);
    WriteFileAtomic(h.tmp.path() / kBookName, store::GradeBookBytes(SmallBook({{"Adam", "Ada"}})));
    OpenTheBook(h);
    c.keys(h);
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    const std::string prompt = c.prompt;
    EXPECT_EQ(h.Row(c.row).substr(0, prompt.size()), prompt) << h.Row(c.row);
  }
}

TEST(GradeBookGrid, ScrollsToMarksBeyondTheScreen) {
  Harness h;
  testing::ShipSettings(h);
  GradeBook b = SmallBook({{"Adam", "Ada"}});
  for (int m = 1; m <= 12; ++m) {
    Mark mk;
    mk.Id = "m" + std::to_string(m);
    mk.Title = "M" + std::to_string(m);
    mk.CategoryIndex = 1;
    b.Marks.push_back(mk);
  }
  WriteFileAtomic(h.tmp.path() / kBookName, store::GradeBookBytes(b));
  OpenTheBook(h);
  h.Type("g");
  for (int m = 1; m <= 11; ++m) h.Keys({ui::kKeyRight});
  h.Type("1");
  h.Keys({ui::kKeyEnter});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  // Ten columns fit beside the names; the view has moved on by two.
  EXPECT_NE(h.Row(3).find("M3"), std::string::npos) << h.Row(3);
  EXPECT_EQ(h.Row(3).find("M2 "), std::string::npos) << h.Row(3);
  EXPECT_NE(h.Row(3).find("M12"), std::string::npos) << h.Row(3);
  EXPECT_EQ(Entry(gradebook::ReadBook(h.tmp.path() / kBookName), 11, 0)->Value, "1");
}

// Dateiverwaltung, Einlesen, the file on line `line` of the chooser; a
// test in memory not saved is given up.
void ReadTest(Harness& h, int line, bool giveUp) {
  h.Keys({ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyEnter});
  for (int i = 1; i < line; ++i) h.Keys({ui::kKeyDown});
  h.Keys({ui::kKeyEnter});
  if (giveUp) h.Keys({testing::kKeyJa});
}

TEST(GradeBookTakeOver, ByIdentityThenByNameAndTheRestAsked) {
  Harness h;
  testing::ShipSettings(h);
  WriteFileAtomic(h.tmp.path() / kBookName,
                  store::GradeBookBytes(SmallBook({{"Adam", "Ada"}, {"Berg", "Bea"}, {"Cem", "Can"}})));
  // The first test: Adam and Berg by name; "Zorn, Zoe" is not in the book
  // and is taken as Cem (who is Zoe's old name in the book).
  WriteTest(h.tmp.path() / "ka1.seq", OneTaskTest("KA 1", "01.10.26", {{"Adam", "Ada", 20}, {"Berg", "Bea", 17}, {"Zorn", "Zoe", 14}}));
  ReadTest(h, 1, false);
  OpenTheBook(h);
  h.Type("t");
  h.Keys({ui::kKeyEnter, ui::kKeyEnter});  // Klassenarbeiten, weight 1
  // Asked about Zorn: new, not taken, then the book's students not matched: only Cem.
  h.Keys({ui::kKeyDown, ui::kKeyDown});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  std::string list;
  for (int r = 1; r <= 24; ++r) list += h.Row(r) + "\n";
  EXPECT_NE(list.find("Zorn, Zoe - nicht im Notenbuch"), std::string::npos) << list;
  EXPECT_NE(list.find("ist Cem, Can"), std::string::npos) << list;
  EXPECT_EQ(list.find("ist Adam"), std::string::npos) << list;
  EXPECT_EQ(list.find("ist Berg"), std::string::npos) << list;
  EXPECT_FALSE(fs::exists(h.tmp.path() / kBookName) &&
               !gradebook::ReadBook(h.tmp.path() / kBookName).Marks.empty());
  // Again to the end: "ist Cem, Can", then the notice.
  OpenTheBook(h);
  h.Type("t");
  h.Keys({ui::kKeyEnter, ui::kKeyEnter, ui::kKeyDown, ui::kKeyDown, ui::kKeyEnter, ui::kKeyEnter});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  GradeBook b = gradebook::ReadBook(h.tmp.path() / kBookName);
  ASSERT_EQ(b.Students.size(), 3u);
  ASSERT_EQ(b.Marks.size(), 1u);
  EXPECT_EQ(Entry(b, 0, 0)->Value, "1");
  EXPECT_EQ(Entry(b, 0, 1)->Value, "2");
  EXPECT_EQ(Entry(b, 0, 2)->Value, "3");
  for (const BookStudent& s : b.Students) EXPECT_EQ(s.TestIds.size(), 1u) << s.LastName;

  // Saved with the identities, renamed and taken again as a new test: the
  // identity finds Berg under her new name, no question is asked.
  h.z.exam.TestName = "KA 2";
  h.z.exam.LastName[2] = "Berg-Ost";
  SetPoint(h.z.exam, 2, 1, Tenths(70));
  WriteTest(h.tmp.path() / "ka2.seq", h.z.exam);
  ReadTest(h, 2, true);
  OpenTheBook(h);
  h.Type("t");
  h.Keys({ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  b = gradebook::ReadBook(h.tmp.path() / kBookName);
  ASSERT_EQ(b.Students.size(), 3u);
  ASSERT_EQ(b.Marks.size(), 2u);
  EXPECT_EQ(Entry(b, 1, 1)->Value, "5");
  EXPECT_EQ(Entry(b, 1, 2)->Value, "3");
}

TEST(GradeBookTakeOver, AChangedTestIsOfferedAgain) {
  Harness h;
  testing::ShipSettings(h);
  WriteFileAtomic(h.tmp.path() / kBookName, store::GradeBookBytes(SmallBook({{"Adam", "Ada"}, {"Berg", "Bea"}})));
  const fs::path test = h.tmp.path() / "ka1.seq";
  WriteTest(test, OneTaskTest("KA 1", "01.10.26", {{"Adam", "Ada", 20}, {"Berg", "Bea", 17}}));
  ReadTest(h, 1, false);
  OpenTheBook(h);
  h.Type("t");
  h.Keys({ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter});
  // A note on Berg's grade in the grid.
  h.Type("g");
  h.Keys({ui::kKeyDown, ui::kKeyF3});
  h.Type("Nachschrift");
  h.Keys({ui::kKeyEnter, ui::kKeyEsc, ui::kKeyEsc});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  auto grades = [&] {
    const GradeBook b = gradebook::ReadBook(h.tmp.path() / kBookName);
    return std::pair(Entry(b, 0, 0)->Value, Entry(b, 0, 1)->Value);
  };
  EXPECT_EQ(grades(), Texts("1", "2"));

  // Unchanged: the book opens without a question.
  h.Keys({ui::kKeyF2});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_NE(h.Row(1).find("Notenbuch 7b Mathematik"), std::string::npos) << h.Row(1);

  // Berg's points changed in the file (a later correction) and Adam absent.
  WriteTest(test, OneTaskTest("KA 1", "01.10.26", {{"Adam", "Ada", -1}, {"Berg", "Bea", 11}}));
  struct Case {
    uint16_t answer;
    Texts grades;
  };
  for (const Case& c : {Case{testing::kKeyNein, {"1", "2"}}, Case{testing::kKeyJa, {"", "4"}}}) {
    h.Keys({ui::kKeyF2, c.answer, ui::kKeyEnter});
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    EXPECT_EQ(grades(), c.grades);
  }
  const GradeBook b = gradebook::ReadBook(h.tmp.path() / kBookName);
  EXPECT_TRUE(Entry(b, 0, 0)->Absent);
  EXPECT_EQ(Entry(b, 0, 1)->Note, "Nachschrift");
  ASSERT_EQ(b.Marks.size(), 1u);

  // The test file gone: the grades stay as taken, nothing is asked.
  fs::remove(test);
  h.Keys({ui::kKeyF2});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_NE(h.Row(1).find("Notenbuch 7b Mathematik"), std::string::npos) << h.Row(1);
  EXPECT_EQ(grades(), Texts("", "4"));
}

// Adam in two half-years: a test counting double and an oral mark with a
// note in the first, a test in the second; the teacher's grade differs.
GradeBook SheetBook() {
  GradeBook b = SmallBook({{"Adam", "Ada"}, {"Berg", "Bea"}});
  b.Teacher = "Frau Jäger";
  b.CurrentHalf = 2;
  b.Students[1].Left = true;
  b.Students[1].LeftOn = "31.01.2027";
  b.Students[0].ReportGrade[1] = "3";
  auto add = [&](const char* title, const char* date, int category, int half, int weight,
                 std::vector<std::pair<std::string, MarkEntry>> entries) {
    Mark m;
    m.Id = NewMarkId(b);
    m.Title = title;
    m.Date = date;
    m.CategoryIndex = category;
    m.Half = half;
    m.Weight = weight;
    for (auto& [id, e] : entries) m.Entries[id] = e;
    b.Marks.push_back(m);
  };
  add("KA 1", "01.10.2026", 0, 1, 2, {{"s1", {"2-", false, "", ""}}, {"s2", {"4", false, "", ""}}});
  add("mündlich", "05.10.2026", 1, 1, 1, {{"s1", {"1", false, "sehr gut vorbereitet", ""}}, {"s2", {"", true, "", ""}}});
  add("KA 2", "10.03.2027", 0, 2, 1, {{"s1", {"3", false, "", ""}}});
  return b;
}

TEST(GradeBookSheet, EveryMarkWithItsDateTheMeansAndTheTeachersGrade) {
  Harness h;
  testing::ShipSettings(h);
  WriteFileAtomic(h.tmp.path() / kBookName, store::GradeBookBytes(SheetBook()));
  OpenTheBook(h);
  h.Type("b");
  h.Keys({ui::kKeyEnter, ui::kKeyDown});
  h.Type("b");
  h.Keys({ui::kKeyEnter});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  ASSERT_EQ(h.printer->jobs().size(), 2u);
  // The printouts' lines, each ended by "\n" in UTF-8.
  auto text = [](const std::string& job) {
    std::string out, line;
    for (char c : job) {
      if (c == '\r') continue;
      if (c != '\n') {
        line += c;
        continue;
      }
      out += Cp437ToUtf8(line) + "\n";
      line.clear();
    }
    return out + Cp437ToUtf8(line);
  };
  const std::string adam = text(h.printer->jobs()[0]), berg = text(h.printer->jobs()[1]);
  // First half-year: Klassenarbeiten 2- = 2 1/3, Sonstige Mitarbeit 1; 50:50
  // gives 1 2/3 -> 2. Second: only KA 2 (3), Sonstige Mitarbeit left out.
  // The year, halves 1:1: (1 2/3 + 3) / 2 = 2 1/3 -> 2; the teacher gave 3.
  for (const char* line : {"Schülerblatt  Adam, Ada  7b Mathematik 2026/27",
                           "Lehrkraft: Frau Jäger",
                           "1. Halbjahr",
                           "Klassenarbeiten (Gewicht 1): Mittel 2,33",
                           "  01.10.2026 KA 1                  x2   2-",
                           "Sonstige Mitarbeit (Gewicht 1): Mittel 1,00",
                           "  05.10.2026 mündlich                   1         sehr gut vorbereitet",
                           "Mittel 1. Halbjahr:         1,67   Vorschlag: 2",
                           "2. Halbjahr",
                           "  10.03.2027 KA 2                       3",
                           "Sonstige Mitarbeit (Gewicht 1): Mittel -",
                           "Mittel 2. Halbjahr:         3,00   Vorschlag: 3",
                           "Mittel Schuljahr:           2,33   Vorschlag: 2",
                           "Zeugnisnote Schuljahr: 3  * weicht vom Vorschlag ab"})
    EXPECT_NE(adam.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << adam;
  for (const char* line : {"Schülerblatt  Berg, Bea", "Hat die Klasse verlassen am 31.01.2027",
                           "  05.10.2026 mündlich                   fehlt\n", "Zeugnisnote Schuljahr: noch keine"})
    EXPECT_NE(berg.find(line), std::string::npos) << line << "\n" << berg;
  EXPECT_EQ(berg.find("weicht"), std::string::npos) << berg;
}

// Every box the grade book opens is whole in 80 x 24, its shadow too, and
// says all it has to say inside its frame: the list of rules for a new book,
// the rule's list, the marks to change, the notice where a printout went as
// a PDF, a question about a long name.
TEST(GradeBookBoxes, EachIsWholeInEightyColumnsAndTwentyFourRows) {
  struct Case {
    const char* what;
    bool pdf;
    void (*keys)(Harness&);
    const char* title;  // of the box whose text is checked; nullptr: none
    const char* said;   // what that box says, whole
  };
  const Case cases[] = {
      {"a new book's rules", false,
       [](Harness& h) {
         h.Keys({ui::kKeyF2, ui::kKeyEnter});
         for (const char* line : {"7c", "Deutsch", "2026/27", "Herr Ober"}) {
           h.Type(line);
           h.Keys({ui::kKeyEnter});
         }
       },
       nullptr, nullptr},
      {"R", false, [](Harness& h) { OpenTheBook(h), h.Type("r"); }, nullptr, nullptr},
      {"V", false, [](Harness& h) { OpenTheBook(h), h.Type("v"); }, nullptr, nullptr},
      {"D to a PDF", true, [](Harness& h) { OpenTheBook(h), h.Type("d"); }, "ZEVA-Hinweis", "Gespeichert als Notenliste-"},
      {"B to a PDF", true, [](Harness& h) { OpenTheBook(h), h.Type("b"); }, "ZEVA-Hinweis", "Gespeichert als Schülerblatt-"},
      {"A for a long name", false, [](Harness& h) { OpenTheBook(h), h.Type("a"); },
       "ZEVA-Rückfrage",
       "Schmidt-Lüdenscheidt, Anna-Katharina Maria-Theresia hat die Klasse verlassen ? (j/n)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    testing::ShipSettings(h);
    GradeBook b = SheetBook();
    b.Students[0].LastName = "Schmidt-Lüdenscheidt";
    b.Students[0].FirstName = "Anna-Katharina Maria-Theresia";
    b.Students[1].Left = false;
    WriteFileAtomic(h.tmp.path() / kBookName, store::GradeBookBytes(b));
    if (c.pdf) h.z.SetPrinter(std::make_unique<printer::PdfPrinter>(h.tmp.path()));
    c.keys(h);
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    std::string screen;
    for (int r = 1; r <= 25; ++r) screen += h.Row(r) + "\n";
    EXPECT_EQ(testing::CutBox(h.kit.screen()), "") << screen;
    if (c.title == nullptr) continue;
    std::string said = c.said;
    if (c.pdf) {
      // The whole name of the file written, which may be broken in it.
      for (const fs::directory_entry& e : fs::directory_iterator(h.tmp.path()))
        if (e.path().extension() == ".pdf") said = "Gespeichert als " + e.path().filename().string();
    }
    const auto solid = [](std::string text) {
      std::erase(text, ' ');
      return text;
    };
    EXPECT_NE(solid(testing::BoxText(h.kit.screen(), c.title)).find(solid(said)), std::string::npos)
        << said << "\n" << screen;
  }
}

// What a long note says and the marks a student missed are printed whole:
// broken at blanks under their first word, never cut at the margin.
TEST(GradeBookSheet, LongLinesAreBrokenNotCut) {
  Harness h;
  testing::ShipSettings(h);
  GradeBook b = SheetBook();
  const std::string note =
      "Referat zur Bruchrechnung sehr gut gegliedert, frei vorgetragen, die Rückfragen der Klasse sicher "
      "beantwortet; beim Kürzen noch unsicher, bitte bis zur nächsten Stunde üben";
  b.Marks[1].Entries.at("s1").Note = note;
  // Berg missed eight oral marks of the second half-year.
  std::string missed;
  for (int m = 1; m <= 8; ++m) {
    Mark mk;
    mk.Id = NewMarkId(b);
    mk.Title = "Vokabeltest " + std::to_string(m);
    mk.CategoryIndex = 1;
    mk.Half = 2;
    mk.Entries["s2"].Absent = true;
    b.Marks.push_back(mk);
    missed += (missed.empty() ? "" : ", ") + mk.Title;
  }
  WriteFileAtomic(h.tmp.path() / kBookName, store::GradeBookBytes(b));
  OpenTheBook(h);
  h.Type("d");
  h.Keys({ui::kKeyEnter});
  h.Type("b");
  h.Keys({ui::kKeyEnter});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  ASSERT_EQ(h.printer->jobs().size(), 2u);
  // Each printout's lines fit the paper, and the lines joined hold the text.
  const auto joined = [](const std::string& job) {
    std::string all;
    for (const std::string& line : SplitLines(job)) {
      EXPECT_LE(line.size(), 80u) << line;
      std::string words = Cp437ToUtf8(line);
      words.erase(0, words.find_first_not_of(' '));
      all += " " + words;
    }
    return all;
  };
  const std::string list = joined(h.printer->jobs()[0]), sheet = joined(h.printer->jobs()[1]);
  EXPECT_NE(list.find("Berg, Bea: fehlte bei mündlich, " + missed + ";"), std::string::npos) << list;
  EXPECT_NE(sheet.find(" 1         " + note), std::string::npos) << sheet;
  // The note goes on under its own first character.
  const std::vector<std::string> lines = SplitLines(h.printer->jobs()[1]);
  const auto first = std::ranges::find_if(lines, [](const std::string& l) { return l.find("Referat") != std::string::npos; });
  ASSERT_NE(first, lines.end());
  ASSERT_NE(first + 1, lines.end());
  const size_t column = first->find("Referat");
  EXPECT_EQ((first + 1)->find_first_not_of(' '), column) << *first << "\n" << *(first + 1);
}

// The note of the current cell stays in sight whatever the mark's title and
// category, and after a value is typed over a noted cell the grid says that
// the note stays with it.
TEST(GradeBookGrid, TheNoteOfTheCellIsAlwaysShown) {
  Harness h;
  testing::ShipSettings(h);
  GradeBook b = SmallBook({{"Adam", "Ada"}, {"Berg", "Bea"}});
  b.Categories = CategoryPresets()[1].Categories;  // "Große Leistungsnachweise", ...
  Mark mk;
  mk.Id = "m1";
  mk.Title = "Schulaufgabe Bruchrechnung";
  mk.Date = "12.10.2026";
  mk.CategoryIndex = 0;
  mk.Weight = 2;
  mk.Entries[b.Students[0].Id] = {"2", false, "nachgeschrieben am 19.10.", ""};
  b.Marks.push_back(mk);
  WriteFileAtomic(h.tmp.path() / kBookName, store::GradeBookBytes(b));
  OpenTheBook(h);
  h.Type("g");
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_EQ(h.Row(20, 1, 76), " Schulaufgabe Bruchrechnung, 12.10.2026, Große Leistungsnachweise, Gewicht 2");
  EXPECT_EQ(h.Row(21, 1, 34), " Notiz: nachgeschrieben am 19.10. ");

  // Adam's 2 typed over with 3: the cursor goes on to Berg, whose cell has
  // no note, and the grid says that Adam's stays; back up, it is shown.
  OpenTheBook(h);
  h.Type("g");
  h.Type("3");
  h.Keys({ui::kKeyEnter});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_EQ(h.Row(21), std::string(80, ' '));
  EXPECT_EQ(h.Row(22, 1, 54), " Notiz zu Adam, Ada bleibt: nachgeschrieben am 19.10. ");
  OpenTheBook(h);
  h.Type("g");
  h.Keys({ui::kKeyUp});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_EQ(h.Row(21, 1, 34), " Notiz: nachgeschrieben am 19.10. ");
  const GradeBook saved = gradebook::ReadBook(h.tmp.path() / kBookName);
  EXPECT_EQ(Entry(saved, 0, 0)->Value, "3");
  EXPECT_EQ(Entry(saved, 0, 0)->Note, "nachgeschrieben am 19.10.");
}

// The fields of a LibreOffice flat spreadsheet's cells, row by row: the
// type ("float", "string") and the text shown.
std::vector<std::vector<std::pair<std::string, std::string>>> SpreadsheetCells(const std::string& fods) {
  std::vector<std::vector<std::pair<std::string, std::string>>> rows;
  const std::regex row("<table:table-row[^>]*>([\\s\\S]*?)</table:table-row>");
  const std::regex cell("<table:table-cell([^>]*?)(/>|>([\\s\\S]*?)</table:table-cell>)");
  const std::regex type("office:value-type=\"([a-z]+)\"");
  const std::regex repeated("table:number-columns-repeated=\"([0-9]+)\"");
  const std::regex text("<text:p>([^<]*)</text:p>");
  const std::regex value("office:value=\"([^\"]*)\"");
  for (auto r = std::sregex_iterator(fods.begin(), fods.end(), row); r != std::sregex_iterator(); ++r) {
    const std::string inner = (*r)[1];
    std::vector<std::pair<std::string, std::string>> cells;
    for (auto c = std::sregex_iterator(inner.begin(), inner.end(), cell); c != std::sregex_iterator(); ++c) {
      const std::string attrs = (*c)[1], body = (*c)[3];
      std::smatch m;
      const std::string t = std::regex_search(attrs, m, type) ? m[1].str() : "";
      // A number by its value, a text as shown.
      const std::string shown = std::regex_search(attrs, m, value)  ? m[1].str()
                                : std::regex_search(body, m, text) ? m[1].str()
                                                                   : "";
      const int times = std::regex_search(attrs, m, repeated) ? std::stoi(m[1]) : 1;
      for (int i = 0; i < std::min(times, 20); ++i) cells.emplace_back(t, shown);
    }
    rows.push_back(cells);
  }
  return rows;
}

TEST(GradeBookCsv, LibreOfficeReadsTheGradesAsTextAndTheMeansAsNumbers) {
  if (std::system("command -v soffice >/dev/null 2>&1") != 0) {
    if (testing::WindowRequired()) FAIL() << "soffice is missing (libreoffice-calc-nogui)";
    GTEST_SKIP() << "soffice is missing (libreoffice-calc-nogui)";
  }
  Harness h;
  testing::ShipSettings(h);
  WriteFileAtomic(h.tmp.path() / kBookName, store::GradeBookBytes(SheetBook()));
  OpenTheBook(h);
  h.Type("c");
  h.Keys({ui::kKeyEnter});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  const fs::path csv = h.tmp.path() / "7b_Mathematik_2026-27.csv";
  ASSERT_TRUE(fs::exists(csv));
  // As a German LibreOffice opens it: ";" between fields, UTF-8, German numbers.
  const std::string command = "cd '" + h.tmp.path().string() + "' && HOME='" + h.tmp.path().string() +
                              "' soffice -env:UserInstallation=file://" + h.tmp.path().string() +
                              "/lo --headless --infilter='CSV:59,34,76,1,,1031' --convert-to fods '" +
                              csv.filename().string() + "' >/dev/null 2>&1";
  ASSERT_EQ(testing::System(command), 0) << command;
  const auto rows = SpreadsheetCells(FileText(h.tmp.path() / "7b_Mathematik_2026-27.fods"));
  // The heading row, then the two students.
  size_t head = 0;
  while (head < rows.size() && (rows[head].empty() || rows[head][0].second != "Nr")) ++head;
  ASSERT_LT(head + 2, rows.size());
  const auto& title = rows[head];
  auto column = [&](const std::string& name) {
    for (size_t i = 0; i < title.size(); ++i)
      if (title[i].second == name) return i;
    ADD_FAILURE() << name;
    return size_t{0};
  };
  const auto& adam = rows[head + 1];
  EXPECT_EQ(adam[column("Nachname")], Texts("string", "Adam"));
  // The year's mean (1 2/3 + 3) / 2 = 2,33; the year's Klassenarbeiten
  // (2 1/3 twice and 3) / 3 = 2,56; written with two decimals.
  EXPECT_EQ(adam[column("Mittel")], Texts("float", "2.33"));
  EXPECT_EQ(adam[column("Klassenarbeiten")], Texts("float", "2.56"));
  EXPECT_EQ(adam[column("Vorschlag")], Texts("string", "2"));
  EXPECT_EQ(adam[column("Note der Lehrkraft")], Texts("string", "3"));
  EXPECT_EQ(adam[column("weicht ab")], Texts("string", "ja"));
}

}  // namespace
}  // namespace zeva
