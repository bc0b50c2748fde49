// SPDX-License-Identifier: GPL-3.0-or-later
// The results as a CSV file: written from the file menu and from the
// command line, read back with Python's csv module and compared with what
// the screens show.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "every_folder.h"
#include "base/cp437.h"
#include "base/fileio.h"
#include "core/results.h"
#include "csv_test_util.h"
#include "eval_fixture.h"
#include "store/csv_export.h"
#include "files/table_export.h"
#include "files/exam_file.h"
#include "harness.h"
#include "shell/shell.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using testing::CsvRows;
using testing::CsvValue;
using testing::Harness;
using testing::Numbers;
using testing::RunZevaCommand;

const fs::path kClass24 = fs::path(ZEVA_SOURCE_DIR) / "tests" / "fixtures" / "class_24.seq";
const fs::path kThree = fs::path(ZEVA_SOURCE_DIR) / "tests" / "fixtures" / "three_columns.seq";
const fs::path kShipped = fs::path(ZEVA_SOURCE_DIR) / "dist" / "NUTZER40.DAT";

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

// Keys from the title screen.
void OpenFirstTestFile(Harness& h) {  // Dateiverwaltung / Einlesen, the first file
  h.Keys({ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyEnter, ui::kKeyEnter});
}
void ChooseExport(Harness& h) {  // Dateiverwaltung / Tabelle (CSV) ausgeben
  h.Keys({ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft});
  h.Type("t");
}
void Evaluation(Harness& h, const char* item) {
  h.Keys({ui::kKeyRight, ui::kKeyRight});
  h.Type(item);
}

// The row whose first field is label, from row from on.
size_t Find(const CsvRows& rows, const std::string& label, size_t from = 0) {
  for (size_t i = from; i < rows.size(); ++i)
    if (!rows[i].empty() && rows[i][0] == label) return i;
  ADD_FAILURE() << "no row " << label;
  return rows.size();
}
size_t FindSecond(const CsvRows& rows, const std::string& label) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].size() > 1 && rows[i][1] == label) return i;
  ADD_FAILURE() << "no row " << label;
  return rows.size();
}

