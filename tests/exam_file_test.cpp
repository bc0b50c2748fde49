// SPDX-License-Identifier: GPL-3.0-or-later
// Test files: the format to the byte, saving with its name prompt, opening
// all or nothing, deleting, and files that are damaged or hand-edited.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <utility>

#include "every_folder.h"
#include "core/results.h"
#include "base/error.h"
#include "base/fileio.h"
#include "files/exam_file.h"
#include "base/numtext.h"
#include "harness.h"
#include "shell/shell.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using testing::Harness;
using testing::TempDir;
using ui::Cp;

// ZEVA_SOURCE_DIR has to come from the build as a string literal. FixtureTest() below must stay in
// step with this file, since the tests compare the two byte for byte.
const fs::path kFixture = fs::path(ZEVA_SOURCE_DIR) / "tests" / "fixtures" / "three_columns.seq";

// Binary mode keeps CR and LF as given. The stream is a temporary, so the file is flushed and
// closed by the end of the statement and the code under test can read it at once.
void WriteBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Lines ended by CR LF.
std::string Lines(const std::vector<std::string>& lines) {
  // The last line gets its CR LF too, as a saved file has it; an empty list gives an empty string.
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

using testing::ErrorOf;

std::vector<std::string> Entries(const fs::path& dir) {
  // Names are taken whatever their extension, so a temporary file left behind by a save would show
  // up in the comparisons.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // A directory iterator gives its entries in no set order; sorting makes the result comparable
  // with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

// The screen shows text at (row, col).
void ExpectAt(const Harness& h, int row, int col, std::string_view text) {
  // The width read from the screen is counted in cells, not in bytes, because the UTF-8 text holds
  // umlauts and frame characters of several bytes.
  EXPECT_EQ(h.Row(row, col, static_cast<int>(testing::Cells(text))), text) << "row " << row << ", column " << col;
}

// The test of the fixture file, as the entry screens would leave it.
Exam FixtureTest() {
  Exam t;
  t.TestName = "Mathe 1";
  t.TestTopic = "Bruchrechnung";
  t.TestDate = "12.03.24";
  t.ClassName = "7b";
  t.TaskCount() = 2;
  t.BonusPoints() = 5;
  t.ColumnCount() = 3;
  // The array counts from 0 and the grades from 1, so grade 1 gets limits[0] = 92 and grade 5 gets
  // limits[4] = 30.
  const int16_t limits[] = {92, 81, 67, 50, 30};
  for (int g = 1; g <= 5; ++g) t.GradeLimit(g) = limits[g - 1];
  t.ScaleName = Cp("IHK-Schlüssel");
  t.MaxPoints(1) = 10;
  t.MaxPoints(2) = 12;
  t.MaxPoints(3) = 5;
  // Only the two task columns count: 10 + 12 = 22. The 5 points of the bonus column 3 stay out,
  // and opening the file has to arrive at the same number.
  t.TotalPoints = 22;
  t.StudentCount = 2;
  t.FirstName[1] = "Anna";
  t.LastName[1] = Cp("Müller");
  t.Points[1][1] = Tenths(100);
  // Half a point, held as 5 tenths, is the case whose line in the file has no 0 before the point.
  t.Points[1][2] = Tenths(5);
  t.Points[1][3] = Tenths(0);
  t.FirstName[2] = Cp("Jörg");
  t.LastName[2] = Cp("Weiß");
  t.Points[2][1] = Tenths(75);
  t.Points[2][2] = Tenths(120);
  t.Points[2][3] = Tenths(25);
  return t;
}

// A full test: 11 tasks and a bonus task, 36 students with umlauts.
Exam FullTest() {
  Exam t;
  t.TestName = Cp("Abschlußprüfung");
  t.TestTopic = Cp("Größen, \"Maße\"");
  t.TestDate = "01.07.25";
  t.ClassName = Cp("10ä");
  t.TaskCount() = 11;
  t.BonusPoints() = 7;
  t.ColumnCount() = 12;
  // Gives the falling limits 85, 70, 55, 40 and 25.
  for (int g = 1; g <= 5; ++g) t.GradeLimit(g) = static_cast<int16_t>(100 - 15 * g);
  t.ScaleName = Cp("Eigener Maßstab");
  for (int c = 1; c <= 11; ++c) {
    // The remainder is 0 to 22, so a maximum lies between 1 and 23 and is never 0, which opening
    // refuses. Column 1 gets 9 % 23 + 1 = 10, column 3 gets 27 % 23 + 1 = 5.
    t.MaxPoints(c) = static_cast<int16_t>(c * 9 % 23 + 1);
    // Adds up inside the loop over the 11 tasks; the bonus maximum is set after it and so is not
    // part of the total.
    t.TotalPoints = static_cast<int16_t>(t.TotalPoints + t.MaxPoints(c));
  }
  t.MaxPoints(12) = 7;
  const char* first[] = {"Jürgen", "Özlem", "Ärne", "Björn", "Süß", "Anna"};
  const char* last[] = {"Müller", "Weiß", "Öztürk", "Bäcker", "Groß", "Ähre"};
  for (int s = 1; s <= 36; ++s) {
    // The running number keeps first names apart although the six names repeat: student 6 is
    // "Jürgen6", student 12 "Jürgen12".
    t.FirstName[s] = Cp(first[s % 6]) + std::to_string(s);
    t.LastName[s] = Cp(last[(s / 6) % 6]);
    // The remainder keeps a value between 0 and the column's maximum in tenths. Student 1 in
    // column 1 gets (37 + 11) % 101 = 48, that is 4.8 of 10 points.
    for (int c = 1; c <= 12; ++c) t.Points[s][c] = Tenths((s * 37 + c * 11) % (t.MaxPoints(c) * 10 + 1));
  }
  t.StudentCount = 36;
  return t;
}

// Every field of the test in memory.
void ExpectSameTest(const Exam& a, const Exam& b) {
  EXPECT_EQ(a.TestName, b.TestName);
  EXPECT_EQ(a.TestTopic, b.TestTopic);
  EXPECT_EQ(a.TestDate, b.TestDate);
  EXPECT_EQ(a.ClassName, b.ClassName);
  // All 100 slots are compared, not just those in use, so a value left over from an earlier test
  // is found as well.
  for (int i = 0; i <= 99; ++i) EXPECT_EQ(a.TestParam[i], b.TestParam[i]) << "slot " << i;
  EXPECT_EQ(a.TotalPoints, b.TotalPoints);
  EXPECT_EQ(a.StudentCount, b.StudentCount);
  EXPECT_EQ(a.ScaleName, b.ScaleName);
  // The names run past StudentCount on purpose: after a long class is replaced by a short one, the
  // rows behind the last student must be empty again.
  for (int s = 0; s <= 99; ++s) {
    EXPECT_EQ(a.FirstName[s], b.FirstName[s]) << "student " << s;
    EXPECT_EQ(a.LastName[s], b.LastName[s]) << "student " << s;
  }
  // Row 0 and column 0 are compared too, though students and columns count from 1; nothing may be
  // written there.
  for (int s = 0; s <= 40; ++s)
    for (int c = 0; c <= 20; ++c) EXPECT_EQ(a.Points[s][c], b.Points[s][c]) << s << "/" << c;
}

// Saves h.z.exam under name through the prompt.
void Save(Harness& h, const std::string& name) {
  h.Type(name);
  // Both keys are queued before SaveTest runs. A save that asks whether to replace a file needs
  // its answer between them, so tests of that case queue their own keys.
  h.Keys({ui::kKeyEnter, ui::kKeyEnter});  // the name, then "Weiter..."
  // Run gives false when the function has returned by itself, and true when the keys ran out while
  // it was still waiting for one.
  EXPECT_FALSE(h.Run([&] { SaveTest(h.z); }));
}

// Opens the file on line `line` of the chooser.
// A test in memory that was not saved is given up with "j".
void Open(Harness& h, int line = 1) {
  // Has to be asked before the keys are queued: it decides whether the "j" belongs to the script
  // at all.
  const bool asks = ExamChanged(h.z);
  // The chooser starts on its first line, so line n takes n - 1 steps down.
  for (int i = 1; i < line; ++i) h.Keys({ui::kKeyDown});
  h.Keys({ui::kKeyEnter});
  if (asks) h.Keys({testing::kKeyJa});
  EXPECT_FALSE(h.Run([&] { OpenTest(h.z); }));
  // A key left over would mean that the question about the unsaved test did not come although it
  // was expected.
  EXPECT_EQ(h.dev.remaining(), 0u);
}

// --- Saving ---------------------------------------------------------------

// The run-time error fn ends with: its code and its second line (UTF-8).
std::pair<int, std::string> ErrorAndWords(const std::function<void()>& fn) {
  // Only RuntimeError is turned into a result; another exception passes through and fails the
  // test. {0, ""} stands for a run without an error.
  try {
    fn();
  } catch (const RuntimeError& e) {
    return {e.code(), Cp437ToUtf8(e.detail())};
  }
  return {0, ""};
}

TEST(ExamFile, SavedFileMatchesTheFixtureByteForByte) {
  const std::string fixture = ReadFileBytes(kFixture);
  // Checks the format alone first, then the same bytes again by way of the prompt and the disk, so
  // that a failure tells which of the two is wrong.
  EXPECT_EQ(ExamFileBytes(FixtureTest()), fixture);

  Harness h;
  h.z.exam = FixtureTest();
  Save(h, "klasse7b");
  EXPECT_EQ(ReadFileBytes(h.tmp.path() / "klasse7b.seq"), fixture);
  const std::vector<std::string> lines = SplitLines(fixture);
  // 14 lines of basic data, 3 maxima, and for each of the 2 students 2 names and 3 points: 14 + 3
  // + 2 * 5 = 27. Index 19 is thus the first point value of student 1.
  ASSERT_EQ(lines.size(), 27u);
  EXPECT_EQ(lines[19], " 10 ");  // a whole point value
  EXPECT_EQ(lines[20], " .5 ");  // a half without the 0
  EXPECT_EQ(lines[21], " 0 ");
  ExpectAt(h, 15, 17, "Name der neuen Datei (ohne Endung .seq) ?");
  ExpectAt(h, 16, 17, "? klasse7b");
  ExpectAt(h, 18, 17, "Vollständiger Name : klasse7b.seq");
  ExpectAt(h, 19, 17, "Datei mit  27 Werten abgespeichert !");
  ExpectAt(h, 23, 63, "Weiter...");
  ExpectAt(h, 14, 14, "╔");
  ExpectAt(h, 20, 63, "╝");
  EXPECT_EQ(h.Attr(17, 20), 0x4F);
  EXPECT_EQ(h.dev.beeps(), 0);
  // Nothing but the saved file may remain in the folder.
  EXPECT_EQ(Entries(h.tmp.path()), std::vector<std::string>{"klasse7b.seq"});
}

// A number has a blank or a minus sign in front and a blank behind, and no 0 before the point of a
// fraction. The two largest cases are the ends of a 32-bit count of tenths: 214748364.7 is
// 2147483647 tenths.
TEST(ExamFile, PointValueLines) {
  struct Case {
    double points;
    const char* line;
  } cases[] = {{0.5, " .5 "},        {10, " 10 "},           {0, " 0 "},
               {999.9, " 999.9 "},    {-1.5, "-1.5 "},        {123456.7, " 123456.7 "},
               {1051.2, " 1051.2 "}, {214748364.7, " 214748364.7 "}, {-214748364.8, "-214748364.8 "}};
  for (const Case& c : cases) {
    Exam t;
    t.TaskCount() = 1;
    t.ColumnCount() = 1;
    t.MaxPoints(1) = 10;
    t.StudentCount = 1;
    t.Points[1][1] = TenthsOf(c.points);
    const std::vector<std::string> lines = SplitLines(ExamFileBytes(t));
    // 14 lines of basic data, 1 maximum, 2 names and 1 point value make 18, so the point value is
    // the last line.
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines.back(), c.line) << c.points;
    // The text also has to read back to the same count of tenths, without a loss at either end of
    // the range.
    EXPECT_EQ(ParseExamFile(ExamFileBytes(t)).Points[1][1], t.Points[1][1]) << c.points;
  }
}

// The name's line takes the eight characters a name may have: a ninth
// beeps and says why, and the message does not stay once the test is
// saved under the name that was taken.
TEST(ExamFile, NameOfEightAcceptedNinthSaidAndNotTaken) {
  Harness h;
  h.z.exam = FixtureTest();
  Save(h, "abcdefgh");
  EXPECT_EQ(h.dev.beeps(), 0);
  EXPECT_TRUE(fs::exists(h.tmp.path() / "abcdefgh.seq"));
  ExpectAt(h, 17, 17, std::string(46, ' '));

  // A ninth character: the beep and the message while typing, the line
  // keeps the eight.
  Harness r;
  r.z.exam = FixtureTest();
  r.Type("abcdefghi");
  // No Enter is queued, so Run gives true with the prompt still open. This is the moment to see
  // the message, which is gone again after the save.
  ASSERT_TRUE(r.Run([&] { SaveTest(r.z); }));
  EXPECT_EQ(r.dev.beeps(), 1);
  ExpectAt(r, 17, 17, "Dateiname darf max.8 Zeichen lang sein !");
  ExpectAt(r, 16, 17, "? abcdefgh ");
  EXPECT_TRUE(Entries(r.tmp.path()).empty());

  struct Case {
    const char* typed;
    const char* line;  // row 16 from column 17 afterwards
    const char* file;
    int beeps;
  } cases[] = {
      {"klassenarbeit", "? klassena ", "klassena.seq", 5},
      {"   kurzname1", "?    kurzname ", "kurzname.seq", 1},  // leading blanks are dropped, so they do not count
      {"kurz", "? kurz ", "kurz.seq", 0},
  };
  // The beeps are the characters refused beyond eight: "klassenarbeit" has 13, which gives 5;
  // "kurzname1" has 9 after its blanks, which gives 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Harness again;
    again.z.exam = FixtureTest();
    Save(again, c.typed);
    EXPECT_EQ(again.dev.beeps(), c.beeps);
    ExpectAt(again, 16, 17, c.line);
    ExpectAt(again, 17, 17, std::string(46, ' '));  // no refusal above the saved file
    ExpectAt(again, 18, 17, std::string("Vollständiger Name : ") + c.file);
    ExpectAt(again, 19, 17, "Datei mit ");
    EXPECT_EQ(Entries(again.tmp.path()), std::vector<std::string>{c.file});
  }
}

