// SPDX-License-Identifier: GPL-3.0-or-later
// The grid of points, absent and not yet marked students, "Neue Arbeit":
// a teacher's evening from the title screen on the headless device.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "every_folder.h"
#include "base/cp437.h"
#include "base/fileio.h"
#include "core/results.h"
#include "entry/points_grid.h"
#include "eval_fixture.h"
#include "harness.h"
#include "menu_path.h"
#include "shell/shell.h"
#include "store/exam_file_format.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using testing::ChooseItem;
using testing::GText;
using testing::Harness;
using testing::kKeyJa;
using testing::kKeyNein;

constexpr int kClass = 27;
constexpr int kAbsentA = 3, kAbsentB = 10;
// Six tasks of 10, 8, 12, 6, 9 and 5 points and a bonus of 3.
const std::vector<std::string> kMaxima = {"10", "8", "12", "6", "9", "5"};
constexpr int kMax[] = {0, 10, 8, 12, 6, 9, 5, 3};
constexpr int kColumns = 7;

void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::string ClassList() {
  std::string list = "Nachname;Vorname\r\n";
  for (int i = 1; i <= kClass; ++i) list += "Schüler" + std::to_string(i) + ";Vor" + std::to_string(i) + "\r\n";
  return list;
}

// The points of student s in column c, in tenths: some whole, some halves,
// some 0, none above the maximum.
int PointsOf(int s, int c) { return ((s * 7 + c * 3) % (2 * kMax[c] + 1)) * 5; }

std::string Typed(int tenths) {
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text += "," + std::to_string(tenths % 10);
  return text;
}

// The title screen and its menu, again and again, until the script is used up.
bool AtTitle(Harness& h) {
  return h.Run([&] {
    for (;;) ShowTitle(h.z);
  });
}

bool AbsentStudent(int s) { return s == kAbsentA || s == kAbsentB; }

// From the title screen: basic data, the class list, the grid with two
// students marked absent and every other point typed, Esc.
void EnterTheEvening(Harness& h) {
  testing::ShipSettings(h);
  Write(h.tmp.path() / "7b.csv", ClassList());
  testing::EnterBasicData(h, "Mathearbeit", kMaxima, 3);
  ChooseItem(h, 1, 5);       // Klassenliste einlesen
  h.Keys({ui::kKeyEnter});   // the first list
  h.Keys({ui::kKeyEsc});     // the list of students
  ChooseItem(h, 1, 6);       // Punktetabelle
  for (int s = 1; s < kAbsentA; ++s) h.Keys({ui::kKeyDown});
  h.Type("f");
  for (int s = kAbsentA; s < kAbsentB; ++s) h.Keys({ui::kKeyDown});
  h.Type("f");
  h.Keys({ui::kKeyPgUp});
  for (int s = 1; s <= kClass; ++s) {
    if (AbsentStudent(s)) continue;
    for (int c = 1; c <= kColumns; ++c) {
      h.Type(Typed(PointsOf(s, c)));
      h.Keys({ui::kKeyEnter});
    }
  }
}

TEST(PointsGrid, AnEveningOfMarkingLeavesTheAbsentOutAndNamesThem) {
  Harness h;
  EnterTheEvening(h);
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  const Exam& t = h.z.exam;
  ASSERT_EQ(t.StudentCount, kClass);
  ASSERT_EQ(t.ColumnCount(), kColumns);
  // The grid is still open, on the last cell; its rows show the absent.
  EXPECT_EQ(h.Row(1, 1, 27), " Punktetabelle: Mathearbeit");
  // Rows 4..22 show students 9..27.
  EXPECT_EQ(h.Row(kAbsentB - 9 + 4, 1, 21), " 10 Schüler10, Vor10 ") << "the names take the room of the few columns";
  EXPECT_EQ(h.Row(kAbsentB - 9 + 4, 63, 7), " fehlt ");
  EXPECT_NE(h.Row(23).find("Schülerzahl : 25   fehlt : 2"), std::string::npos) << h.Row(23);
  for (int s = 1; s <= kClass; ++s) {
    EXPECT_EQ(t.Mark[s], AbsentStudent(s) ? StudentMark::Absent : StudentMark::Marked) << s;
    if (AbsentStudent(s)) continue;
    for (int c = 1; c <= kColumns; ++c) EXPECT_EQ(t.Points[s][c], Tenths(PointsOf(s, c))) << s << "," << c;
  }
  const Results r(t);
  EXPECT_EQ(r.WriterCount(), 25);
  EXPECT_EQ(r.Ranking().size(), 25u);
  int counted = 0;
  for (int g = 1; g <= 6; ++g) counted += r.GradeCount(g);
  EXPECT_EQ(counted, 25);

  // Esc leaves with every cell kept; saved, the file names the absent after
  // the last student's lines and reads back as it was.
  h.Keys({ui::kKeyEsc});
  EXPECT_FALSE(h.Run([&] { PointsGrid(h.z); })) << "Esc leaves the grid";
  ChooseItem(h, 4, 2);
  h.Type("abend");
  h.Keys({ui::kKeyEnter, ui::kKeyEnter});
  ASSERT_TRUE(AtTitle(h));
  const std::string bytes = ReadFileBytes(h.tmp.path() / "abend.seq");
  const std::string block = "ZEVA-Zusatzdaten 1\r\nfehlt 3\r\nfehlt 10\r\n";
  ASSERT_TRUE(bytes.ends_with(block)) << bytes.substr(bytes.size() - 60);
  Exam copy = t;
  for (int s = 1; s <= kClass; ++s) copy.Mark[s] = StudentMark::Marked;
  EXPECT_EQ(bytes, ExamFileBytes(copy) + block) << "before the block, the file is as without marks";
  const Exam read = ParseExamFile(bytes);
  EXPECT_EQ(read.Mark[kAbsentA], StudentMark::Absent);
  EXPECT_EQ(read.Mark[kAbsentB], StudentMark::Absent);
  EXPECT_EQ(read.Mark[1], StudentMark::Marked);
  EXPECT_EQ(ExamFileBytes(read), bytes);

  // The title screen says what is loaded.
  ASSERT_TRUE(AtTitle(h));
  EXPECT_NE(h.Row(22).find(" Test: abend.seq "), std::string::npos) << h.Row(22);

  // The grade screen counts those who wrote and names the absent.
  ChooseItem(h, 3, 1);
  ASSERT_TRUE(AtTitle(h));
  EXPECT_EQ(GText(h.kit.screen(), 5, 5, 16), "Schülerzahl : 25");
  EXPECT_EQ(testing::Shown(h.kit.screen(), 22, 19, "Es fehlten : V.Schüler3; V.Schüler10 "), "Es fehlten : V.Schüler3; V.Schüler10 ");
  int shownCount = 0;
  for (int g = 1; g <= 6; ++g) {
    const std::string line = GText(h.kit.screen(), g + 6, 5, 14);
    shownCount += std::stoi(line.substr(line.find(':') + 1));
  }
  EXPECT_EQ(shownCount, 25);

  // The evaluation printout: the line of the absent starts with the marked
  // names, and the teacher adds one.
  ChooseItem(h, 3, 8);
  h.Type("Kim krank");
  h.Keys({ui::kKeyEnter});
  h.Type("o");
  ASSERT_TRUE(AtTitle(h));
  ASSERT_EQ(h.printer->jobs().size(), 1u);
  const std::string job = Cp437ToUtf8(h.printer->jobs()[0]);
  EXPECT_NE(job.find("Schülerzahl : 25 "), std::string::npos) << job;
  EXPECT_NE(job.find("fehlende Schüler : V.Schüler3; V.Schüler10; Kim krank"), std::string::npos) << job;

  // The cover sheet counts those who wrote and names the absent.
  ChooseItem(h, 3, 9);
  h.Keys({ui::kKeyEsc});  // the cover form as it is
  ASSERT_TRUE(AtTitle(h));
  ASSERT_EQ(h.printer->jobs().size(), 2u);
  const std::string cover = Cp437ToUtf8(h.printer->jobs()[1]);
  EXPECT_NE(cover.find("     Schülerzahl : 25"), std::string::npos) << cover;
  EXPECT_NE(cover.find("     es fehlten : V.Schüler3; V.Schüler10"), std::string::npos) << cover;

  // The result slips: one for each student who wrote, none for the absent;
  // the class's mirror counts those who wrote.
  ChooseItem(h, 3, 10);
  h.Keys({ui::kKeyEsc});  // no subject
  ASSERT_TRUE(AtTitle(h));
  ASSERT_EQ(h.printer->jobs().size(), 3u);
  const std::string slips = h.printer->jobs()[2];
  // A whole line of the slips, or a piece of one.
  auto has = [&](const std::string& utf8, const char* end = "") {
    return slips.find(Utf8ToCp437(utf8) + end) != std::string::npos;
  };
  size_t named = 0;
  for (size_t at = slips.find("Name: "); at != std::string::npos; at = slips.find("Name: ", at + 1)) ++named;
  EXPECT_EQ(named, 25u);
  EXPECT_FALSE(has("Name: Vor3 Schüler3", "\r\n"));
  EXPECT_FALSE(has("Name: Vor10 Schüler10", "\r\n"));
  EXPECT_TRUE(has("Name: Vor1 Schüler1", "\r\n"));
  EXPECT_TRUE(has("Gesamt: 25,5 von 50 Punkten = 51 %")) << "the regular tasks' 50 points, the bonus beside them";
  int mirrored = 0;
  const size_t counts = slips.find("\r\n", slips.find("Notenspiegel der Klasse")) + 2;
  std::istringstream row(slips.substr(counts, slips.find("\r\n", counts) - counts));
  for (int n; row >> n;) mirrored += n;
  EXPECT_EQ(mirrored, 25);

  // The class list with grades names the absent as such.
  ChooseItem(h, 3, 11);
  ASSERT_TRUE(AtTitle(h));
  ASSERT_EQ(h.printer->jobs().size(), 4u);
  const std::string list = Cp437ToUtf8(h.printer->jobs()[3]);
  EXPECT_NE(list.find("Schüler3, Vor3                    fehlt"), std::string::npos) << list;
  EXPECT_NE(list.find("Schüler10, Vor10                  fehlt"), std::string::npos) << list;
}