// A class of 24 with a bonus task, half points and umlauts: opened and
// exported through the menus, the file read by Python's csv module, every
// field compared with the screen that shows it.
TEST(CsvExport, RoundTripShowsWhatTheScreensShow) {
  Harness h;
  testing::ShipSettings(h);
  fs::copy_file(kClass24, h.tmp.path() / "klasse.seq");
  OpenFirstTestFile(h);
  ChooseExport(h);
  h.Type("noten");
  h.Keys({ui::kKeyEnter, ui::kKeyEnter});  // the name, "Weiter..."
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  ASSERT_EQ(h.z.exam.StudentCount, 24);
  const int columns = h.z.exam.ColumnCount();
  ASSERT_EQ(columns, 5);

  const fs::path file = h.tmp.path() / "noten.csv";
  const std::string bytes = ReadFileBytes(file);
  ASSERT_TRUE(bytes.starts_with("\xEF\xBB\xBF"));
  for (size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\n') { ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "a line ends without CR at " << i; }
  EXPECT_TRUE(bytes.ends_with("\r\n"));
  // The topic holds the separator and quotation marks: quoted, quotes doubled.
  EXPECT_NE(bytes.find("Thema der Arbeit;\"Brüche; \"\"Prozente\"\"\"\r\n"), std::string::npos);

  const CsvRows rows = testing::ReadCsvWithPython(file);
  auto field = [&](const std::string& label) { return rows[Find(rows, label)].at(1); };
  EXPECT_EQ(field("Name der Arbeit"), "Klassenarbeit 3");
  EXPECT_EQ(field("Thema der Arbeit"), "Brüche; \"Prozente\"");
  EXPECT_EQ(field("Datum der Arbeit"), "12.03.26");
  EXPECT_EQ(field("Name der Klasse"), "7b");
  EXPECT_EQ(field("Maßstab"), Cp437ToUtf8(h.z.exam.ScaleName));
  const char* limits[] = {"92", "81", "67", "50", "30"};
  for (int g = 1; g <= 5; ++g) EXPECT_EQ(field("Note " + std::to_string(g) + " ab %"), limits[g - 1]);

  const size_t head = Find(rows, "Nr.");
  const std::vector<std::string> expectedHead = {"Nr.", "Nachname", "Vorname", "Aufgabe 1", "Aufgabe 2", "Aufgabe 3",
                                                 "Aufgabe 4", "Zusatzaufgabe", "Punktsumme", "Anteil in %", "Note"};
  EXPECT_EQ(rows[head], expectedHead);
  const std::vector<std::string> expectedMax = {"", "erreichbare Punkte", "", "10", "12", "8", "15", "5", "45"};
  EXPECT_EQ(rows[head + 1], expectedMax);

  for (int s = 1; s <= 24; ++s) {
    SCOPED_TRACE("student " + std::to_string(s));
    const std::vector<std::string>& row = rows.at(head + 1 + static_cast<size_t>(s));
    ASSERT_EQ(row.size(), 11u);
    EXPECT_EQ(row[0], std::to_string(s));

    // The change screen lists the points of each task.
    h.Type("v");
    for (int i = 1; i < s; ++i) h.Keys({ui::kKeyDown});
    h.Keys({ui::kKeyEnter});
    ASSERT_TRUE(h.Run([&] { ShowTitle(h.z); }));
    EXPECT_EQ(Numbers(h.Row(3, 15, 20)).at(0), s);
    for (int c = 1; c <= columns; ++c) {
      const std::vector<double> shown = Numbers(h.Row(c + 6, 15, 40));
      ASSERT_EQ(shown.size(), 2u) << h.Row(c + 6);
      EXPECT_EQ(CsvValue(row[2 + static_cast<size_t>(c)]), shown[1]) << "task " << c;
    }

    // The card shows the names, the sum, the share and the grade.
    Evaluation(h, "6");
    h.Type("e");
    for (int i = 1; i < s; ++i) h.Type("n");
    ASSERT_TRUE(h.Run([&] { ShowTitle(h.z); }));
    EXPECT_EQ(row[1], Trimmed(h.Row(10, 30, 25)));
    EXPECT_EQ(row[2], Trimmed(h.Row(11, 30, 25)));
    const std::vector<double> card = Numbers(h.Row(12, 19, 50));
    ASSERT_EQ(card.size(), 3u) << h.Row(12);
    EXPECT_EQ(CsvValue(row[8]), card[0]);
    EXPECT_EQ(CsvValue(row[9]), card[2]);
    EXPECT_EQ(row[10], Trimmed(h.Row(14, 26, 3)));
  }

  // The grade distribution: counts and the mean grade.
  Evaluation(h, "1");
  ASSERT_TRUE(h.Run([&] { ShowTitle(h.z); }));
  const ui::Screen& screen = h.kit.screen();
  const size_t counts = Find(rows, "Note");
  EXPECT_EQ(rows[counts].at(1), "Anzahl");
  int counted = 0;
  for (int g = 1; g <= 6; ++g) {
    const std::vector<double> shown = Numbers(testing::GText(screen, g + 6, 5, 30));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(rows[counts + static_cast<size_t>(g)], (std::vector<std::string>{std::to_string(g), std::to_string(static_cast<int>(shown[1]))}));
    counted += static_cast<int>(shown[1]);
  }
  EXPECT_EQ(counted, 24);
  EXPECT_EQ(CsvValue(field("Durchschnitt")), Numbers(testing::GText(screen, 14, 5, 30)).at(0));

  // The task statistics: sums and shares under their columns.
  Evaluation(h, "2");
  ASSERT_TRUE(h.Run([&] { ShowTitle(h.z); }));
  const std::vector<std::string>& sums = rows[FindSecond(rows, "Punktsumme")];
  const std::vector<std::string>& shares = rows[FindSecond(rows, "Anteil in %")];
  ASSERT_EQ(sums.size(), 9u);
  ASSERT_EQ(shares.size(), 9u);
  for (int c = 1; c <= columns; ++c) {
    EXPECT_EQ(CsvValue(sums[2 + static_cast<size_t>(c)]), Numbers(testing::GText(screen, c + 5, 18, 16)).at(0));
    EXPECT_EQ(CsvValue(shares[2 + static_cast<size_t>(c)]), Numbers(testing::GText(screen, c + 5, 34, 14)).at(0));
  }
  const std::vector<double> whole = Numbers(testing::GText(screen, 22, 19, 50));
  ASSERT_EQ(whole.size(), 2u);
  EXPECT_EQ(CsvValue(sums[8]), whole[0]);
  EXPECT_EQ(CsvValue(shares[8]), whole[1]);
}

// Texts a spreadsheet would run as a formula stay texts; separators and
// quotation marks are quoted.
TEST(CsvExport, FormulaGuardAndQuoting) {
  struct Case {
    const char* text;
    const char* field;
  } cases[] = {
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+49 170", "'+49 170"},
      {"-Anna", "'-Anna"},
      {"@home", "'@home"},
      {"\tTab", "'\tTab"},
      {"\rCR", "\"'\rCR\""},
      {"Semi;kolon", "\"Semi;kolon\""},
      {"Zitat\"e", "\"Zitat\"\"e\""},
      {"Anne-Marie", "Anne-Marie"},
      {"O'Neill", "O'Neill"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CsvText(c.text), c.field) << c.text;
}

TEST(CsvExport, NumbersForAGermanSpreadsheet) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{0, "0"}, {-0.0, "0"}, {7.5, "7,5"}, {0.5, "0,5"}, {12, "12"}, {74.44, "74,44"}, {999.9, "999,9"},
               {1234, "1234"}, {100.0 / 3.0, "33,3333333333333"}};
  for (const Case& c : cases) EXPECT_EQ(CsvNumber(c.value), c.text) << c.value;
}