TEST(ExamFile, SavingWithoutBasicData) {
  Harness h;
  // The test in memory has a scale but no tasks and no students, so the file ends after its 14
  // lines of basic data, and empty texts are written as empty lines.
  const int16_t limits[] = {92, 81, 67, 50, 30};
  for (int g = 1; g <= 5; ++g) h.z.exam.GradeLimit(g) = limits[g - 1];
  h.z.exam.ScaleName = "Standard";
  Save(h, "leer");
  EXPECT_EQ(ReadFileBytes(h.tmp.path() / "leer.seq"),
            Lines({"", "", "", "", " 0 ", " 0 ", " 0 ", " 0 ", " 92 ", " 81 ", " 67 ", " 50 ", " 30 ", "Standard"}));
  ExpectAt(h, 19, 17, "Datei mit  14 Werten abgespeichert !");
}

TEST(ExamFile, EmptyNameIsError64AndWritesNothing) {
  Harness h;
  h.z.exam = FixtureTest();
  // Leading blanks are dropped, so a name of blanks alone counts as empty. One Enter is enough,
  // because the error comes before "Weiter...".
  h.Type("   ");
  h.Keys({ui::kKeyEnter});
  EXPECT_EQ(ErrorOf([&] { h.Run([&] { SaveTest(h.z); }); }), kErrBadFileName);
  EXPECT_TRUE(Entries(h.tmp.path()).empty());
}