TEST(PointsGrid, TheCsvSaysFehltAndLeavesTheUnmarkedEmpty) {
  Harness h;
  testing::SetTest(h.z, {10, 10}, {{5, 5}, {0, 0}, {8, 9}, {0, 0}});
  h.z.exam.Mark[2] = StudentMark::Absent;
  h.z.exam.Mark[4] = StudentMark::Unmarked;
  ChooseItem(h, 4, 4);
  h.Type("noten");
  h.Keys({ui::kKeyEnter, ui::kKeyEnter});
  ASSERT_TRUE(AtTitle(h));
  const std::string csv = ReadFileBytes(h.tmp.path() / "noten.csv");
  auto line = [&](const std::string& start) {
    const size_t at = csv.find("\r\n" + start);
    return at == std::string::npos ? std::string() : csv.substr(at + 2, csv.find("\r\n", at + 2) - at - 2);
  };
  EXPECT_NE(line("2;").find(";;;;fehlt"), std::string::npos) << line("2;");
  EXPECT_TRUE(line("4;").ends_with(";;;;;")) << line("4;");
  EXPECT_EQ(line("1;").substr(line("1;").size() - 2), ";5") << line("1;");
  // The grade counts and the average come from the two who wrote.
  EXPECT_NE(csv.find("Durchschnitt;"), std::string::npos);
  const Results r(h.z.exam);
  EXPECT_EQ(r.WriterCount(), 2);
}

// Neue Arbeit: after the question for the unsaved test, the names stay when
// wanted, as students without points, and nothing else of the test.
TEST(PointsGrid, NeueArbeitKeepsTheNamesAndNothingElse) {
  struct Case {
    std::vector<uint16_t> answers;
    int students;      // after
    bool emptied;
  };
  const Case cases[] = {
      {{kKeyJa, kKeyJa}, 4, true},     // unsaved: go on; keep the names
      {{kKeyJa, kKeyNein}, 0, true},   // names not kept
      {{kKeyNein}, 4, false},          // the unsaved test stays
      {{kKeyJa, ui::kKeyEsc}, 4, false},  // Esc at the names: nothing happens
  };
  for (const Case& c : cases) {
    Harness h;
    testing::ShipSettings(h);
    testing::SetTest(h.z, {10, 10}, {{5, 5}, {0, 0}, {8, 9}, {1, 0}});
    h.z.exam.Mark[2] = StudentMark::Absent;
    ChooseItem(h, 4, 5);
    h.Keys(std::initializer_list<uint16_t>{});
    for (uint16_t k : c.answers) h.Keys({k});
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    const Exam& t = h.z.exam;
    EXPECT_EQ(t.StudentCount, c.students);
    EXPECT_EQ(t.TotalPoints == 0, c.emptied);
    if (c.emptied) {
      EXPECT_EQ(t.TestName, "");
      EXPECT_EQ(t.ColumnCount(), 0);
      for (int s = 1; s <= c.students; ++s) {
        EXPECT_EQ(t.Mark[s], StudentMark::Unmarked) << s;
        EXPECT_EQ(t.Points[s][1], Tenths()) << s;
      }
      if (c.students > 0) {
        EXPECT_EQ(t.LastName[3], "Nach3");
      }
      EXPECT_NE(h.Row(22).find(c.students > 0 ? " neuer Test, geändert " : " neuer Test "), std::string::npos)
          << h.Row(22);
    }
  }
}

