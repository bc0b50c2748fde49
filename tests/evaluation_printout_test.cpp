// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation printout of the evaluation menu (item 8).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "every_folder.h"
#include "base/error.h"
#include "base/fileio.h"
#include "base/text_fit.h"
#include "evaluation/evaluation.h"
#include "core/results.h"
#include "harness.h"
#include "menu_path.h"
#include "printing/evaluation_printout.h"
#include "print_paths.h"
#include "shell/shell.h"
#include "store/exam_file_format.h"

namespace zeva {
namespace {

using testing::Harness;

// The result is compared byte for byte with a print job, so control codes, tabs and line ends in
// the fixture count as much as the text.
std::string Fixture(const char* name) {
  return ReadFileBytes(std::filesystem::path(ZEVA_SOURCE_DIR) / "tests" / "fixtures" / name);
}

struct Student {
  std::string first, last;
  // One entry per task, in task order and in whole points; SetTest turns them into tenths.
  std::vector<double> points;
};

// A test with the usual scale 90/80/65/50/30 and the given task maxima.
void SetTest(Harness& h, std::vector<int> maxima, const std::vector<Student>& students) {
  // Writes over the exam of the harness without resetting it first, so fields not named here keep
  // what they had. Start from a fresh Harness.
  Exam& t = h.z.exam;
  t.TestName = "Test";
  t.TestTopic = "Thema";
  t.TestDate = "01.02.24";
  t.ClassName = "7a";
  t.ScaleName = "Standard";
  // Lower limits in percent for grades 1 to 5; a share below the last one is grade 6. With a
  // maximum of 10, 7 points are 70 %, which misses 80 and reaches 65: grade 3.
  const int limits[] = {90, 80, 65, 50, 30};
  for (int g = 1; g <= 5; ++g) t.GradeLimit(g) = static_cast<int16_t>(limits[g - 1]);
  int total = 0;
  // The column count is set first because the task count is copied from it. Equal counts mean that
  // there is no bonus column.
  t.ColumnCount() = static_cast<int16_t>(maxima.size());
  t.TaskCount() = t.ColumnCount();
  for (size_t c = 0; c < maxima.size(); ++c) {
    t.MaxPoints(static_cast<int>(c) + 1) = static_cast<int16_t>(maxima[c]);
    total += maxima[c];
  }
  t.TotalPoints = static_cast<int16_t>(total);
  t.StudentCount = static_cast<int16_t>(students.size());
  for (size_t i = 0; i < students.size(); ++i) {
    // Students and tasks are numbered from 1 in the exam but from 0 in the vectors.
    const int s = static_cast<int>(i) + 1;
    t.FirstName[s] = students[i].first;
    t.LastName[s] = students[i].last;
    for (size_t c = 0; c < students[i].points.size(); ++c)
      t.Points[s][static_cast<int>(c) + 1] = TenthsOf(students[i].points[c]);
  }
}

// Runs the title screen's menu with the keys already queued: the item
// chosen, then the keys of the printout.
bool RunItem8(Harness& h) {
  // ShowTitle reads its keys from the queue, so a test must queue the menu choice, the names and
  // the answer before this call, in that order.
  return h.Run([&] { ShowTitle(h.z); });
}

// The sums are 18, 12.5 and 18 of 20, that is 90, 62.5 and 90 %: grades 1, 4 and 1.
TEST(EvaluationPrintout, ThreeStudentsNamesOnlyTheFirstThreeGrades) {
  Harness h;
  SetTest(h, {10, 10}, {{"Anna", "Alt", {9, 9}}, {"Ben", "Berg", {5, 7.5}}, {"Cem", "Cay", {9, 9}}});
  Exam& t = h.z.exam;
  t.TestName = "Mathearbeit";
  t.TestTopic = ui::Cp("Brüche");
  t.TestDate = "12.03.24";
  t.ClassName = "6b";
  t.ScaleName = "IHK";
  testing::ChooseItem(h, 3, 8);
  h.Keys({ui::kKeyEnter});  // no absent students: "keine"
  h.Type("o");
  EXPECT_FALSE(RunItem8(h));
  // No key may be left over: a prompt that was skipped or ended early would show here.
  EXPECT_EQ(h.dev.remaining(), 0u);
  ASSERT_EQ(h.printer->jobs().size(), 1u);
  EXPECT_EQ(h.printer->jobs()[0], Fixture("evaluation_3_students.prn"));
}

// From the highest sum down: Bea and Emil with 9.5, Gina 8, Cem 7.3, Fritz 6, Anna 4, Dora 2. Bea
// was entered before Emil and stays ahead; Dora is the seventh.
TEST(EvaluationPrintout, SevenStudentsInTheMiddleOfTheSheet) {
  Harness h;
  // Equal sums keep entry order; 7.3 is ranked like any other sum; the
  // seventh student is not named.
  SetTest(h, {10}, {{"Anna", "Alt", {4}},
                    {"Bea", "Bau", {9.5}},
                    {"Cem", "Cay", {7.3}},
                    {"Dora", "Dunz", {2}},
                    {"Emil", "Eck", {9.5}},
                    {"Fritz", "Falk", {6}},
                    {"Gina", "Gold", {8}}});
  // Leading blanks are dropped, Backspace works, the comma is kept.
  testing::ChooseItem(h, 3, 8);
  h.Type("  Max;Moritz, Klauss");
  // Backspace takes off the last "s", which leaves "Max;Moritz, Klaus".
  h.Keys({ui::kKeyBackspace, ui::kKeyEnter});
  // If the capital "E" counted as "e", nothing would be printed and the job count below would be
  // 0.
  h.Type("OxE");  // upper case and other keys are ignored
  h.Type("m");
  EXPECT_FALSE(RunItem8(h));
  EXPECT_EQ(h.dev.remaining(), 0u);
  ASSERT_EQ(h.printer->jobs().size(), 1u);
  EXPECT_EQ(h.printer->jobs()[0], Fixture("evaluation_7_students_middle.prn"));
  // The progress bar: 61 cells in row 21, a pause after each.
  std::string bar;
  for (int i = 0; i < 61; ++i) bar += "\u2593";
  // The bar covers columns 9 to 69; the blank in column 8 shows that it does not start too early.
  EXPECT_EQ(h.Row(21, 9, 61), bar);
  EXPECT_EQ(h.Row(21, 8, 1), " ");
  EXPECT_EQ(h.dev.pauses(), 61);
}

TEST(EvaluationPrintout, EPrintsNothing) {
  Harness h;
  SetTest(h, {10}, {{"Anna", "Alt", {4}}});
  testing::ChooseItem(h, 3, 8);
  h.Keys({ui::kKeyEnter});
  h.Type("e");
  EXPECT_FALSE(RunItem8(h));
  EXPECT_EQ(h.dev.remaining(), 0u);
  EXPECT_TRUE(h.printer->jobs().empty());
  // The pauses belong to the progress bar, so none may occur when printing is declined.
  EXPECT_EQ(h.dev.pauses(), 0);
}

TEST(EvaluationPrintout, RoundedValuesOfSingleLines) {
  struct Case {
    const char* what;
    std::vector<int> maxima;
    std::vector<Student> students;
    size_t line;  // index into the printed lines
    std::string expected;
  };
  // Makes one student per value with a single task, so the maxima of such a case need exactly one
  // entry.
  auto sums = [](std::vector<double> values) {
    std::vector<Student> s;
    for (double v : values) s.push_back({"S", "T", {v}});
    return s;
  };
  // The decimals differ by line: the share of 5 and 6 has none (12.5 becomes 13), a task share has
  // one and the total share two, so the same third prints as 33.3 and as 33.33. The average has
  // two, with 2.875 going up to 2.88.
  const Case cases[] = {
      // grades 1,2,2,3,3,3,4,5: average 23/8 = 2.875, share of 5 and 6 12.5 %
      {"average and share", {10}, sums({9, 8, 8, 7, 7, 7, 6, 4}), 13,
       "     Anteil 5 und 6 : 13 %   Durchschnitt : 2.88 "},
      {"task share 12.5 of 50", {10}, sums({2.5, 2.5, 2.5, 2.5, 2.5}), 15,
       "     Aufgabe  1 : 12.5  von  50  P.=\t 25 %"},
      {"task share 1 of 3", {1}, sums({1, 0, 0}), 15, "     Aufgabe  1 : 1  von  3  P.=\t 33.3 %"},
      {"total share", {1}, sums({1, 0, 0}), 17, "     Gesamtpunktsumme : 1  =  33.33 % "},
  };
  for (const Case& c : cases) {
    // A new harness per case keeps the job list empty at the start, so jobs()[0] is the job of
    // this case.
    Harness h;
    SetTest(h, c.maxima, c.students);
    testing::ChooseItem(h, 3, 8);
    h.Keys({ui::kKeyEnter});
    h.Type("o");
    EXPECT_FALSE(RunItem8(h)) << c.what;
    ASSERT_EQ(h.printer->jobs().size(), 1u) << c.what;
    const std::vector<std::string> lines = SplitLines(h.printer->jobs()[0]);
    ASSERT_GT(lines.size(), c.line) << c.what;
    EXPECT_EQ(lines[c.line], c.expected) << c.what;
  }
}

TEST(EvaluationPrintout, GradeCountsUseTheExactRule) {
  Harness h;
  // 17.4 of 29 is exactly 60 %, grade 4 under a 60 % limit, although the
  // floating-point share comes out just below it.
  SetTest(h, {29}, {{"A", "B", {17.4}}});
  // Raises the limit from the 50 set by SetTest, before the results are formed. In tenths the
  // comparison is exact: 174 * 100 = 17400 = 60 * 290.
  h.z.exam.GradeLimit(4) = 60;
  const Results r(h.z.exam);
  EXPECT_EQ(r.GradeCount(4), 1);
  EXPECT_EQ(r.GradeCount(5), 0);
  EXPECT_EQ(SplitLines(EvaluationJob(h.z.exam, r, "keine").bytes())[9], "     Note 4 : 1 ");
}

TEST(EvaluationPrintout, LargeTaskTotalsDoNotOverflow) {
  Harness h;
  // 36 students with 1000 points give 36000, more than the 32767 an int16_t can hold, while the
  // maximum and the points of one student still fit.
  std::vector<Student> students(36, Student{"A", "B", {1000}});
  SetTest(h, {1000}, students);
  const Results r(h.z.exam);
  EXPECT_EQ(r.TaskMaxTotal(1), 36000);
  EXPECT_EQ(SplitLines(EvaluationJob(h.z.exam, r, "keine").bytes())[15],
            "     Aufgabe  1 : 36000  von  36000  P.=\t 100 %");
}

// Ten students with 1051.2 of 1280 points: exactly 82.125 %, printed as
// 82.13 %. Added up in binary floating point the points come to
// 1051.1999999999998 and the share would print as 82.12 %.
TEST(EvaluationPrintout, AnExactHalfOfAHundredthRoundsUp) {
  Harness h;
  testing::ShipSettings(h);
  std::vector<Student> students;
  // Kept as whole tenths to make the sum easy to check: 10512 of 12800.
  for (int tenths : {1018, 1246, 1012, 1135, 1048, 911, 1113, 1184, 1228, 617})
    students.push_back({"A", "B", {tenths / 10.0}});
  SetTest(h, {128}, students);
  // The temporary stream is closed at the end of this statement, so the file is complete before it
  // is read. Clearing the exam afterwards makes sure that the printed values come from the file,
  // not from memory.
  std::ofstream(h.tmp.path() / "MATHE.SEQ", std::ios::binary) << ExamFileBytes(h.z.exam);
  h.z.exam = Exam{};
  testing::QueuePrintout(h, testing::Printout::Evaluation);
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  ASSERT_EQ(h.printer->jobs().size(), 1u);
  const std::vector<std::string> lines = SplitLines(h.printer->jobs()[0]);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "     Gesamtpunktsumme : 1051.2  =  82.13 % "), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "     Aufgabe  1 : 1051.2  von  1280  P.=\t 82.1 %"), lines.end());
}