TEST(ExamFile, UmlautNameIsUtf8OnDisk) {
  Harness h;
  h.z.exam = FixtureTest();
  Save(h, "Prüfung");
  // The literal here is UTF-8 and is compared with the bytes of the file name as the folder gives
  // them.
  EXPECT_EQ(Entries(h.tmp.path()), std::vector<std::string>{"Prüfung.seq"});
  ExpectAt(h, 18, 17, "Vollständiger Name : Prüfung.seq");
}

// Saving under the name of an existing file asks first: "j" replaces it,
// "n" and Esc leave it and return without the success message.
TEST(ExamFile, SavingOverAnOlderFileAsksFirst) {
  {
    Harness h;
    WriteBytes(h.tmp.path() / "alt.seq", "old content\r\n");
    h.z.exam = FixtureTest();
    h.Type("alt");
    h.Keys({ui::kKeyEnter, ui::kKeyF10});  // F10: a key the question ignores
    // True means that SaveTest is still waiting: F10 was consumed without counting as an answer,
    // and the older file can be looked at while the question is open.
    ASSERT_TRUE(h.Run([&] { SaveTest(h.z); }));
    EXPECT_EQ(h.Row(5, 31, 18), " ZEVA-Rückfrage ! ");
    EXPECT_NE(h.Row(7).find("Die Datei alt.seq gibt es schon. Ersetzen ? (j/n)"), std::string::npos) << h.Row(7);
    EXPECT_EQ(ReadFileBytes(h.tmp.path() / "alt.seq"), "old content\r\n") << "replaced before the answer";
  }
  struct Case {
    uint16_t answer;
    bool replaced;
  };
  for (const Case& c : {Case{testing::kKeyJa, true}, Case{testing::kKeyNein, false}, Case{ui::kKeyEsc, false}}) {
    SCOPED_TRACE(c.answer);
    Harness h;
    WriteBytes(h.tmp.path() / "alt.seq", "old content\r\n");
    h.z.exam = FixtureTest();
    h.Type("alt");
    // The last Enter is consumed only after a real save. With "n" or Esc SaveTest returns early
    // and the key stays in the queue, which the check of remaining() below relies on.
    h.Keys({ui::kKeyEnter, c.answer, ui::kKeyEnter});  // the name, the answer, "Weiter..."
    EXPECT_FALSE(h.Run([&] { SaveTest(h.z); }));
    EXPECT_EQ(ReadFileBytes(h.tmp.path() / "alt.seq"), c.replaced ? ReadFileBytes(kFixture) : "old content\r\n");
    EXPECT_EQ(Entries(h.tmp.path()), std::vector<std::string>{"alt.seq"});
    // A refused replacement must leave the test marked as unsaved, or it could later be given up
    // without a question.
    EXPECT_EQ(ExamChanged(h.z), !c.replaced);
    EXPECT_EQ(h.dev.remaining(), c.replaced ? 0u : 1u) << "Weiter... only after a save";
    EXPECT_EQ(h.kit.WindowCount(), 0);
  }
}

// Writes beyond a few bytes fail as on a full disk while it lives.
class FileSizeLimit {
 public:
  // Lowers the limit on file size for the whole process, so an object should live only around the
  // save that has to fail.
  explicit FileSizeLimit(rlim_t bytes) {
    // By default SIGXFSZ ends the process when a write goes past the limit. With the signal
    // ignored the write fails with EFBIG instead, which the program can report.
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_);
    // Starts from the present limits and changes only the soft one. The hard limit stays, so the
    // destructor may raise the soft limit again without special rights.
    rlimit l = old_;
    l.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &l);
  }
  // The limit goes back before the signal handler, so that no write can meet the low limit with
  // the default handler in place.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, old_handler_);
  }

 private:
  // The state before the constructor ran, kept for the destructor.
  rlimit old_{};
  sighandler_t old_handler_;
};

TEST(ExamFile, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  Harness h;
  WriteBytes(h.tmp.path() / "alt.seq", "old content\r\n");
  h.z.exam = FixtureTest();
  h.Type("alt");
  // The name, the "j" to replace the older file, and an Enter for "Weiter..." that is not reached
  // when the save fails.
  h.Keys({ui::kKeyEnter, testing::kKeyJa, ui::kKeyEnter});
  std::pair<int, std::string> error;
  {
    // 64 bytes are less than the fixture's text, so the write breaks off part way. The block ends
    // the limit before the checks, whose own output may go to a file as well.
    FileSizeLimit full(64);
    error = ErrorAndWords([&] { h.Run([&] { SaveTest(h.z); }); });
  }
  EXPECT_EQ(error, std::make_pair(int{kErrDiskFull}, std::string("Nicht gespeichert: Datei zu groß für den Datenträger")));
  // The answer was "j", yet the older file must be whole: a failed save may not have touched it.
  EXPECT_EQ(ReadFileBytes(h.tmp.path() / "alt.seq"), "old content\r\n");
  EXPECT_EQ(Entries(h.tmp.path()), std::vector<std::string>{"alt.seq"});
  ExpectAt(h, 19, 17, "         ");  // no success message
}