// The grid's keys: moving, typing, refusing, marking; every taken cell is in
// the test at once.
TEST(PointsGrid, KeysMoveTypeAndRefuse) {
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    int student, column;  // the cell that holds value
    int tenths;
    const char* message;  // on row 23, "" for the status line
  };
  auto K = [](char c) { return ui::KeyOfChar(static_cast<uint8_t>(c)); };
  const Case cases[] = {
      {"Enter moves along the row", {K('4'), ui::kKeyEnter, K('7'), ui::kKeyEnter}, 1, 2, 70, ""},
      {"after the row, the next student", {ui::kKeyEnd, K('3'), ui::kKeyEnter, K('2'), ui::kKeyEnter}, 2, 1, 20, ""},
      {"the German comma", {K('4'), K(','), K('5'), ui::kKeyEnter}, 1, 1, 45, ""},
      {"a point as well", {K('4'), K('.'), K('5'), ui::kKeyDown}, 1, 1, 45, ""},
      {"above the maximum", {ui::kKeyRight, K('9'), ui::kKeyEnter}, 1, 2, 0, " Aufgabe 2: höchstens 8 Punkte ! "},
      {"the bonus has its maximum", {ui::kKeyEnd, K('4'), ui::kKeyEnter}, 1, 3, 0, " Zusatzaufgabe: höchstens 3 Punkte ! "},
      {"two decimals", {K('1'), K(','), K('2'), K('5'), ui::kKeyEnter}, 1, 1, 0,
       " Punkte: eine Zahl mit höchstens einer Nachkommastelle ! "},
      {"Esc drops what is typed", {K('6'), ui::kKeyEsc, ui::kKeyDown}, 1, 1, 0, ""},
      {"Tab and Shift-Tab", {ui::kKeyTab, ui::kKeyTab, ui::kKeyTab, K('1'), ui::kKeyShiftTab, K('2'), ui::kKeyTab}, 1, 3, 20, ""},
      {"Backspace", {K('6'), K('7'), ui::kKeyBackspace, ui::kKeyEnter}, 1, 1, 60, ""},
      {"PgDn to the last", {ui::kKeyPgDn, K('2'), ui::kKeyEnter}, 3, 1, 20, ""},
      {"after a refusal the next digit starts anew", {ui::kKeyRight, K('9'), ui::kKeyEnter, K('7'), ui::kKeyEnter},
       1, 2, 70, ""},
      // What is no number is refused whole, not read without its minus or letter.
      {"a minus", {K('-'), K('1'), ui::kKeyEnter}, 1, 1, 0, " Punkte: eine Zahl mit höchstens einer Nachkommastelle ! "},
      {"a letter", {K('1'), K('e'), K('1'), ui::kKeyEnter}, 1, 1, 0,
       " Punkte: eine Zahl mit höchstens einer Nachkommastelle ! "},
      {"a refused letter is typed anew", {K('x'), ui::kKeyEnter, K('4'), ui::kKeyEnter}, 1, 1, 40, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    testing::SetTest(h.z, {10, 8, 3}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 3);
    for (int s = 1; s <= 3; ++s) h.z.exam.Mark[s] = StudentMark::Unmarked;
    h.Keys(std::initializer_list<uint16_t>{});
    for (uint16_t k : c.keys) h.Keys({k});
    ASSERT_TRUE(h.Run([&] { PointsGrid(h.z); }));
    EXPECT_EQ(h.z.exam.Points[c.student][c.column], Tenths(c.tenths));
    EXPECT_EQ(h.z.exam.Mark[c.student] == StudentMark::Marked, c.tenths > 0);
    if (*c.message) EXPECT_EQ(h.Row(23, 1, static_cast<int>(testing::Cells(c.message))), c.message);
    else EXPECT_NE(h.Row(23).find("Schülerzahl"), std::string::npos) << h.Row(23);
  }
}

TEST(PointsGrid, AClickChoosesACellAndAClassOf36By12Scrolls) {
  Harness h;
  std::vector<int> maxima(12, 10);
  std::vector<std::vector<double>> points(36, std::vector<double>(12, 1));
  testing::SetTest(h.z, maxima, points);
  // The last cell: the rows and the columns scroll to it.
  h.Keys({ui::kKeyPgDn, ui::kKeyPgDn, ui::kKeyEnd});
  h.Type("7");
  h.Keys({ui::kKeyEnter});
  ASSERT_TRUE(h.Run([&] { PointsGrid(h.z); }));
  EXPECT_EQ(h.z.exam.Points[36][12], Tenths(70));
  EXPECT_EQ(h.Row(22, 1, 3), " 36");
  EXPECT_EQ(h.Row(2, 59, 4), " A12");
  // A click on the second visible row, third visible cell.
  Harness c;
  testing::SetTest(c.z, maxima, points);
  c.dev.Push(ui::Event::Down(5, 19 + 2 * 5 + 1));
  c.Type("9");
  c.Keys({ui::kKeyEnter});
  ASSERT_TRUE(c.Run([&] { PointsGrid(c.z); }));
  EXPECT_EQ(c.z.exam.Points[2][3], Tenths(90));
}

// A class of 36 x 12, its grid from the title screen.
void SetClassOf36By12(Harness& h) {
  testing::SetTest(h.z, std::vector<int>(12, 10), std::vector<std::vector<double>>(36, std::vector<double>(12, 1)));
}

bool SameScreen(const ui::Screen& a, const ui::Screen& b) {
  if (a.rows() != b.rows() || a.cols() != b.cols()) return false;
  for (int r = 1; r <= a.rows(); ++r)
    for (int c = 1; c <= a.cols(); ++c)
      if (a.Get(r, c) != b.Get(r, c)) return false;
  return true;
}