// Names that would be formulas, written by the command line and read back by
// Python: the apostrophe in front, the rest as it was.
TEST(CsvExport, GuardedNamesReadBackAsText) {
  testing::TempDir dir;
  Exam t = ParseExamFile(ReadFileBytes(kThree));
  t.FirstName[1] = "=1+1";
  t.LastName[1] = "@SUMME(A1)";
  t.FirstName[2] = Utf8ToCp437("-Jörg");
  t.LastName[2] = Utf8ToCp437("Wei;ß");
  WriteFileAtomic(dir.path() / "g.seq", ExamFileBytes(t));
  const testing::ProgramRun run = RunZevaCommand(dir.path(), {"--export", "g.seq"});
  ASSERT_EQ(run.status, 0) << run.err;
  const CsvRows rows = testing::ReadCsvWithPython(dir.path() / "g.csv");
  const size_t head = Find(rows, "Nr.");
  EXPECT_EQ(rows.at(head + 2).at(1), "'@SUMME(A1)");
  EXPECT_EQ(rows.at(head + 2).at(2), "'=1+1");
  EXPECT_EQ(rows.at(head + 3).at(1), "Wei;ß");
  EXPECT_EQ(rows.at(head + 3).at(2), "'-Jörg");
}

// A test graded with tendencies, exported by the command line and opened
// in LibreOffice Calc with the German settings and as a spreadsheet opens
// CSV as Excel does: every grade ("2-", "1+", "3", the mirror's labels)
// arrives as its text, every point, sum, share and count as a number, and
// texts that look like numbers stay the texts they are.
TEST(CsvInSpreadsheets, GradesArriveAsTextsAndNumbersAsNumbers) {
  testing::TempDir dir;
  // Two tasks of 10 and 12 and a bonus of 5; Anna 10.5 (5+), Jörg 22 (1+).
  Exam t = ParseExamFile(ReadFileBytes(kThree));
  t.TestTopic = "3,50";                           // a spreadsheet would make it 3,5
  t.ClassName = "2 -";                            // and this -2
  t.LastName[1] = "=1+1";                         // guarded: a text with its apostrophe
  const struct {
    const char* last;
    int tenths[3];
  } added[] = {{"Cem", {100, 80, 0}},  // 18 of 22: the lowest third of 2 (17.9 to 20.2), 2-
               {"Dora", {60, 60, 0}},   // 12: the lowest third of 4 (11 to 14.7), 4-
               {"Emil", {80, 80, 0}}};  // 16: the middle of 3
  for (const auto& a : added) {
    const int s = ++t.StudentCount;
    t.FirstName[s] = "X";
    t.LastName[s] = a.last;
    for (int c = 1; c <= 3; ++c) t.Points[s][c] = Tenths(a.tenths[c - 1]);
    t.Mark[s] = StudentMark::Marked;
  }
  t.Grading = GradingSystem::Tendency;
  t.Tendency = {TendencyRule::Band::Part, 3, 10, 333};
  WriteFileAtomic(dir.path() / "t.seq", ExamFileBytes(t));
  const testing::ProgramRun run = RunZevaCommand(dir.path(), {"--export", "t.seq"});
  ASSERT_EQ(run.status, 0) << run.err;

  const Exam saved = ParseExamFile(ReadFileBytes(dir.path() / "t.seq"));
  const Results r(saved);
  std::vector<std::string> grades;
  for (int s = 1; s <= saved.StudentCount; ++s) grades.push_back(r.GradeText(s));
  ASSERT_EQ(grades, (std::vector<std::string>{"5+", "1+", "2-", "4-", "3"}));

  using Cell = testing::SheetCell;
  auto text = [](std::string v) { return Cell{"text", std::move(v)}; };
  auto number = [](const Cell& c) {
    EXPECT_EQ(c.kind, "number") << c.value;
    return c.kind == "number" ? std::stod(c.value) : -1e9;
  };
  const struct {
    const char* reader;
    testing::SheetRows (*open)(const fs::path&);
  } readers[] = {{"LibreOffice Calc", testing::OpenInCalc}, {"as Excel opens CSV", testing::OpenAsExcelDoes}};
  for (const auto& reader : readers) {
    SCOPED_TRACE(reader.reader);
    const testing::SheetRows rows = reader.open(dir.path() / "t.csv");
    auto row = [&](const std::string& label) -> const std::vector<Cell>& {
      for (const auto& r : rows)
        if (!r.empty() && r[0] == text(label)) return r;
      static const std::vector<Cell> none;
      ADD_FAILURE() << "no row " << label;
      return none;
    };
    ASSERT_GE(row("Thema der Arbeit").size(), 2u);
    EXPECT_EQ(row("Thema der Arbeit")[1], text("3,50"));
    EXPECT_EQ(row("Name der Klasse")[1], text("2 -"));
    ASSERT_GE(row("Note 2 ab %").size(), 2u);
    EXPECT_EQ(number(row("Note 2 ab %")[1]), 81);

    size_t head = 0;
    while (head < rows.size() && (rows[head].empty() || rows[head][0] != text("Nr."))) ++head;
    ASSERT_LT(head + 2 + grades.size(), rows.size());
    ASSERT_EQ(rows[head].size(), 9u);
    EXPECT_EQ(rows[head][8], text("Note"));
    const double sums[] = {10.5, 22, 18, 12, 16};
    for (size_t i = 0; i < grades.size(); ++i) {
      const std::vector<Cell>& student = rows[head + 2 + i];
      SCOPED_TRACE(grades[i]);
      ASSERT_EQ(student.size(), 9u);
      EXPECT_EQ(number(student[0]), static_cast<double>(i + 1));
      EXPECT_EQ(number(student[6]), sums[i]);
      EXPECT_NEAR(number(student[7]), 100 * sums[i] / 22, 0.006);
      EXPECT_EQ(student[8], text(grades[i]));
    }
    EXPECT_EQ(rows[head + 2][1], text("'=1+1"));
    EXPECT_EQ(number(rows[head + 3][3]), 7.5);

    // The mirror: each label a text beside its count.
    const struct {
      const char* label;
      int count;
    } mirror[] = {{"1+", 1}, {"1", 0}, {"1-", 0}, {"2-", 1}, {"3", 1}, {"4-", 1}, {"5+", 1}, {"5", 0}, {"6", 0}};
    for (const auto& m : mirror) {
      SCOPED_TRACE(m.label);
      const std::vector<Cell>& line = row(m.label);
      ASSERT_EQ(line.size(), 2u);
      EXPECT_EQ(number(line[1]), m.count);
    }
    ASSERT_GE(row("Durchschnitt").size(), 2u);
    number(row("Durchschnitt")[1]);
  }
}