TEST(ExamFile, SaveIntoAVanishedFolderOrOverAFolderFails) {
  Harness h;
  h.z.exam = FixtureTest();
  // The folder is never created. The save has to fail without making it, which the empty listing
  // afterwards shows.
  h.z.dir = h.tmp.path() / "weg";
  h.Type("x");
  h.Keys({ui::kKeyEnter});
  EXPECT_EQ(ErrorAndWords([&] { h.Run([&] { SaveTest(h.z); }); }),
            std::make_pair(int{kErrPathAccess}, std::string("Nicht gespeichert: Ordner nicht gefunden")));
  EXPECT_TRUE(Entries(h.tmp.path()).empty());

  Harness d;
  d.z.exam = FixtureTest();
  // A folder stands where the file would go. It is not empty, so even a plain remove could not
  // clear it away.
  fs::create_directories(d.tmp.path() / "x.seq" / "inhalt");
  d.Type("x");
  // No answer is queued. A question about replacing would leave Run waiting and ErrorOf at 0, so
  // the check below also shows that the error comes first.
  d.Keys({ui::kKeyEnter});
  EXPECT_NE(ErrorOf([&] { d.Run([&] { SaveTest(d.z); }); }), 0);
  EXPECT_EQ(Entries(d.tmp.path()), std::vector<std::string>{"x.seq"});
  EXPECT_TRUE(fs::is_directory(d.tmp.path() / "x.seq" / "inhalt"));
}

// --- Opening --------------------------------------------------------------

TEST(ExamFile, FullTestRoundTripsInMemoryAndOnDisk) {
  Harness h;
  h.z.exam = FullTest();
  Save(h, "voll");
  const std::string bytes = ReadFileBytes(h.tmp.path() / "voll.seq");
  // 14 lines of basic data, 12 maxima and 36 students with 2 names and 12 points each: 26 + 504 =
  // 530, the number the success message shows.
  EXPECT_EQ(SplitLines(bytes).size(), 14u + 12 + 36 * 14);
  ExpectAt(h, 19, 17, "Datei mit  530 Werten abgespeichert !");

  // Another program state with a test of its own and another scale.
  Harness o;
  o.z.dir = h.tmp.path();
  o.z.exam = FixtureTest();
  // The limit and the scale's name differ from those in the file, so a value that opening did not
  // replace would be noticed.
  o.z.exam.GradeLimit(1) = 99;
  o.z.exam.ScaleName = "Anderer";
  Open(o);
  ExpectSameTest(o.z.exam, FullTest());
  Save(o, "zwei");
  // Saving what was opened must give the same bytes again; this also covers what ExpectSameTest
  // does not compare.
  EXPECT_EQ(ReadFileBytes(h.tmp.path() / "zwei.seq"), bytes);
}

TEST(ExamFile, OpeningReplacesTheTestAndRestoresTheStoredScale) {
  Harness h;
  fs::copy_file(kFixture, h.tmp.path() / "k.seq");
  // A longer class with another scale in memory.
  Exam& t = h.z.exam;
  // 36 students and 12 columns in memory against 2 and 3 in the file: whatever lies beyond the
  // smaller test must be cleared, not just overwritten.
  t = FullTest();
  t.ScaleName = "Vorher";
  Open(h);
  ExpectSameTest(t, FixtureTest());
  EXPECT_EQ(t.GradeLimit(1), 92);
  EXPECT_EQ(t.ScaleName, Cp("IHK-Schlüssel"));
  EXPECT_EQ(t.TotalPoints, 22);  // the bonus column does not count
  EXPECT_EQ(h.z.KeptFile, h.tmp.path() / "k.seq");
}

TEST(ExamFile, OpeningWithoutBasicDataLeavesNothingBehind) {
  // Points left over while TotalPoints is 0 do not add to the points read.
  Harness h;
  fs::copy_file(kFixture, h.tmp.path() / "k.seq");
  // Three kinds of leftovers: a column behind the fixture's third, a cell the file fills itself,
  // and a student behind its second. None may survive or be added to what is read.
  h.z.exam.Points[1][4] = Tenths(30);
  h.z.exam.Points[2][1] = Tenths(40);
  h.z.exam.FirstName[5] = "Geist";
  Open(h);
  ExpectSameTest(h.z.exam, FixtureTest());
}

TEST(ExamFile, CancellingTheChooserChangesNothing) {
  Harness h;
  fs::copy_file(kFixture, h.tmp.path() / "k.seq");
  h.z.exam = FullTest();
  // Esc alone has to end it. If the question about the unsaved test came up as well, Run would
  // still be waiting and give true.
  h.Keys({ui::kKeyEsc});
  EXPECT_FALSE(h.Run([&] { OpenTest(h.z); }));
  ExpectSameTest(h.z.exam, FullTest());
  EXPECT_EQ(h.kit.WindowCount(), 0);
}

// --- Damaged and hand-edited files ----------------------------------------

// A file with the given counts and as many lines as they need; every
// maximum is 5 points, every point value 1.5.
std::string CountsFile(const std::string& columns, const std::string& students, int columnLines, int studentBlocks) {
  // The counts are taken as text and apart from the lines really written, so a file can claim more
  // or fewer columns and students than it holds. The number of columns stands both as the tasks
  // and as the columns, with no bonus.
  std::vector<std::string> l = {"Name", "Thema", "01.01.25", "5a", columns, " 0 ", columns, students,
                                " 90 ", " 80 ", " 70 ", " 50 ", " 30 ", "Skala"};
  for (int c = 0; c < columnLines; ++c) l.push_back(" 5 ");
  for (int s = 0; s < studentBlocks; ++s) {
    l.push_back("Vor" + std::to_string(s + 1));
    l.push_back("Nach");
    for (int c = 0; c < columnLines; ++c) l.push_back(" 1.5 ");
  }
  return Lines(l);
}

std::string FixtureWith(int line, const std::string& value) {
  // The line counts from 1 and must lie within the fixture's 27 lines. The other lines come out
  // with their bytes unchanged, since Lines puts back the CR LF that SplitLines took off.
  std::vector<std::string> l = SplitLines(ReadFileBytes(kFixture));
  l[static_cast<size_t>(line - 1)] = value;
  return Lines(l);
}