// The grid takes the room the device offers, within 80 x 25 and 200 x 60:
// more students and task columns without scrolling, the keys on the last
// rows but one. Leaving it, the title screen is the one of an 80 x 25
// device, cell for cell.
TEST(PointsGrid, TakesTheRoomOfALargerDevice) {
  struct Case {
    int roomRows, roomCols;
    int rows, cols;    // the grid's screen
    int lastStudent;   // the student on the last visible row
    int lastColumn;    // the last task column shown
    int tailCol;       // where " Summe Anteil Note" begins
  };
  const Case cases[] = {
      {24, 80, 25, 80, 19, 9, 63},      // a terminal of 24 rows: 25 rows, seen through a moving view
      {25, 80, 25, 80, 19, 9, 63},
      {40, 120, 40, 120, 34, 12, 78},   // every column, the tail after the last
      {33, 100, 33, 100, 27, 12, 78},   // 13 columns would fit: the tail keeps to the last
      {30, 90, 30, 90, 24, 11, 73},
      {70, 250, 60, 200, 36, 12, 78},   // held at 200 x 60
  };
  Harness plain;
  SetClassOf36By12(plain);
  plain.Keys({ui::kKeyEsc});
  ASSERT_TRUE(AtTitle(plain));
  const ui::Screen title = plain.dev.presented();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.roomRows) + " x " + std::to_string(c.roomCols));
    Harness h;
    SetClassOf36By12(h);
    h.dev.SetRoom(c.roomRows, c.roomCols);
    ChooseItem(h, 1, 6);
    ASSERT_TRUE(AtTitle(h));
    const ui::Screen& s = h.dev.presented();
    ASSERT_EQ(s.rows(), c.rows);
    ASSERT_EQ(s.cols(), c.cols);
    const int lastRow = 4 + c.lastStudent - 1;
    const std::string n = std::to_string(c.lastStudent);
    EXPECT_EQ(s.RowText(lastRow, 1, 18), " " + n + " Nach" + n + ", Vor" + n + " ") << s.RowText(lastRow);
    const std::string head = s.RowText(2);
    const std::string last = c.lastColumn < 10 ? "  A" + std::to_string(c.lastColumn) : " A" + std::to_string(c.lastColumn);
    EXPECT_EQ(s.RowText(2, 19 + (c.lastColumn - 1) * 5, 4), last) << head;
    EXPECT_EQ(s.RowText(2, c.tailCol, 18), std::string(c.lastColumn < 12 ? "»" : " ") + "Summe Anteil Note") << head;
    EXPECT_EQ(s.RowText(4, c.tailCol, 6), "    12") << s.RowText(4);
    EXPECT_NE(s.RowText(c.rows - 2).find("Schülerzahl : 36"), std::string::npos) << s.RowText(c.rows - 2);
    EXPECT_NE(s.RowText(c.rows - 1).find("Esc zurück"), std::string::npos) << s.RowText(c.rows - 1);
    EXPECT_EQ(s.Get(c.rows - 1, c.cols).attr, 0x70) << "the keys' bar spans the row";
    EXPECT_EQ(s.RowText(c.rows), std::string(static_cast<size_t>(c.cols), ' '));

    h.Keys({ui::kKeyEsc});
    ASSERT_TRUE(AtTitle(h));
    EXPECT_TRUE(SameScreen(h.dev.presented(), title)) << "the title screen after the grid is the one of 80 x 25";
  }
}

// A change of the device's room while the grid is shown lays it out anew,
// the current cell in view; outside the grid a change reaches no screen.
// Each stage runs the script up to its resize from the title screen.
TEST(PointsGrid, AResizeLaysTheGridOutAnew) {
  const std::vector<ui::Event> resizes = {ui::Event::Resize(30, 80), ui::Event::Resize(40, 120)};
  auto Script = [&](Harness& h, size_t stages) {
    SetClassOf36By12(h);
    h.dev.Push(ui::Event::Resize(50, 160));  // on the title screen: nothing to lay out
    ChooseItem(h, 1, 6);
    h.Keys({ui::kKeyPgDn, ui::kKeyPgDn, ui::kKeyEnd});  // the last cell, rows and columns scrolled
    for (size_t i = 0; i < stages; ++i) h.dev.Push(resizes[i]);
  };
  {
    Harness h;
    Script(h, 0);
    ASSERT_TRUE(AtTitle(h));
    const ui::Screen& s = h.dev.presented();
    ASSERT_EQ(s.rows(), 50) << "the room the device had on entry";
    EXPECT_EQ(s.RowText(39, 1, 3), " 36");
  }
  {
    Harness h;
    Script(h, 1);
    ASSERT_TRUE(AtTitle(h));
    const ui::Screen& s = h.dev.presented();
    ASSERT_EQ(s.rows(), 30);
    ASSERT_EQ(s.cols(), 80);
    EXPECT_EQ(s.RowText(4, 1, 3), " 13") << "24 rows of students, the last at the bottom";
    EXPECT_EQ(s.RowText(27, 1, 3), " 36");
    EXPECT_EQ(s.RowText(2, 59, 4), " A12");
    EXPECT_EQ(s.RowText(2, 17, 1), "«");
  }
  Harness h;
  Script(h, 2);
  ASSERT_TRUE(AtTitle(h));
  {
    const ui::Screen& s = h.dev.presented();
    ASSERT_EQ(s.cols(), 120);
    EXPECT_EQ(s.RowText(4, 1, 3), "  3") << "no empty rows below the last student";
    EXPECT_EQ(s.RowText(37, 1, 3), " 36");
    EXPECT_EQ(s.RowText(2, 19, 4), "  A1") << "every column from the first";
    EXPECT_EQ(s.RowText(2, 17, 1), " ");
  }
  // The cell is still the last one: a value typed now goes there.
  Harness typed;
  Script(typed, 2);
  typed.Type("5");
  typed.Keys({ui::kKeyEnter, ui::kKeyEsc});
  ASSERT_TRUE(AtTitle(typed));
  EXPECT_EQ(typed.z.exam.Points[36][12], Tenths(50));
  EXPECT_EQ(typed.dev.presented().rows(), 25);
  EXPECT_EQ(typed.dev.presented().cols(), 80);
}

// A click in a larger grid chooses the cell under it; a click beside the
// cells chooses none.
TEST(PointsGrid, AClickInALargerGridChoosesItsCell) {
  struct Case {
    int row, col;
    int student, column;  // the cell that gets the value, 0: the first cell keeps the cursor
  };
  const Case cases[] = {
      {4 + 29, 19 + 11 * 5 + 3, 30, 12},  // student 30, task 12: beyond 80 x 25 in both ways
      {37, 19 + 9 * 5, 34, 10},           // the last row, the first cell right of column 80's
      {37, 85, 0, 0},                     // the share beside the cells
      {38, 30, 0, 0},                     // the message row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
    Harness h;
    SetClassOf36By12(h);
    h.dev.SetRoom(40, 120);
    ChooseItem(h, 1, 6);
    h.dev.Push(ui::Event::Down(c.row, c.col));
    h.dev.Push(ui::Event::Up(c.row, c.col));
    h.Type("9");
    h.Keys({ui::kKeyEnter});
    ASSERT_TRUE(AtTitle(h));
    const int student = c.student == 0 ? 1 : c.student, column = c.column == 0 ? 1 : c.column;
    EXPECT_EQ(h.z.exam.Points[student][column], Tenths(90));
  }
}

}  // namespace
}  // namespace zeva