// Files this process (and the programs it starts) writes may not grow past
// a size, as on a full disk; the signal for it is ignored so write() fails.
void LimitFileSize(rlim_t bytes) {
  signal(SIGXFSZ, SIG_IGN);
  rlimit lim{};
  getrlimit(RLIMIT_FSIZE, &lim);
  lim.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &lim);
}

// Another user than root, for whom a folder without write permission is one.
void NotRoot() {
  if (geteuid() == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(125);
  }
}

TEST(CsvExportCommand, ExitCodesAndNoHalfFile) {
  const std::string old = "alte Tabelle\r\n";
  const std::string good = CsvExportBytes(ParseExamFile(ReadFileBytes(kThree)));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* oldCsv;  // a file "alt.csv" there before, with old
    std::function<void()> before;
    int status;
    const char* message;  // part of the one line on stderr
    std::vector<std::string> after;  // the folder's entries afterwards
    const char* written;  // the file that holds the export, or nullptr
  };
  const std::vector<Case> cases = {
      {"default name", {"--export", "t.seq"}, nullptr, {}, 0, nullptr, {"t.csv", "t.seq"}, "t.csv"},
      {"-o replaces", {"--export", "t.seq", "-o", "alt.csv"}, "alt.csv", {}, 0, nullptr, {"alt.csv", "t.seq"}, "alt.csv"},
      {"-o first", {"-o", "neu.csv", "--export", "t.seq"}, nullptr, {}, 0, nullptr, {"neu.csv", "t.seq"}, "neu.csv"},
      {"default name exists", {"--export", "t.seq"}, "t.csv", {}, 1, "gibt es schon", {"t.csv", "t.seq"}, nullptr},
      {"missing file", {"--export", "fehlt.seq"}, nullptr, {}, 1, "fehlt.seq: Datei nicht gefunden", {"t.seq"}, nullptr},
      {"bad file", {"--export", "kaputt.seq"}, nullptr, {}, 1, "keine gültige Testdatei", {"kaputt.seq", "t.seq"}, nullptr},
      {"a folder", {"--export", "ordner.seq"}, nullptr, {}, 1, "ordner.seq: ist ein Ordner", {"ordner.seq", "t.seq"}, nullptr},
      {"output is a folder", {"--export", "t.seq", "-o", "ordner.seq"}, nullptr, {}, 1, "ordner.seq: ist ein Ordner",
       {"t.seq"}, nullptr},
      {"no basic data", {"--export", "leer.seq"}, nullptr, {}, 1, "keine Grundgrößen", {"leer.seq", "t.seq"}, nullptr},
      {"output is the test file", {"--export", "t.seq", "-o", "t.seq"}, nullptr, {}, 1, "Testdatei selbst", {"t.seq"}, nullptr},
      {"full disk, new file", {"--export", "t.seq"}, nullptr, [] { LimitFileSize(100); }, 1, "Datenträger voll", {"t.seq"}, nullptr},
      {"full disk, old file", {"--export", "t.seq", "-o", "alt.csv"}, "alt.csv", [] { LimitFileSize(100); }, 1,
       "Datenträger voll", {"alt.csv", "t.seq"}, nullptr},
      {"unwritable folder", {"--export", "t.seq", "-o", "zu/t.csv"}, nullptr, NotRoot, 1, "keine Schreibberechtigung",
       {"t.seq", "zu"}, nullptr},
      {"missing folder", {"--export", "t.seq", "-o", "nicht/da.csv"}, nullptr, {}, 1, "nicht/da.csv: Ordner fehlt",
       {"t.seq"}, nullptr},
      {"no file named", {"--export"}, nullptr, {}, 2, "Aufruf: zeva --export DATEI.seq [-o AUS.csv]", {"t.seq"}, nullptr},
      {"unknown option", {"--export", "t.seq", "-x"}, nullptr, {}, 2, "Aufruf:", {"t.seq"}, nullptr},
      {"two inputs", {"--export", "t.seq", "--export", "t.seq"}, nullptr, {}, 2, "Aufruf:", {"t.seq"}, nullptr},
  };
  // A copy of the program that the other user may start wherever the build
  // lies (a build folder in root's home is closed to other users).
  testing::TempDir everyone;
  fs::permissions(everyone.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
  fs::copy_file(ZEVA_BINARY, everyone.path() / "zeva");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const fs::path d = dir.path();
    fs::permissions(d, fs::perms::all);  // the other user reads the test file
    fs::copy_file(kThree, d / "t.seq");
    if (c.oldCsv) std::ofstream(d / c.oldCsv, std::ios::binary) << old;
    std::ofstream(d / "kaputt.seq", std::ios::binary) << "Name\r\nThema\r\n";
    fs::create_directory(d / "ordner.seq");
    std::ofstream(d / "leer.seq", std::ios::binary)
        << "\r\n\r\n\r\n\r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 90 \r\n 80 \r\n 70 \r\n 60 \r\n 50 \r\nS\r\n";
    fs::create_directory(d / "zu");
    fs::permissions(d / "zu", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                  fs::perms::others_exec);
    const testing::ProgramRun run = RunZevaCommand(d, c.args, c.before, everyone.path() / "zeva");
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.message) {
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    } else {
      EXPECT_EQ(run.err, "");
      EXPECT_NE(run.out.find("geschrieben"), std::string::npos) << run.out;
    }
    if (!std::string(c.name).starts_with("a folder")) fs::remove(d / "ordner.seq");
    if (!std::string(c.name).starts_with("bad file")) fs::remove(d / "kaputt.seq");
    if (!std::string(c.name).starts_with("no basic")) fs::remove(d / "leer.seq");
    if (!std::string(c.name).starts_with("unwritable")) fs::remove(d / "zu");
    EXPECT_EQ(Entries(d), c.after);
    if (std::string(c.name).starts_with("unwritable")) { EXPECT_TRUE(fs::is_empty(d / "zu")); }
    if (c.written) { EXPECT_EQ(ReadFileBytes(d / c.written), good); }
    if (c.oldCsv && !c.written) { EXPECT_EQ(ReadFileBytes(d / c.oldCsv), old) << "the old file is kept"; }
    EXPECT_EQ(ReadFileBytes(d / "t.seq"), ReadFileBytes(kThree));
  }
}