// The bytes come from a function, so the fixture is read when the case runs and not while the
// cases are being registered. The check may be null and is used only when no error is expected.
struct BadCase {
  const char* name;
  std::function<std::string()> bytes;
  int error;                                   // 0: the file is loaded
  std::function<void(const Exam&)> check;  // for a loaded file
};

// GoogleTest finds this by the type's namespace and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class ExamFileBad : public ::testing::TestWithParam<BadCase> {};

// Every case ends in a run-time error with the test in memory as it was,
// or in a loaded test.
TEST_P(ExamFileBad, ErrorOrLoadedTest) {
  const BadCase& c = GetParam();
  Harness h;
  WriteBytes(h.tmp.path() / "hand.seq", c.bytes());
  // The full test in memory counts as unsaved, so opening asks about it; that is why a "j" follows
  // the Enter that picks the only file.
  h.z.exam = FullTest();
  // A copy, not a reference: it has to stay as it is while OpenTest works on the original.
  const Exam before = h.z.exam;
  h.Keys({ui::kKeyEnter, testing::kKeyJa});
  const int code = ErrorOf([&] { h.Run([&] { OpenTest(h.z); }); });
  EXPECT_EQ(code, c.error);
  if (c.error != 0) {
    // Opening is all or nothing: even damage on the last line may not leave a half-read test in
    // memory.
    ExpectSameTest(h.z.exam, before);
  } else if (c.check) {
    c.check(h.z.exam);
  }
}

// These two lie on either side of the size limit for opening: a file with a name of 64 KiB is
// loaded, one with a line of 1 MiB is refused.
const std::string kMegabyte(1 << 20, 'x');
const std::string kLongName(1 << 16, 'x');