namespace zeva {
namespace {

// Half points in maxima, from the basic data through the grid, the file, the
// screens and the CSV.
TEST(HalfPointMaxima, FromTheBasicDataToTheFile) {
  Harness h;
  testing::ShipSettings(h);
  testing::EnterBasicData(h, "Halbe", {"12,5", "7.5"});
  Write(h.tmp.path() / "7b.csv", "Nachname;Vorname\r\nAdam;Eva\r\nBerg;Ole\r\n");
  ChooseItem(h, 1, 5);
  h.Keys({ui::kKeyEnter, ui::kKeyEsc});
  ChooseItem(h, 1, 6);
  // 13 is above 12.5; then 12,5 and 7,5 for the first, 6,5 and 3,5 for the second.
  h.Type("13");
  h.Keys({ui::kKeyEnter});
  h.Type("12,5");
  h.Keys({ui::kKeyEnter});
  h.Type("7,5");
  h.Keys({ui::kKeyEnter});
  h.Type("6,5");
  h.Keys({ui::kKeyEnter});
  h.Type("3,5");
  h.Keys({ui::kKeyEnter});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_EQ(h.dev.beeps(), 1);
  EXPECT_EQ(h.Row(3, 19, 10), "12,5  7,5 ");
  EXPECT_EQ(h.Row(2, 63, 18), " Summe Anteil Note");
  EXPECT_EQ(h.Row(3, 63, 6), "    20");
  // Sum, share and grade of each row, live.
  EXPECT_EQ(h.Row(4, 63, 18), "    20   100%    1");
  EXPECT_EQ(h.Row(5, 63, 18), "    10    50%    4");
  const Results r(h.z.exam);
  EXPECT_EQ(r.Grade(1), 1);
  EXPECT_DOUBLE_EQ(r.Share(2), 50);
  EXPECT_EQ(r.Grade(2), 4);
  EXPECT_DOUBLE_EQ(r.TaskShare(1), 76);  // 19 of 25
  EXPECT_DOUBLE_EQ(r.PointLimit(1), 18.4);  // 92 % of 20

  ChooseItem(h, 4, 2);
  h.Type("halbe");
  h.Keys({ui::kKeyEnter, ui::kKeyEnter});
  ChooseItem(h, 4, 4);
  h.Type("halbe");
  h.Keys({ui::kKeyEnter, ui::kKeyEnter});
  ASSERT_TRUE(AtTitle(h));
  const std::string bytes = ReadFileBytes(h.tmp.path() / "halbe.seq");
  // The integer lines hold the maxima rounded up; the block holds them exactly.
  EXPECT_NE(bytes.find("\r\n 13 \r\n 8 \r\nEva\r\n"), std::string::npos) << bytes;
  EXPECT_TRUE(bytes.ends_with("ZEVA-Zusatzdaten 1\r\nmaximum 1 12.5\r\nmaximum 2 7.5\r\n")) << bytes;
  const Exam read = ParseExamFile(bytes);
  EXPECT_EQ(read.MaxTenths(1), 125);
  EXPECT_EQ(read.MaxTenths(2), 75);
  EXPECT_EQ(read.TotalTenths(), 200);
  EXPECT_EQ(ExamFileBytes(read), bytes);
  // Read by a reader that stops after the students: the maxima rounded up.
  const Exam older = ParseExamFile(bytes.substr(0, bytes.find("ZEVA-Zusatzdaten")));
  EXPECT_EQ(older.StudentCount, 2);
  EXPECT_EQ(older.TotalPoints, 21);
  const std::string csv = ReadFileBytes(h.tmp.path() / "halbe.csv");
  EXPECT_NE(csv.find(";erreichbare Punkte;;12,5;7,5;20\r\n"), std::string::npos) << csv;
}

// An integer line changed by a program that knows no block wins over the
// block's exact maximum.
TEST(HalfPointMaxima, AChangedWholeLineWins) {
  Exam t;
  t.TaskCount() = t.ColumnCount() = 1;
  t.SetMaxTenths(1, 125);
  t.TotalPoints = 13;
  t.StudentCount = 1;
  t.FirstName[1] = "A";
  t.Points[1][1] = Tenths(100);
  std::string bytes = ExamFileBytes(t);
  EXPECT_EQ(ParseExamFile(bytes).MaxTenths(1), 125);
  const size_t at = bytes.find("\r\n 13 \r\n");
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 8, "\r\n 15 \r\n");
  EXPECT_EQ(ParseExamFile(bytes).MaxTenths(1), 150);
}

}  // namespace
}  // namespace zeva