// A copy of the program that another user may start wherever the build
// lies (a build folder in root's home is closed to other users).
struct ProgramForEveryone {
  testing::TempDir dir;
  ProgramForEveryone() {
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    fs::copy_file(ZEVA_BINARY, dir.path() / "zeva");
  }
  fs::path binary() const { return dir.path() / "zeva"; }
};

// -o writes only to a regular file or a new name: a FIFO, a device and a
// link to a device are refused with a message and stay what they are, for
// the table and the slips alike. Run as a plain user.
TEST(CsvExportCommand, WritesOnlyARegularFileOrANewName) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* shown;  // the name the message gives
  } kCases[] = {
      {"a FIFO", {"--export", "t.seq", "-o", "rohr.csv"}, "rohr.csv"},
      {"a FIFO for the slips", {"--rueckmeldung", "t.seq", "-o", "rohr.csv"}, "rohr.csv"},
      {"a device", {"--export", "t.seq", "-o", "/dev/null"}, "/dev/null"},
      {"a link to a device", {"--export", "t.seq", "-o", "null.csv"}, "null.csv"},
  };
  const ProgramForEveryone program;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const fs::path d = dir.path();
    fs::permissions(d, fs::perms::all);
    fs::copy_file(kThree, d / "t.seq");
    ASSERT_EQ(::mkfifo((d / "rohr.csv").c_str(), 0666), 0);
    fs::create_symlink("/dev/null", d / "null.csv");
    const testing::ProgramRun run = RunZevaCommand(d, c.args, NotRoot, program.binary());
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_EQ(run.err, "zeva: " + std::string(c.shown) + ": ist keine gewöhnliche Datei, nichts geschrieben\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(d / "rohr.csv")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(d / "null.csv")));
    EXPECT_TRUE(fs::is_character_file(fs::symlink_status("/dev/null")));
    EXPECT_EQ(Entries(d), (std::vector<std::string>{"null.csv", "rohr.csv", "t.seq"}));
  }
}