INSTANTIATE_TEST_SUITE_P(
    ExamFile, ExamFileBad,
    ::testing::Values(
        BadCase{"EmptyFile", [] { return std::string(); }, kErrInputPastEnd, nullptr},
        BadCase{"OneLine", [] { return std::string("Mathe\r\n"); }, kErrInputPastEnd, nullptr},
        BadCase{"ShortByOneLine",
                [] {
                  std::string f = ReadFileBytes(kFixture);
                  return f.substr(0, f.size() - 7);  // " 2.5 \r\n"
                },
                kErrInputPastEnd, nullptr},
        BadCase{"BinaryBytes",
                [] {
                  // Each byte value once gives a single CR and a single LF, far too few lines for
                  // the basic data.
                  std::string b;
                  for (int i = 0; i < 256; ++i) b.push_back(static_cast<char>(i));
                  return b;
                },
                kErrInputPastEnd, nullptr},
        BadCase{"BinaryBytesInTexts",
                [] {
                  std::string name;
                  // CR and LF would end the line and 0x1A is the end-of-file character of DOS, so
                  // these three are left out and 253 values remain.
                  for (int i = 0; i < 256; ++i)
                    if (i != '\r' && i != '\n' && i != 0x1A) name.push_back(static_cast<char>(i));
                  return FixtureWith(1, name) ;
                },
                0,
                [](const Exam& t) {
                  EXPECT_EQ(t.TestName.size(), 253u);
                  EXPECT_EQ(t.TestName[0], '\0');
                  EXPECT_EQ(static_cast<uint8_t>(t.TestName.back()), 0xFF);
                  EXPECT_EQ(t.TestTopic, "Bruchrechnung");
                }},
        BadCase{"LongName", [] { return FixtureWith(1, kLongName); }, 0,
                [](const Exam& t) {
                  EXPECT_EQ(t.TestName, kLongName);
                  // 7.5 + 12 + 2.5 = 22. The bonus column counts towards a student's sum, though
                  // not towards TotalPoints.
                  EXPECT_EQ(Results(t).PointSum(2), 22);
                }},
        // Far larger than any test file: refused before it is read.
        BadCase{"MegabyteName", [] { return FixtureWith(1, kMegabyte); }, kErrOutOfMemory, nullptr},
        BadCase{"MegabyteOfDigitsInANumberLine", [] { return FixtureWith(15, std::string(1 << 20, '9')); },
                kErrOutOfMemory, nullptr},
        BadCase{"LongNumberLine", [] { return FixtureWith(15, std::string(1 << 16, '9')); }, kErrOverflow,
                nullptr},
        BadCase{"NegativeColumns", [] { return CountsFile("-1 ", " 0 ", 0, 0); }, kErrSubscript, nullptr},
        BadCase{"NegativeStudents", [] { return CountsFile(" 2 ", "-3 ", 2, 0); }, kErrSubscript, nullptr},
        BadCase{"NoColumnsNoStudents", [] { return CountsFile(" 0 ", " 0 ", 0, 0); }, 0,
                [](const Exam& t) {
                  // A file without columns is a valid state and must not run into the error for a
                  // maximum of 0.
                  EXPECT_EQ(t.ColumnCount(), 0);
                  EXPECT_EQ(t.StudentCount, 0);
                  EXPECT_EQ(t.TotalPoints, 0);
                  EXPECT_EQ(t.ScaleName, "Skala");
                }},
        // The names of a new test before its basic data, as "Neue Arbeit" keeps them.
        BadCase{"NoColumnsWithStudents", [] { return CountsFile(" 0 ", " 2 ", 0, 2); }, 0,
                [](const Exam& t) {
                  EXPECT_EQ(t.StudentCount, 2);
                  EXPECT_EQ(t.ColumnCount(), 0);
                  EXPECT_EQ(t.TotalPoints, 0);
                }},
        BadCase{"TwelveColumns", [] { return CountsFile(" 12 ", " 2 ", 12, 2); }, 0,
                [](const Exam& t) {
                  EXPECT_EQ(t.ColumnCount(), 12);
                  // 12 columns of 5 points make 60; the sum checked below is 12 * 1.5 = 18.
                  EXPECT_EQ(t.TotalPoints, 60);
                  EXPECT_EQ(Results(t).PointSum(2), 18);
                  EXPECT_EQ(t.Points[2][12].value(), 1.5);
                }},
        // More columns than the basic data can enter would not fit the task screens.
        BadCase{"ThirteenColumns", [] { return CountsFile(" 13 ", " 2 ", 13, 2); }, kErrSubscript, nullptr},
        BadCase{"TwentyColumns", [] { return CountsFile(" 20 ", " 1 ", 20, 1); }, kErrSubscript, nullptr},
        BadCase{"TwentyOneColumns", [] { return CountsFile(" 21 ", " 1 ", 21, 1); }, kErrSubscript, nullptr},
        BadCase{"ThirtySevenStudents", [] { return CountsFile(" 2 ", " 37 ", 2, 37); }, 0,
                [](const Exam& t) {
                  EXPECT_EQ(t.StudentCount, 37);
                  EXPECT_EQ(t.FirstName[37], "Vor37");
                }},
        BadCase{"FortyStudents", [] { return CountsFile(" 2 ", " 40 ", 2, 40); }, 0,
                [](const Exam& t) {
                  // 40 is the highest number of students accepted, and the next case shows 41
                  // refused. It is more than the 36 of FullTest.
                  EXPECT_EQ(t.StudentCount, 40);
                  EXPECT_EQ(Results(t).PointSum(40), 3);
                }},
        BadCase{"FortyOneStudents", [] { return CountsFile(" 2 ", " 41 ", 2, 41); }, kErrSubscript, nullptr},
        BadCase{"CommaAndQuotationMarkInNames",
                [] {
                  std::string f = FixtureWith(1, "\"Mathe, 1");
                  std::vector<std::string> l = SplitLines(f);
                  // The first name of student 1. A line is one value as a whole: a comma does not
                  // split it and quotation marks are kept as characters.
                  l[17] = "\"Anna\", B.";
                  return Lines(l);
                },
                0,
                [](const Exam& t) {
                  EXPECT_EQ(t.TestName, "\"Mathe, 1");
                  EXPECT_EQ(t.TestTopic, "Bruchrechnung");
                  EXPECT_EQ(t.FirstName[1], "\"Anna\", B.");
                  EXPECT_EQ(t.LastName[1], Cp("Müller"));
                  EXPECT_EQ(t.Points[1][2].value(), 0.5);
                }},
        BadCase{"ExponentFormPointValues",
                [] {
                  std::vector<std::string> l = SplitLines(ReadFileBytes(kFixture));
                  l[19] = " 1.5E+01 ";
                  // D is accepted as an exponent letter like E: 25D-1 is 2.5. With 15 before it
                  // and 0 after it the sum is 17.5.
                  l[20] = " 25D-1 ";
                  return Lines(l);
                },
                0,
                [](const Exam& t) {
                  EXPECT_EQ(t.Points[1][1].value(), 15);
                  EXPECT_EQ(t.Points[1][2].value(), 2.5);
                  EXPECT_EQ(Results(t).PointSum(1), 17.5);
                }},
        // A point whose 15-digit text would read back as an overflow is
        // refused on opening, so every file that opens saves to one that opens.
        BadCase{"PointTooLargeToSaveAgain",
                [] {
                  std::vector<std::string> l = SplitLines(ReadFileBytes(kFixture));
                  l[19] = " 1.7976931348623157E+308 ";
                  return Lines(l);
                },
                kErrOverflow, nullptr},
        // Points are held in whole tenths of 32 bits.
        BadCase{"PointBeyondTheTenths",
                [] {
                  std::vector<std::string> l = SplitLines(ReadFileBytes(kFixture));
                  // This is 2147483648 tenths, one more than the largest 32-bit value.
                  l[19] = " 214748364.8 ";
                  return Lines(l);
                },
                kErrOverflow, nullptr},
        BadCase{"LargestPointsThatSaveAgain",
                [] {
                  std::vector<std::string> l = SplitLines(ReadFileBytes(kFixture));
                  l[19] = " 214748364.7 ";
                  l[20] = "-2.147483648E+08 ";
                  return Lines(l);
                },
                0,
                [](const Exam& t) {
                  EXPECT_EQ(t.Points[1][1], Tenths(2147483647));
                  // Written as a subtraction because 2147483648 does not fit an int, so the
                  // smallest int cannot be written as one negated literal.
                  EXPECT_EQ(t.Points[1][2].count(), -2147483647 - 1);
                  EXPECT_EQ(ParseExamFile(ExamFileBytes(t)).Points[1][1], t.Points[1][1]);
                  EXPECT_EQ(ParseExamFile(ExamFileBytes(t)).Points[1][2], t.Points[1][2]);
                }},
        // A finer value than ZEVA enters goes to the nearest tenth.
        BadCase{"PointsFinerThanTenths",
                [] {
                  std::vector<std::string> l = SplitLines(ReadFileBytes(kFixture));
                  l[19] = " .05 ";
                  l[20] = " 2.44 ";
                  l[21] = "-2.46 ";
                  return Lines(l);
                },
                0,
                [](const Exam& t) {
                  // .05 is half a tenth and goes up to 1; 2.44 is 24.4 tenths and becomes 24;
                  // -2.46 is -24.6 tenths and becomes -25.
                  EXPECT_EQ(t.Points[1][1], Tenths(1));
                  EXPECT_EQ(t.Points[1][2], Tenths(24));
                  EXPECT_EQ(t.Points[1][3], Tenths(-25));
                }},
        BadCase{"LineFeedsWithoutCarriageReturns",
                [] {
                  std::string f;
                  // Takes out the CRs and leaves the LFs, so the lines are the same and must give
                  // the same test.
                  for (char ch : ReadFileBytes(kFixture))
                    if (ch != '\r') f.push_back(ch);
                  return f;
                },
                0, [](const Exam& t) { ExpectSameTest(t, FixtureTest()); }},
        BadCase{"MaximumBeyond16Bits", [] { return FixtureWith(15, " 40000 "); }, kErrOverflow, nullptr},
        BadCase{"TotalBeyond16Bits",
                [] {
                  std::vector<std::string> l = SplitLines(FixtureWith(15, " 20000 "));
                  // Each maximum fits 16 bits, but the total of 40000 goes beyond 32767: the sum
                  // has to be checked, not just the single values.
                  l[15] = " 20000 ";
                  return Lines(l);
                },
                kErrOverflow, nullptr},
        BadCase{"MaximumOfZero", [] { return FixtureWith(16, " 0 "); }, kErrDivisionByZero, nullptr},
        // A number line without a number text is damage, never 0.
        BadCase{"LettersAsTheStudentCount", [] { return FixtureWith(8, " abc "); }, kErrTypeMismatch, nullptr},
        BadCase{"EmptyMaximumLine", [] { return FixtureWith(15, ""); }, kErrTypeMismatch, nullptr},
        BadCase{"BlanksAsALimit", [] { return FixtureWith(9, "   "); }, kErrTypeMismatch, nullptr},
        BadCase{"NanAsPoints", [] { return FixtureWith(20, "nan"); }, kErrTypeMismatch, nullptr},
        BadCase{"InfAsPoints", [] { return FixtureWith(21, " inf "); }, kErrTypeMismatch, nullptr},
        BadCase{"LettersAfterTheNumber", [] { return FixtureWith(22, " 2.5x "); }, kErrTypeMismatch, nullptr},
        BadCase{"TwoNumbersOnALine", [] { return FixtureWith(20, " 1 0 "); }, kErrTypeMismatch, nullptr},
        BadCase{"PointAlone", [] { return FixtureWith(21, " . "); }, kErrTypeMismatch, nullptr},
        BadCase{"ExponentWithoutDigits", [] { return FixtureWith(22, " 2E "); }, kErrTypeMismatch, nullptr},
        BadCase{"NumberFormsAsWrittenOrTyped",
                [] {
                  // A tab counts as a blank around a number, a plus sign is allowed, and digits
                  // may be missing on one side of the point, though not on both as in
                  // "PointAlone".
                  std::vector<std::string> l = SplitLines(ReadFileBytes(kFixture));
                  l[19] = "\t+3.\t";
                  l[20] = "-.5";
                  l[21] = " 0.25e1 ";
                  return Lines(l);
                },
                0,
                [](const Exam& t) {
                  EXPECT_EQ(t.Points[1][1].value(), 3);
                  EXPECT_EQ(t.Points[1][2].value(), -0.5);
                  EXPECT_EQ(t.Points[1][3].value(), 2.5);
                }},
        BadCase{"NonWholeCountIsRounded", [] { return FixtureWith(15, " 9.6 "); }, 0,
                [](const Exam& t) {
                  EXPECT_EQ(t.MaxPoints(1), 10);
                  // 9.6 is rounded to 10 before it is added up, so the total is 10 + 12 = 22.
                  EXPECT_EQ(t.TotalPoints, 22);
                }}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// From the title screen: a good file opened, then a damaged one; the error
// box shows the damage and the test in memory stays the good one.
TEST(ExamFile, ADamagedFileOpenedFromTheMenuLeavesTheTestInMemory) {
  struct Case {
    const char* name;
    std::string bytes;
    int code;
  };
  // One case each for a count, a point value and a file that is well formed but too wide. The
  // bytes are built here, before the loop starts.
  const Case cases[] = {
      {"letters as the student count", FixtureWith(8, " abc "), kErrTypeMismatch},
      {"nan as points", FixtureWith(20, "nan"), kErrTypeMismatch},
      {"thirteen task columns", CountsFile(" 13 ", " 2 ", 13, 2), kErrSubscript},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    testing::ShipSettings(h);
    fs::copy_file(kFixture, h.tmp.path() / "a.seq");
    WriteBytes(h.tmp.path() / "b.seq", c.bytes);
    // The way from the title screen to the chooser. It is used twice, so the menu has to start
    // from the same place again after the first file is opened.
    const std::initializer_list<uint16_t> open = {ui::kKeyRight, ui::kKeyRight, ui::kKeyRight, ui::kKeyEnter};
    h.Keys(open);
    h.Keys({ui::kKeyEnter});  // a.seq
    h.Keys(open);
    // No "j" follows: the test opened from a.seq has not been changed, so there is no question
    // before b.seq is read.
    h.Keys({ui::kKeyDown, ui::kKeyEnter});  // b.seq
    // True is expected, since the keys run out while the error box is still on the screen.
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    EXPECT_EQ(h.z.KeptFile, h.tmp.path() / "a.seq");
    EXPECT_EQ(h.Row(5, 29, 22), " ZEVA-Fehlermeldung ! ");
    // The text after "in Z." is not compared, so the check does not depend on the place the error
    // is raised at.
    EXPECT_NE(h.Row(7).find("Es ist der Fehler Nr." + NumText(c.code) + " in Z."), std::string::npos) << h.Row(7);
    ExpectSameTest(h.z.exam, FixtureTest());
  }
}

// The parser on its own, without chooser or disk handling around it. The tests that open a file
// rest on this result.
TEST(ExamFile, ParsedFixtureIsTheTest) { ExpectSameTest(ParseExamFile(ReadFileBytes(kFixture)), FixtureTest()); }

// A device that runs a step of the test when its script is down to one
// event: the file is chosen, and the question after it waits for its answer.
class HookDevice : public ui::HeadlessDevice {
 public:
  std::function<void()> beforeLast;
  ui::Event WaitEvent() override {
    // WaitEvent is called when the program has drawn and wants a key, so at this moment the
    // question is on the screen and its answer is still unread.
    if (remaining() == 1 && beforeLast) {
      beforeLast();
      // The step runs at most once, even if the device is asked again with one event left.
      beforeLast = nullptr;
    }
    return HeadlessDevice::WaitEvent();
  }
};

TEST(ExamFile, FileVanishingBetweenChooserAndOpen) {
  TempDir dir;
  HookDevice dev;
  ui::Kit kit(dev);
  // Built by hand so that the HookDevice takes the place of the usual device. The kit refers to
  // the device, so the device has to be declared first and outlive it.
  Zeva z(kit);
  z.dir = dir.path();
  fs::copy_file(kFixture, dir.path() / "k.seq");
  z.exam = FullTest();
  // The file goes while the question after the choice waits.
  std::string asked;
  dev.beforeLast = [&] {
    // Taken before the file is removed; the check at the end uses it to show that the step ran
    // during the question and not at some other wait.
    asked = dev.presented().RowText(7, 1, 80);
    fs::remove(dir.path() / "k.seq");
  };
  // Two events: Enter picks the file, which leaves one, so the step runs just before the "j" is
  // handed over.
  dev.PushKeys({ui::kKeyEnter, testing::kKeyJa});
  EXPECT_EQ(ErrorAndWords([&] { OpenTest(z); }),
            std::make_pair(int{kErrFileNotFound}, std::string("Nicht gelesen: Datei nicht gefunden")));
  EXPECT_NE(asked.find("Trotzdem einlesen ?"), std::string::npos) << asked;
  // The "j" allowed the test to be given up, but as nothing could be read it must still be there.
  ExpectSameTest(z.exam, FullTest());
}

TEST(ExamFile, AFileThatBecameAFifoIsAnErrorNotAHang) {
  TempDir dir;
  HookDevice dev;
  ui::Kit kit(dev);
  Zeva z(kit);
  z.dir = dir.path();
  fs::copy_file(kFixture, dir.path() / "k.seq");
  z.exam = FullTest();
  dev.beforeLast = [&] {
    fs::remove(dir.path() / "k.seq");
    // Opening a FIFO for reading normally blocks until someone writes to it. Here nobody does, so
    // a program that simply opened the path would wait forever.
    ASSERT_EQ(mkfifo((dir.path() / "k.seq").c_str(), 0644), 0);
  };
  dev.PushKeys({ui::kKeyEnter, testing::kKeyJa});
  alarm(20);  // a hang in open() ends the test
  EXPECT_EQ(ErrorAndWords([&] { OpenTest(z); }),
            std::make_pair(int{kErrPathAccess}, std::string("Nicht gelesen: keine gewöhnliche Datei")));
  // Takes the alarm back, or the signal would end the whole test process during some later test.
  alarm(0);
  ExpectSameTest(z.exam, FullTest());
}

TEST(ExamFile, ChosenSubdirectoryCannotBeOpenedOrDeleted) {
  Harness h;
  // The chooser offers the folder because of its name, and the ending in capitals counts too. The
  // refusal therefore has to come after the choice.
  fs::create_directories(h.tmp.path() / "X.SEQ" / "inhalt");
  h.z.exam = FixtureTest();
  const auto folderRefused = std::make_pair(int{kErrPathAccess}, std::string("Ein Ordner ist keine Testdatei"));
  // Only the choice is queued, although the test in memory is unsaved: the folder is refused
  // before the question about giving the test up, which would otherwise leave Run waiting.
  h.Keys({ui::kKeyEnter});
  EXPECT_EQ(ErrorAndWords([&] { h.Run([&] { OpenTest(h.z); }); }), folderRefused);
  ExpectSameTest(h.z.exam, FixtureTest());
  // Again without a "j": deleting must refuse the folder before it asks.
  h.Keys({ui::kKeyEnter});
  EXPECT_EQ(ErrorAndWords([&] { h.Run([&] { DeleteTest(h.z); }); }), folderRefused);
  EXPECT_TRUE(fs::is_directory(h.tmp.path() / "X.SEQ" / "inhalt"));
}

// --- Deleting -------------------------------------------------------------

TEST(ExamFile, DeletingAsksThenDeletesTheChosenFile) {
  const std::vector<std::string> all{"a.seq", "b.seq", "c.seq"};
  {
    Harness h;
    for (const std::string& n : all) WriteBytes(h.tmp.path() / n, "x\r\n");
    // One step down picks the middle file, so a mistake in either direction would show in the name
    // asked for and in what is left.
    h.Keys({ui::kKeyDown, ui::kKeyEnter});
    ASSERT_TRUE(h.Run([&] { DeleteTest(h.z); }));
    EXPECT_NE(h.Row(7).find("Die Datei b.seq wirklich löschen ? (j/n)"), std::string::npos) << h.Row(7);
    EXPECT_EQ(Entries(h.tmp.path()), all) << "deleted before the answer";
  }
  // "n" and Esc both keep the files. A fresh Harness for each answer starts again with all three
  // files.
  for (uint16_t answer : {testing::kKeyNein, ui::kKeyEsc}) {
    Harness h;
    for (const std::string& n : all) WriteBytes(h.tmp.path() / n, "x\r\n");
    h.Keys({ui::kKeyDown, ui::kKeyEnter, answer});
    EXPECT_FALSE(h.Run([&] { DeleteTest(h.z); }));
    EXPECT_EQ(Entries(h.tmp.path()), all);
    EXPECT_EQ(h.kit.WindowCount(), 0);
  }
  Harness h;
  for (const std::string& n : all) WriteBytes(h.tmp.path() / n, "x\r\n");
  h.Keys({ui::kKeyDown, ui::kKeyEnter, testing::kKeyJa});
  EXPECT_FALSE(h.Run([&] { DeleteTest(h.z); }));
  EXPECT_EQ(Entries(h.tmp.path()), (std::vector<std::string>{"a.seq", "c.seq"}));

  // The same Harness goes on: the chooser opens again on the two files left, and Esc in it deletes
  // nothing.
  h.Keys({ui::kKeyDown, ui::kKeyEsc});
  EXPECT_FALSE(h.Run([&] { DeleteTest(h.z); }));
  EXPECT_EQ(Entries(h.tmp.path()), (std::vector<std::string>{"a.seq", "c.seq"}));
}

TEST(ExamFile, DeletingAVanishedFileIsError53) {
  TempDir dir;
  HookDevice dev;
  ui::Kit kit(dev);
  Zeva z(kit);
  z.dir = dir.path();
  WriteBytes(dir.path() / "a.seq", "x\r\n");
  // The file goes while the question waits for its answer, so the check made when the file was
  // chosen no longer holds. The failed delete has to be reported, not taken as done.
  dev.beforeLast = [&] { fs::remove(dir.path() / "a.seq"); };
  dev.PushKeys({ui::kKeyEnter, testing::kKeyJa});
  EXPECT_EQ(ErrorAndWords([&] { DeleteTest(z); }),
            std::make_pair(int{kErrFileNotFound}, std::string("Nicht gelöscht: Datei nicht gefunden")));
}

}  // namespace
}  // namespace zeva