namespace zeva {
namespace {

// The lists, the card index and the change screen show who did not write;
// with nobody written yet there is no evaluation.
TEST(AbsentStudents, ListsAndCardsShowThem) {
  struct Case {
    const char* what;
    int title, item;
    std::vector<uint16_t> more;
    int row, col;
    const char* text;
  };
  const Case cases[] = {
      {"by points: the ranked first", 3, 3, {}, 5, 5, " 1. V.Nach3"},
      {"by points: then the absent", 3, 3, {}, 7, 5, "    V.Nach2"},
      {"by points: fehlt", 3, 3, {}, 7, 29, ": fehlt"},
      {"by points: no points yet", 3, 3, {}, 8, 29, ": ohne P."},
      {"by entry", 3, 4, {}, 6, 29, ": fehlt"},
      {"alphabetical", 3, 5, {}, 8, 30, " :  ohne P."},
      {"the card of the absent", 3, 6, {ui::KeyOfChar('e'), ui::KeyOfChar('n')}, 12, 19, "Punkte   : fehlt"},
      {"its grade", 3, 6, {ui::KeyOfChar('e'), ui::KeyOfChar('n')}, 14, 19, "Note :  -     [nach"},
      {"the change screen", 1, 4, {ui::kKeyDown, ui::kKeyDown, ui::kKeyDown, ui::kKeyEnter}, 7, 15,
       "(noch ohne Punkte)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    testing::SetTest(h.z, {10, 10}, {{5, 5}, {0, 0}, {8, 9}, {0, 0}});
    h.z.exam.Mark[2] = StudentMark::Absent;
    h.z.exam.Mark[4] = StudentMark::Unmarked;
    ChooseItem(h, c.title, c.item);
    for (uint16_t k : c.more) h.Keys({k});
    ASSERT_TRUE(AtTitle(h));
    EXPECT_EQ(h.Row(c.row, c.col, static_cast<int>(testing::Cells(c.text))), c.text);
  }
  // A class taken from a list, without points yet: no evaluation.
  Harness h;
  testing::SetTest(h.z, {10}, {{0}, {0}});
  h.z.exam.Mark[1] = h.z.exam.Mark[2] = StudentMark::Unmarked;
  ChooseItem(h, 3, 1);
  ASSERT_TRUE(AtTitle(h));
  bool said = false;
  for (int r = 1; r <= 25; ++r) said = said || h.Row(r).find("Noch keine Punkte eingegeben") != std::string::npos;
  EXPECT_TRUE(said);
}

}  // namespace
}  // namespace zeva

namespace zeva {
namespace {

// F1 in the grid leads to the title screen; the cells taken stay, the value
// being typed goes.
TEST(PointsGrid, F1KeepsEveryTakenCell) {
  Harness h;
  testing::SetTest(h.z, {10, 10}, {{0, 0}, {0, 0}});
  h.z.exam.Mark[1] = h.z.exam.Mark[2] = StudentMark::Unmarked;
  h.Type("4");
  h.Keys({ui::kKeyEnter});
  h.Type("6");
  h.Keys({ui::kKeyF1});
  EXPECT_THROW(PointsGrid(h.z), Restart);
  EXPECT_EQ(h.z.exam.Points[1][1], Tenths(40));
  EXPECT_EQ(h.z.exam.Points[1][2], Tenths());
  EXPECT_TRUE(h.z.exam.Wrote(1));
  EXPECT_FALSE(h.z.exam.Wrote(2));
}

}  // namespace
}  // namespace zeva

namespace zeva {
namespace {

uint16_t Key(char c) { return ui::KeyOfChar(static_cast<uint8_t>(c)); }

// "f" while a value is being typed marks nobody and takes nothing: it beeps
// and says how to go on; Esc then drops the value, and the cell keeps what
// it had.
TEST(PointsGrid, FWhileTypingTakesNothing) {
  struct Case {
    std::vector<uint16_t> keys;
    int beeps;
    StudentMark mark;
  };
  const Case cases[] = {
      {{Key('7'), Key('f')}, 1, StudentMark::Marked},
      {{Key('7'), Key('f'), Key('f'), ui::kKeyEsc}, 2, StudentMark::Marked},
      {{Key('7'), Key('f'), ui::kKeyEsc, Key('f')}, 1, StudentMark::Absent},  // not typing, "f" marks
  };
  for (const Case& c : cases) {
    Harness h;
    testing::SetTest(h.z, {10, 10}, {{2, 0}, {0, 0}});
    ChooseItem(h, 1, 6);
    for (uint16_t k : c.keys) h.Keys({k});
    ASSERT_TRUE(AtTitle(h));
    EXPECT_EQ(h.dev.beeps(), c.beeps);
    EXPECT_EQ(h.z.exam.Points[1][1], Tenths(20));
    EXPECT_EQ(h.z.exam.Mark[1], c.mark);
    if (c.keys.back() != ui::kKeyEsc && c.mark == StudentMark::Marked) {
      EXPECT_NE(h.Row(23).find("Esc"), std::string::npos) << h.Row(23);
      EXPECT_EQ(h.Row(4, 19, 5), "   7 ") << "the typed value stays";
      EXPECT_EQ(h.Row(4, 63, 7), "     2 ") << "the row is not marked absent";
    }
    if (c.keys.back() == ui::kKeyEsc) {
      EXPECT_EQ(h.Row(4, 19, 5), "   2 ");
    }
  }
}

// A column whose values are wider than four characters is wider; the
// others keep their width. The typed value, the head's maximum and the
// taken value are shown whole, and too many digits are refused with the
// column's maximum.
TEST(PointsGrid, WideValuesAreShownWhole) {
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    const char* head;     // the maxima on row 3 from column 19
    const char* row4;     // in the first student's row
    const char* message;  // on row 23, "" for the status line
    int tenths;           // the first student's points in the column typed into
  };
  const Case cases[] = {
      {"typing", {Key('1'), Key('0'), Key('0'), Key(','), Key('5')}, "100,5   10 ", "  100,5    0 ", "", 0},
      {"taken", {Key('1'), Key('0'), Key('0'), Key(','), Key('5'), ui::kKeyEnter}, "100,5   10 ", "  100,5    0 ", "",
       1005},
      // The column is as wide as the value typed into it.
      {"too many digits, typing", {ui::kKeyRight, Key('1'), Key('2'), Key('3'), Key('4'), Key('5')}, "100,5    10",
       "  0 12345 ", "", 0},
      {"too many digits, Enter",
       {ui::kKeyRight, Key('1'), Key('2'), Key('3'), Key('4'), Key('5'), ui::kKeyEnter},
       "100,5    10",
       "  0 12345 ",
       " Aufgabe 2: höchstens 10 Punkte ! ",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    testing::SetTest(h.z, {101, 10}, {{0, 0}, {0, 0}});
    h.z.exam.SetMaxTenths(1, 1005);
    h.z.exam.TotalPoints = 111;
    ChooseItem(h, 1, 6);
    for (uint16_t k : c.keys) h.Keys({k});
    ASSERT_TRUE(AtTitle(h));
    EXPECT_EQ(h.Row(3, 19, 11), c.head) << h.Row(3);
    EXPECT_NE(h.Row(4).find(c.row4), std::string::npos) << h.Row(4);
    if (*c.message) EXPECT_EQ(h.Row(23, 1, static_cast<int>(testing::Cells(c.message))), c.message);
    else EXPECT_NE(h.Row(23).find("Schülerzahl"), std::string::npos) << h.Row(23);
    const int column = c.keys.front() == ui::kKeyRight ? 2 : 1;
    EXPECT_EQ(h.z.exam.Points[1][column], Tenths(c.tenths));
  }
}

// Entf, and Backspace while nothing is being typed, empty the cell: its
// points are gone, and a student without a point left has no points yet.
TEST(PointsGrid, EntfEmptiesACell) {
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    int student, column;
    int tenths;  // in the cell afterwards
    StudentMark mark;
    const char* status;  // part of row 23
  };
  const Case cases[] = {
      {"the only point: no points yet", {ui::kKeyDel}, 1, 1, 0, StudentMark::Unmarked, "ohne Punkte : 1"},
      {"Backspace, not typing", {ui::kKeyBackspace}, 1, 1, 0, StudentMark::Unmarked, "ohne Punkte : 1"},
      {"another point stays", {ui::kKeyDown, ui::kKeyDel}, 2, 1, 0, StudentMark::Marked, "Schülerzahl : 2"},
      {"a value being typed goes too", {Key('7'), ui::kKeyDel}, 1, 1, 0, StudentMark::Unmarked, "ohne Punkte : 1"},
      {"Backspace while typing edits the value", {Key('7'), Key('3'), ui::kKeyBackspace, ui::kKeyEnter}, 1, 1, 70,
       StudentMark::Marked, "Schülerzahl : 2"},
      {"the absent keep theirs for the way back", {ui::kKeyDown, ui::kKeyDown, ui::kKeyDel}, 3, 1, 60,
       StudentMark::Absent, "fehlt : 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    testing::SetTest(h.z, {10, 10}, {{5, 0}, {3, 4}, {6, 6}});
    h.z.exam.Mark[3] = StudentMark::Absent;
    ChooseItem(h, 1, 6);
    for (uint16_t k : c.keys) h.Keys({k});
    ASSERT_TRUE(AtTitle(h));
    const Exam& t = h.z.exam;
    EXPECT_EQ(t.Points[c.student][c.column], Tenths(c.tenths));
    EXPECT_EQ(t.Mark[c.student], c.mark);
    EXPECT_NE(h.Row(23).find(c.status), std::string::npos) << h.Row(23);
  }
  // Emptied, the row says so and counts nowhere.
  Harness h;
  testing::SetTest(h.z, {10, 10}, {{5, 0}, {3, 4}});
  ChooseItem(h, 1, 6);
  h.Keys({ui::kKeyDel});
  ASSERT_TRUE(AtTitle(h));
  EXPECT_EQ(h.Row(4, 19, 10), "          ");
  EXPECT_EQ(h.Row(4, 63, 17), " noch ohne Punkte");
  EXPECT_EQ(Results(h.z.exam).WriterCount(), 1);
}

// The names take the room the cells leave before the sum, up to their
// length; with the columns filling the row they keep 13 characters.
TEST(PointsGrid, NamesUseTheRoomThereIs) {
  const std::string longName = "Schäfer-Hoffmann, Lukas-Maximilian";  // 34 characters
  {
    Harness h;
    testing::SetTest(h.z, {10, 10, 10}, {{0, 0, 0}, {0, 0, 0}});
    h.z.exam.LastName[1] = Utf8ToCp437("Schäfer-Hoffmann");
    h.z.exam.FirstName[1] = "Lukas-Maximilian";
    ChooseItem(h, 1, 6);
    // The cells after the name: A1 at 40, A2 at 45; a click on A2 chooses it.
    h.dev.Push(ui::Event::Down(4, 46));
    h.Keys({Key('9'), ui::kKeyEnter});
    ASSERT_TRUE(AtTitle(h));
    EXPECT_EQ(h.Row(4, 1, 39), "  1 " + longName + " ") << h.Row(4);
    EXPECT_EQ(h.Row(5, 1, 17), "  2 Nach2, Vor2  ");
    EXPECT_EQ(h.Row(2, 40, 14), "  A1   A2   A3") << h.Row(2);
    EXPECT_EQ(h.Row(2, 63, 18), " Summe Anteil Note") << "the tail stays where it was";
    EXPECT_EQ(h.z.exam.Points[1][2], Tenths(90));
  }
  {
    Harness h;
    testing::SetTest(h.z, std::vector<int>(9, 10), {std::vector<double>(9, 0)});
    h.z.exam.LastName[1] = Utf8ToCp437("Schäfer-Hoffmann");
    h.z.exam.FirstName[1] = "Lukas-Maximilian";
    ChooseItem(h, 1, 6);
    ASSERT_TRUE(AtTitle(h));
    EXPECT_EQ(h.Row(4, 1, 18), "  1 Schäfer-H., L ") << h.Row(4);
    EXPECT_EQ(h.Row(2, 19, 4), "  A1") << h.Row(2);
  }
}

// The grade column shows the grade in the test's grading system, as the
// card does: 47,4 % is "5" in whole grades, "5+" with tendencies and
// "5 P. (4)" in Notenpunkte, whose wider column moves the tail left.
TEST(PointsGrid, TheGradeIsShownInTheTestsSystem) {
  struct Case {
    const char* what;
    const char* keys;  // Maßstab / Auswählen
    int tailCol;
    const char* head;
    const char* row;
  };
  const Case cases[] = {
      {"whole grades", "1j", 63, " Summe Anteil Note", "  47,4  47,4%    5"},
      {"tendencies", "t311j", 63, " Summe Anteil Note", "  47,4  47,4%   5+"},
      {"Notenpunkte", "pj", 58, " Summe Anteil      Note", "  47,4  47,4%  5 P. (4)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    testing::ShipSettings(h);
    testing::EnterBasicData(h, "Mathe", {"50", "50"});
    ChooseItem(h, 2, 1);  // Maßstab / Auswählen
    h.Type(c.keys);
    testing::EnterStudent(h, "Klein", {"23,7", "23,7"});
    ChooseItem(h, 1, 6);
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));  // the program reads its scales at the start
    const std::string head = c.head, row = c.row;
    EXPECT_EQ(h.Row(2, c.tailCol, static_cast<int>(head.size())), head) << h.Row(2);
    EXPECT_EQ(h.Row(4, c.tailCol, static_cast<int>(row.size())), row) << h.Row(4);
    EXPECT_EQ(Results(h.z.exam).GradeLongText(1), std::string(c.row).substr(row.rfind("  ") + 2)) << "as on the card";
  }
}

// Every column keeps a blank before the next, in every size and system: a
// sum of six characters beside the bonus column of a class with maxima of
// 999 stands apart from it, at 80 x 25 (the columns scroll) as where
// every column is shown.
TEST(PointsGrid, EveryColumnKeepsABlankBeforeTheNext) {
  const struct {
    const char* what;
    GradingSystem system;
  } systems[] = {{"whole grades", GradingSystem::Whole},
                 {"tendencies", GradingSystem::Tendency},
                 {"Notenpunkte", GradingSystem::Points}};
  const struct {
    int rows, cols;
    bool everyColumn;
  } sizes[] = {{25, 80, false}, {46, 120, true}, {60, 200, true}};
  // Eleven tasks of 999 and a bonus of 99: 176,8 ten times, 0,1 and 98,5
  // make 1866,6.
  std::vector<int> maxima(11, 999);
  maxima.push_back(99);
  std::vector<double> row(10, 176.8);
  row.push_back(0.1);
  row.push_back(98.5);
  for (const auto& system : systems)
    for (const auto& size : sizes) {
      SCOPED_TRACE(std::string(system.what) + " at " + std::to_string(size.cols) + " x " + std::to_string(size.rows));
      Harness h;
      testing::SetTest(h.z, maxima, std::vector<std::vector<double>>(36, row), 99);
      h.z.exam.Grading = system.system;
      h.z.exam.Tendency = {TendencyRule::Band::Part, 3, 10, 333};
      h.dev.SetRoom(size.rows, size.cols);
      ChooseItem(h, 1, 6);
      h.Keys({ui::kKeyEnd});  // the last column in view
      ASSERT_TRUE(AtTitle(h));
      const ui::Screen& s = h.dev.presented();
      std::vector<std::string> head;
      for (std::string word; const char c : s.RowText(2) + " ")
        if (c != ' ') word += c;
        else if (!word.empty()) head.push_back(std::exchange(word, ""));
      ASSERT_GE(head.size(), 3u);
      EXPECT_EQ(std::vector<std::string>(head.end() - 3, head.end()), (std::vector<std::string>{"Summe", "Anteil", "Note"}))
          << s.RowText(2);
      for (int r = 4; r <= 6; ++r) {
        std::vector<std::string> words;
        for (std::string word; const char c : s.RowText(r) + " ")
          if (c != ' ') word += c;
          else if (!word.empty()) words.push_back(std::exchange(word, ""));
        const auto share = std::find_if(words.begin(), words.end(), [](const std::string& w) { return w.ends_with("%"); });
        ASSERT_TRUE(share != words.end() && share - words.begin() >= 5) << s.RowText(r);
        EXPECT_EQ(*(share - 1), "1866,6") << s.RowText(r);
        EXPECT_EQ(*(share - 2), "98,5") << s.RowText(r);
        EXPECT_EQ(*share, "17%") << s.RowText(r);
        // The number, the two words of the name, then one word per cell.
        if (size.everyColumn) {
          EXPECT_EQ(share - words.begin(), 3 + 12 + 1) << s.RowText(r);
        }
      }
    }
}

// The share is rounded as on the slips and the class list with grades: one
// decimal, an exact half up (34,5 of 40 is 86,25 % and shows 86,3 %).
TEST(PointsGrid, TheShareIsRoundedAsOnTheSlips) {
  Harness h;
  testing::ShipSettings(h);
  testing::EnterBasicData(h, "Mathe", {"20", "20"});
  testing::EnterStudent(h, "Anna", {"17,5", "17"});
  testing::EnterStudent(h, "Ben", {"10,5", "15"});  // 25,5 of 40: 63,75 %
  ChooseItem(h, 1, 6);
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_NE(h.Row(4).find("86,3%"), std::string::npos) << h.Row(4);
  EXPECT_NE(h.Row(5).find("63,8%"), std::string::npos) << h.Row(5);
}

// Long names widen their column when the cells leave room; where they
// must be cut, names that differ only at their end stay apart.
TEST(PointsGrid, LongNamesStayApart) {
  auto Class = [](Harness& h) {
    SetClassOf36By12(h);
    for (int s = 1; s <= 36; ++s) {
      h.z.exam.LastName[s] = "Langer-Nachname" + std::to_string(s);
      h.z.exam.FirstName[s] = s % 2 ? "Max" : "Lena";
    }
  };
  {
    Harness h;
    Class(h);
    h.dev.SetRoom(40, 120);
    ChooseItem(h, 1, 6);
    ASSERT_TRUE(AtTitle(h));
    const ui::Screen& s = h.dev.presented();
    EXPECT_EQ(s.RowText(4 + 11, 1, 30), " 12 Langer-Nachname12, Lena   ") << s.RowText(15);
    EXPECT_EQ(s.RowText(4 + 32, 1, 30), " 33 Langer-Nachname33, Max    ") << s.RowText(36);
  }
  Harness h;
  Class(h);
  ChooseItem(h, 1, 6);
  h.Keys({ui::kKeyPgDn});
  ASSERT_TRUE(AtTitle(h));
  std::set<std::string> names;
  for (int row = 4; row <= 22; ++row) {
    EXPECT_EQ(h.Row(row, 18, 2), "  ") << "the cells stay where they are: " << h.Row(row);
    names.insert(h.Row(row, 5, 13));
  }
  EXPECT_EQ(names.size(), 19u) << "every row's name differs";
  EXPECT_EQ(h.Row(4 + 11, 1, 18), " 13 Langer~e13, M ") << h.Row(15);
  EXPECT_EQ(h.Row(4 + 10, 1, 18), " 12 Langer~e12, L ") << h.Row(14);
  EXPECT_EQ(h.Row(2, 19, 4), "  A1");

  // One last name, first names of one initial: more of the first name.
  Harness same;
  Class(same);
  same.z.exam.LastName[1] = same.z.exam.LastName[2] = "Schneider-Wagner";
  same.z.exam.FirstName[1] = "Lena";
  same.z.exam.FirstName[2] = "Lukas";
  ChooseItem(same, 1, 6);
  ASSERT_TRUE(AtTitle(same));
  EXPECT_EQ(same.Row(4, 1, 18), "  1 Schneide., Le ") << same.Row(4);
  EXPECT_EQ(same.Row(5, 1, 18), "  2 Schneide., Lu ") << same.Row(5);
}

// Typing into the row of an absent student changes nothing: it beeps and
// says how to take the mark back; after "f" the value is taken.
TEST(PointsGrid, AnAbsentRowTakesNoPoints) {
  struct Case {
    std::vector<uint16_t> keys;
    int beeps;
    int tenths;
    StudentMark mark;
  };
  const Case cases[] = {
      {{Key('7'), ui::kKeyEnter}, 1, 60, StudentMark::Absent},
      {{Key('7'), Key('3'), ui::kKeyEnter}, 2, 60, StudentMark::Absent},
      {{Key('7'), Key('f'), Key('7'), ui::kKeyEnter}, 1, 70, StudentMark::Marked},
      {{Key('7'), Key('f')}, 1, 60, StudentMark::Marked},  // the refusal's words go with the mark
  };
  for (const Case& c : cases) {
    Harness h;
    testing::SetTest(h.z, {10, 10}, {{6, 2}, {3, 4}});
    h.z.exam.Mark[1] = StudentMark::Absent;
    ChooseItem(h, 1, 6);
    for (uint16_t k : c.keys) h.Keys({k});
    ASSERT_TRUE(AtTitle(h));
    EXPECT_EQ(h.dev.beeps(), c.beeps);
    EXPECT_EQ(h.z.exam.Points[1][1], Tenths(c.tenths));
    EXPECT_EQ(h.z.exam.Mark[1], c.mark);
    if (c.mark == StudentMark::Absent) {
      EXPECT_NE(h.Row(23).find("Fehlt - erst mit f zurücknehmen !"), std::string::npos) << h.Row(23);
      EXPECT_EQ(h.Row(4, 63, 7), " fehlt ");
    } else {
      EXPECT_EQ(h.Row(23).find("Fehlt - erst"), std::string::npos) << h.Row(23);
    }
  }
}

// The grid's messages write the decimal comma of its head.
TEST(PointsGrid, MessagesWriteTheComma) {
  Harness h;
  testing::ShipSettings(h);
  testing::EnterBasicData(h, "Mathe", {"10", "12,5"});
  testing::EnterStudent(h, "Klein", {"1", "2"});
  ChooseItem(h, 1, 6);
  h.Keys({ui::kKeyRight, Key('1'), Key('3'), ui::kKeyEnter});
  ASSERT_TRUE(AtTitle(h));
  EXPECT_EQ(h.Row(3, 24, 4), "12,5");
  EXPECT_EQ(h.Row(23, 1, 36), " Aufgabe 2: höchstens 12,5 Punkte ! ") << h.Row(23);
  EXPECT_EQ(h.z.exam.Points[1][2], Tenths(20));
}

}  // namespace
}  // namespace zeva