// -o never names a test file, the settings file or a file of the other
// command's kind: such a slip is refused with status 1 before anything is
// written, and the file there stays as it was.
TEST(CsvExportCommand, RefusesAnOutputThatIsATestTheSettingsOrTheOtherKind) {
  const struct {
    std::vector<std::string> args;
    const char* said;
  } kCases[] = {
      {{"--export", "7a.seq", "-o", "7b.seq"}, "zeva: 7b.seq: ist der Name einer Testdatei (.seq), nichts geschrieben\n"},
      {{"--export", "7a.seq", "-o", "neu.SEQ"}, "zeva: neu.SEQ: ist der Name einer Testdatei (.seq), nichts geschrieben\n"},
      {{"--rueckmeldung", "7a.seq", "-o", "7b.seq"},
       "zeva: 7b.seq: ist der Name einer Testdatei (.seq), nichts geschrieben\n"},
      {{"--export", "7a.seq", "-o", "NUTZER40.DAT"},
       "zeva: NUTZER40.DAT: ist die Einstellungsdatei von ZEVA, nichts geschrieben\n"},
      {{"--rueckmeldung", "7a.seq", "-o", "./nutzer40.dat"},
       "zeva: ./nutzer40.dat: ist die Einstellungsdatei von ZEVA, nichts geschrieben\n"},
      {{"--rueckmeldung", "7a.seq", "-o", "r.csv"},
       "zeva: r.csv: ist der Name einer Tabelle (CSV), --rueckmeldung schreibt ein PDF, nichts geschrieben\n"},
      {{"--export", "7a.seq", "-o", "r.PDF"},
       "zeva: r.PDF: ist der Name einer PDF-Datei, --export schreibt eine Tabelle (CSV), nichts geschrieben\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args[0] + " -o " + c.args[3]);
    testing::TempDir dir;
    const fs::path d = dir.path();
    fs::copy_file(kThree, d / "7a.seq");
    fs::copy_file(kThree, d / "7b.seq");
    fs::copy_file(kShipped, d / "NUTZER40.DAT");
    std::ofstream(d / "r.csv", std::ios::binary) << "alte Tabelle\r\n";
    const testing::ProgramRun run = RunZevaCommand(d, c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.said);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadFileBytes(d / "7b.seq"), ReadFileBytes(kThree));
    EXPECT_EQ(ReadFileBytes(d / "NUTZER40.DAT"), ReadFileBytes(kShipped));
    EXPECT_EQ(ReadFileBytes(d / "r.csv"), "alte Tabelle\r\n");
    EXPECT_EQ(Entries(d), (std::vector<std::string>{"7a.seq", "7b.seq", "NUTZER40.DAT", "r.csv"}));
  }
}