TEST(EvaluationPrintout, PrinterFailureIsError25) {
  // The using-declaration keeps the other Print overloads of the base visible, which the override
  // would otherwise hide.
  struct Failing : printer::Printer {
    using Printer::Print;
    void Print(std::string_view, std::source_location where) override { Fail(25, where); }
  };
  Harness h;
  SetTest(h, {10}, {{"Anna", "Alt", {4}}});
  // Must replace the printer before the menu runs, since the failure has to arise while printing.
  h.z.SetPrinter(std::make_unique<Failing>());
  testing::ChooseItem(h, 3, 8);
  h.Keys({ui::kKeyEnter});
  h.Type("o");
  EXPECT_EQ(testing::ErrorOf([&] { ShowTitle(h.z); }), 25);
}

// The lines of a job, without their CR LF.
std::vector<std::string> JobLines(const std::string& job) {
  std::vector<std::string> lines;
  size_t from = 0;
  // Empty lines are kept as empty strings, and the search goes on behind the two bytes of the CR
  // LF. Text after the last CR LF is left out.
  for (size_t at; (at = job.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(job.substr(from, at - from));
  return lines;
}

TEST(EvaluationPrintout, LongAbsentNamesAreTakenWholeAndWrapInsideTheMargins) {
  Harness h;
  SetTest(h, {10}, {{"Anna", "Alt", {4}}});
  testing::ChooseItem(h, 3, 8);
  // Up to "Eckermann;" the names take 55 columns, 79 with the label of 24. The next name would
  // pass column 80.
  h.Type("Anna Alt; Ben Berg; Cem Cay; Dora Dunz; Emil Eckermann; Fritz Falkenhagen-Schulze; Gül Öztürk");
  h.Keys({ui::kKeyEnter});
  h.Type("o");
  EXPECT_FALSE(RunItem8(h));
  ASSERT_EQ(h.printer->jobs().size(), 1u);
  const std::vector<std::string> lines = JobLines(h.printer->jobs()[0]);
  ASSERT_GE(lines.size(), 8u);
  // The break after the last ";" that fits; the rest under the first name.
  EXPECT_EQ(lines[4], ui::Cp("     fehlende Schüler : Anna Alt; Ben Berg; Cem Cay; Dora Dunz; Emil Eckermann;"));
  EXPECT_EQ(lines[5], std::string(24, ' ') + ui::Cp("Fritz Falkenhagen-Schulze; Gül Öztürk"));
  // The extra names line moves what follows down by one: grade 1 stands at index 7 here, at 6 when
  // the names need one line.
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[7].substr(0, 13), "     Note 1 :");
  for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
}

TEST(EvaluationPrintout, WrappingTheNamesLine) {
  // ui::Cp makes the "ü" a single byte, so the length in bytes equals the columns; in UTF-8 the
  // label would count 25.
  const std::string label = ui::Cp("     fehlende Schüler : ");  // 24 columns, 56 left
  const std::string indent(24, ' ');
  // Each first line has 56 columns. 55 + 1 fits, 50 + 1 + 6 is one too many. In the hyphen case
  // the "_" at column 52 counts as a break point too and wins over the "-" at 31. In the last case
  // the blank wins although the hyphen at 52 would fit; the remaining 61 columns then break at the
  // hyphen.
  const struct Case {
    const char* what;
    std::string names;
    std::vector<std::string> lines;  // after the label or the indent
  } cases[] = {
      {"fits exactly", std::string(55, 'a') + ";", {std::string(55, 'a') + ";"}},
      {"one more is wrapped at the blank", std::string(50, 'a') + " bbbbbb", {std::string(50, 'a'), "bbbbbb"}},
      {"after a semicolon without a blank", std::string(40, 'a') + ";" + std::string(20, 'b'),
       {std::string(40, 'a') + ";", std::string(20, 'b')}},
      {"blanks around the break are dropped", std::string(50, 'a') + ";   " + std::string(10, 'b'),
       {std::string(50, 'a') + ";", std::string(10, 'b')}},
      {"no break point: cut at the margin", std::string(120, 'x'),
       {std::string(56, 'x'), std::string(56, 'x'), std::string(8, 'x')}},
      {"a word longer than the line: after its last hyphen that fits",
       std::string(30, 'a') + "-" + std::string(20, 'b') + "_" + std::string(20, 'c'),
       {std::string(30, 'a') + "-" + std::string(20, 'b') + "_", std::string(20, 'c')}},
      {"a blank before the hyphen comes first", std::string(10, 'a') + " " + std::string(40, 'b') + "-" + std::string(20, 'c'),
       {std::string(10, 'a'), std::string(40, 'b') + "-", std::string(20, 'c')}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected;
    for (size_t i = 0; i < c.lines.size(); ++i) expected.push_back((i == 0 ? label : indent) + c.lines[i]);
    EXPECT_EQ(WrapAfterLabel(label, c.names, 80), expected) << c.what;
  }
}

// A device on which typed keys are already waiting during a pause.
struct TypeAheadDevice : ui::HeadlessDevice {
  // Reports queued keys as waiting, so that Pause finds them and has to decide what to do with
  // them.
  bool EventWaiting() override { return remaining() > 0; }
};

TEST(EvaluationPrintout, F1DuringThePauseLeadsToTheTitleOtherKeysWait) {
  TypeAheadDevice dev;
  ui::Kit kit{dev};
  dev.PushKeys({0x1E61});  // "a"
  kit.Pause(16);
  // The pause has taken the key out of the device, but it is not lost: the kit holds it for the
  // next ReadKey.
  EXPECT_EQ(dev.remaining(), 0u);
  dev.PushKeys({ui::kKeyF1});
  // F1 acts at once although the "a" typed earlier is still unread, and the exception leaves that
  // key in place.
  EXPECT_THROW(kit.Pause(16), Restart);
  EXPECT_EQ(kit.ReadKey(), 0x1E61);  // the key typed during the first pause
}

}  // namespace
}  // namespace zeva