namespace zeva {
namespace {

// What the described lines cannot hold goes into the block after the last
// student's lines: a test without it is written as ever, one with it reads
// back to the same bytes, and the lines before the block are the file of
// the same test without the block.
TEST(TestFileExtras, MarksAndKeptLinesFollowTheStudents) {
  struct Case {
    const char* what;
    std::vector<StudentMark> marks;
    std::vector<std::string> kept;
    std::string block;
  };
  // The marks stand in the order of the students, not of their kinds: "ohne-punkte 1" comes before
  // "fehlt 2". Kept lines follow in the order they were given.
  const Case cases[] = {
      {"none", {StudentMark::Marked, StudentMark::Marked}, {}, ""},
      {"absent", {StudentMark::Absent, StudentMark::Marked}, {}, "ZEVA-Zusatzdaten 1\r\nfehlt 1\r\n"},
      {"both", {StudentMark::Unmarked, StudentMark::Absent}, {},
       "ZEVA-Zusatzdaten 1\r\nohne-punkte 1\r\nfehlt 2\r\n"},
      {"a later version's line kept", {StudentMark::Marked, StudentMark::Marked}, {"notensystem tendenz", "farbe blau"},
       "ZEVA-Zusatzdaten 1\r\nnotensystem tendenz\r\nfarbe blau\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Exam t;
    t.TestName = "Arbeit";
    t.TaskCount() = t.ColumnCount() = 1;
    t.MaxPoints(1) = 10;
    t.TotalPoints = 10;
    t.StudentCount = 2;
    for (int s = 1; s <= 2; ++s) {
      t.FirstName[s] = "V" + std::to_string(s);
      t.LastName[s] = "N" + std::to_string(s);
      t.Points[s][1] = Tenths(s * 15);
      // The marks count from 0 and the students from 1.
      t.Mark[s] = c.marks[static_cast<size_t>(s - 1)];
    }
    t.KeptLines = c.kept;
    // The same test without marks and kept lines. Its file is what has to stand, unchanged, in
    // front of the block.
    Exam plain = t;
    plain.Mark = {};
    plain.KeptLines.clear();
    const std::string bytes = ExamFileBytes(t);
    // This also fixes that an absent student's points stay in the lines before the block: student
    // 1 still has his 1.5 there.
    EXPECT_EQ(bytes, ExamFileBytes(plain) + c.block);
    const Exam read = ParseExamFile(bytes);
    // Comparing the bytes covers the kept lines as well, which are not looked at one by one.
    EXPECT_EQ(ExamFileBytes(read), bytes);
    for (int s = 1; s <= 2; ++s) EXPECT_EQ(read.Mark[s], t.Mark[s]) << s;
    // The described lines alone still read as the test, all students marked.
    const Exam older = ParseExamFile(ExamFileBytes(plain));
    EXPECT_EQ(older.StudentCount, 2);
    // Without the block nothing tells absent students apart, so both count as having written the
    // test.
    EXPECT_TRUE(older.Wrote(1) && older.Wrote(2));
  }
}

}  // namespace
}  // namespace zeva