// A command line that goes wrong says what is wrong: a test file that was
// read and is damaged names its fault as the screen does, an option that
// does not belong to a command is named, a settings file the slips cannot
// read is said while the slips are written.
TEST(CsvExportCommand, SaysWhatIsWrong) {
  const std::string reversed = ReadFileBytes(kThree) +
                               "ZEVA-Zusatzdaten 1\r\nnotensystem punkte\r\n"
                               "notenpunkte 20 27 33 40 45 50 55 60 65 70 75 80 85 90 95\r\n";
  std::string damagedSettings = ReadFileBytes(kShipped);
  damagedSettings.replace(damagedSettings.find("\r\n 81 \r\n"), 8, "\r\nabc\r\n");
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* settings;  // NUTZER40.DAT's bytes, or none there
    int status;
    const char* said;
  } kCases[] = {
      {"a points line of letters", {"--export", "kaputt.seq"}, nullptr, 1, "zeva: kaputt.seq: beschädigt (Fehler 13)\n"},
      {"a printer for a command", {"--drucker=foo", "--export", "t.seq"}, nullptr, 2,
       "zeva: --drucker gilt nur beim Start mit dem Bildschirm, nicht mit --export\n"},
      {"two commands", {"--export", "t.seq", "--rueckmeldung", "t.seq"}, nullptr, 2,
       "zeva: --export und --rueckmeldung gehen nicht in einem Aufruf, bitte nacheinander\n"},
      {"slips beside damaged settings", {"--rueckmeldung", "t.seq"}, "damaged", 0,
       "zeva: NUTZER40.DAT ist beschädigt (Fehler 13), der Schulname ist daraus genommen\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const fs::path d = dir.path();
    fs::copy_file(kThree, d / "t.seq");
    std::ofstream(d / "np_rev.seq", std::ios::binary) << reversed;
    std::string letters = ReadFileBytes(kThree);
    letters.replace(letters.find("\r\n 7.5 \r\n"), 9, "\r\nsieben\r\n");
    std::ofstream(d / "kaputt.seq", std::ios::binary) << letters;
    if (c.settings) std::ofstream(d / "NUTZER40.DAT", std::ios::binary) << damagedSettings;
    const testing::ProgramRun run = RunZevaCommand(d, c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.said);
    EXPECT_EQ(fs::exists(d / "t.pdf"), c.status == 0);
    EXPECT_FALSE(fs::exists(d / "t.csv"));
    EXPECT_FALSE(fs::exists(d / "kaputt.csv"));
  }
  // A key the screen sets aside when it opens the file: the table is
  // written, and the line and its fault are named as the screen names them.
  testing::TempDir dir;
  std::ofstream(dir.path() / "np_rev.seq", std::ios::binary) << reversed;
  const testing::ProgramRun run = RunZevaCommand(dir.path(), {"--export", "np_rev.seq"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err.rfind("zeva: np_rev.seq, Zeile ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(": nicht lesbar, beiseite gelassen; es gilt der Standardschlüssel der Notenpunkte\n"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(fs::exists(dir.path() / "np_rev.csv"));
}

// What the commands print reaches the terminal as the screens show it: a
// control character of a file name or an option as its glyph (ESC as an
// arrow, BEL as a dot), a byte of no UTF-8 as its CP437 letter; no control
// byte but the line end gets through.
TEST(CommandLine, NamesAndWordsReachTheTerminalAsGlyphs) {
  const std::string title = "\x1b]0;TITEL\x07x";
  const struct {
    const char* name;
    std::vector<std::string> args;
    bool toErr;
    std::string shown;
  } kCases[] = {
      {"a missing test file", {"--export", title + ".seq"}, true,
       "zeva: \xE2\x86\x90]0;TITEL\xE2\x80\xA2x.seq: Datei nicht gefunden\n"},
      {"the file written", {"--export", "t.seq", "-o", title + ".csv"}, false,
       "zeva: \xE2\x86\x90]0;TITEL\xE2\x80\xA2x.csv geschrieben (2 Schüler)\n"},
      {"a line end and an 8-bit CSI", {"--export", "a\nb\xC2\x9B" "2J.seq"}, true,
       "zeva: a\xE2\x97\x99" "b\xE2\x94\xAC\xC2\xA2" "2J.seq: Datei nicht gefunden\n"},
      {"a byte of no UTF-8", {"--export", "Pr\xFC" "f.seq"}, true, "zeva: Pr\xE2\x81\xBF" "f.seq: Datei nicht gefunden\n"},
      {"an unknown option", {"--\x1b[2J"}, true,
       "zeva: unbekannte Option »--\xE2\x86\x90[2J« (zeva --help zeigt die Optionen)\n"},
      {"a printer target", {"--drucker=\x1b[31m"}, true,
       "zeva: unbekanntes Druckziel »\xE2\x86\x90[31m« in --drucker, erlaubt: system, system:NAME, pdf oder datei\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    fs::copy_file(kThree, dir.path() / "t.seq");
    const testing::ProgramRun run = RunZevaCommand(dir.path(), c.args);
    EXPECT_EQ(c.toErr ? run.err : run.out, c.shown);
    for (const std::string* text : {&run.out, &run.err})
      for (const char ch : *text)
        EXPECT_TRUE(ch == '\n' || (static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F)) << int(ch);
  }
}

// The menu's export: a file that is there is replaced only after "j"; a
// full disk leaves it as it was and shows the error.
TEST(CsvExportMenu, AsksBeforeReplacingAndKeepsTheOldFileOnFailure) {
  const std::string old = "alte Tabelle\r\n";
  struct Case {
    const char* name;
    const char* answer;  // nullptr: no file there, no question
    bool diskFull;
    bool replaced;
  } cases[] = {
      {"new file", nullptr, false, true},
      {"answer n", "n", false, false},
      {"answer Esc", "\x1b", false, false},
      {"answer j", "j", false, true},
      {"full disk", "j", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    testing::ShipSettings(h);
    fs::copy_file(kThree, h.tmp.path() / "t.seq");
    if (c.answer) std::ofstream(h.tmp.path() / "mathe.csv", std::ios::binary) << old;
    OpenFirstTestFile(h);
    ChooseExport(h);
    h.Type("mathe");
    h.Keys({ui::kKeyEnter});
    if (c.answer) {
      h.Type("x");  // other keys leave the question standing
      if (std::string(c.answer) == "\x1b")
        h.Keys({ui::kKeyEsc});
      else
        h.Type(c.answer);
    }
    {
      std::optional<struct rlimit> saved;
      struct sigaction ignore {}, oldAction {};
      if (c.diskFull) {
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &oldAction);
        saved.emplace();
        getrlimit(RLIMIT_FSIZE, &*saved);
        rlimit lim = *saved;
        lim.rlim_cur = 100;
        setrlimit(RLIMIT_FSIZE, &lim);
      }
      // The first run opens the file; the export runs from the title screen.
      ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
      if (saved) {
        setrlimit(RLIMIT_FSIZE, &*saved);
        sigaction(SIGXFSZ, &oldAction, nullptr);
      }
    }
    const std::string now = ReadFileBytes(h.tmp.path() / "mathe.csv");
    if (c.replaced) {
      EXPECT_EQ(now, CsvExportBytes(ParseExamFile(ReadFileBytes(kThree))));
      EXPECT_EQ(h.Row(19, 17, 38), "Tabelle mit 2 Schülern abgespeichert !");
    } else {
      EXPECT_EQ(now, old);
    }
    if (c.answer && !c.replaced && !c.diskFull) { EXPECT_EQ(h.Row(1, 1, 4), "Zeva") << "back at the menu"; }
    if (c.diskFull) { EXPECT_NE(h.Row(7, 1, 80).find("Fehler Nr. 61"), std::string::npos) << h.Row(7); }
    EXPECT_EQ(Entries(h.tmp.path()), (std::vector<std::string>{"NUTZER40.DAT", "mathe.csv", "t.seq"}));
  }
}

// The name's line takes the characters whose whole name, ".csv" included,
// the box shows with a blank margin: one more beeps and says why, and the
// file is written under the name as taken.
TEST(CsvExportMenu, TheNameTakesWhatTheBoxShows) {
  const struct {
    const char* typed;
    const char* file;
    int beeps;
  } kCases[] = {
      {"klasse7b-mathe-2027", "klasse7b-mathe-2027.csv", 0},
      {"klasse7b-mathematik-2027-nachschrift", "klasse7b-mathematik.csv", 17},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    Harness h;
    testing::ShipSettings(h);
    fs::copy_file(kThree, h.tmp.path() / "t.seq");
    OpenFirstTestFile(h);
    ChooseExport(h);
    h.Type(c.typed);
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    EXPECT_EQ(h.dev.beeps(), c.beeps);
    if (c.beeps > 0) { EXPECT_EQ(h.Row(17, 17, 41), "Dateiname darf max.19 Zeichen lang sein !"); }
    Harness done;
    testing::ShipSettings(done);
    fs::copy_file(kThree, done.tmp.path() / "t.seq");
    OpenFirstTestFile(done);
    ChooseExport(done);
    done.Type(c.typed);
    done.Keys({ui::kKeyEnter});
    ASSERT_TRUE(done.Run([&] { RunZeva(done.z); }));
    const std::string whole = std::string("Vollständiger Name : ") + c.file;
    EXPECT_EQ(done.Row(18, 17, 44), whole);
    // The frame keeps a blank column on either side of the text.
    EXPECT_EQ(done.Row(18, 61, 2), "  ");
    EXPECT_EQ(done.Row(17, 17, 46), std::string(46, ' '));
    EXPECT_TRUE(fs::exists(done.tmp.path() / c.file));
  }
}

TEST(CsvExportMenu, RefusedWithoutBasicData) {
  Harness h;
  testing::ShipSettings(h);
  ChooseExport(h);
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_NE(h.Row(7).find("Bitte erst die Grundgrößen eingeben !"), std::string::npos) << h.Row(7);
  EXPECT_EQ(Entries(h.tmp.path()), std::vector<std::string>{"NUTZER40.DAT"});
}

}  // namespace
}  // namespace zeva
