// SPDX-License-Identifier: GPL-3.0-or-later
// The three grading systems along the user's path: a test of nine students
// made with keys from the title screen, graded in whole grades, with
// tendencies and in Notenpunkte, and each screen, printout, slip and the CSV
// checked against figures worked out by hand from the key and the bands.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "every_folder.h"
#include "base/cp437.h"
#include "base/fileio.h"
#include "core/results.h"
#include "eval_fixture.h"
#include "harness.h"
#include "menu_path.h"
#include "pdf_text.h"
#include "print_paths.h"
#include "printer/pdf_page.h"
#include "shell/export_command.h"
#include "printing/grade_printouts.h"
#include "printing/result_slip.h"
#include "printing/scale_printout.h"
#include "shell/shell.h"
#include "ui/png.h"
#include "ui/render.h"
#include "store/csv_export.h"
#include "store/settings.h"
#include "store/exam_file_format.h"
#include "run_program.h"

namespace zeva {
namespace {

using testing::AltKey;
using testing::ChooseItem;
using testing::GText;
using testing::Harness;

// Runs the whole program on queued keys and compares what it shows, prints and stores with one
// table of hand-worked figures. MakeTest puts the settings in place and queues the keys for the
// scale and the class; a test adds the keys of the screen it wants and then starts RunZeva through
// h.Run, so nothing can be checked before that call. The screen, the printer's jobs, the settings
// file and h.z.exam are then read from the same Harness. The tests of the command line save an
// exam to a file and read back the PDF and the messages. Since the tests share the class table and
// the averages, a change to one student moves the expected counts, averages and titles throughout.
enum class System { Whole, Tendency, Points };

// One student: the points of the two tasks of 50, and what the student gets
// in each system, worked out by hand. The whole grades are those of the
// shipped model 1 (92, 81, 67, 50, 30 %). The tendencies follow the upper and
// lower third of a grade's band of points, the points the key of 95, 90, 85,
// ... 33, 27, 20 % on the unrounded share of 100 points.
struct Student {
  // The student's first name; the surname is X throughout, so a slip reads "Name: Anna X" and the
  // class list "X, Anna". SlipOf finds a slip by this name, so no two students may share one.
  const char* name;
  // These two are typed as keys and so have a decimal point. The sum and the share below are
  // written as the slips show them, with a comma.
  const char* first;
  const char* second;
  const char* sum;
  const char* share;  // one decimal
  const char* whole;
  const char* tendency;
  // Notenpunkte from 15 down to 0. The grade beside it is (17 - points)/3 rounded: 12 points give
  // 1.67, so 2; 1 point gives 5.33, so 5; 0 points give 5.67, so 6. It can differ from the whole
  // grade of model 1, as with Ella's 20 %: 6 there, but 5 here.
  int points;
  int gradeOfPoints;
};

// The students are entered in this order, so row k - 1 is student number k on the card, the class
// list and the CSV. Three pairs stand a tenth of a point apart on the two sides of a limit of the
// points key: 95 and 94.9, 33 and 32.9, 20 and 19.9. A share rounded to whole per cent before
// grading would put both of a pair on the same side.
const Student kClass[] = {
    {"Anna", "47.5", "47.5", "95", "95,0", "1", "1", 15, 1},      // exactly 95 %: 15 points
    {"Ben", "47.5", "47.4", "94,9", "94,9", "1", "1", 14, 1},     // 94.9 %: 14
    {"Cem", "16.5", "16.5", "33", "33,0", "5", "5-", 3, 5},       // exactly 33 %: 3
    {"Dora", "16.5", "16.4", "32,9", "32,9", "5", "5-", 2, 5},    // 32.9 %: 2
    {"Ella", "10", "10", "20", "20,0", "6", "6", 1, 5},           // exactly 20 %: 1
    {"Finn", "10", "9.9", "19,9", "19,9", "6", "6", 0, 6},        // below 20 %: 0
    {"Gina", "30", "30", "60", "60,0", "4", "4", 8, 3},           // middle of the band of 4
    {"Hugo", "33", "33.5", "66,5", "66,5", "4", "4+", 9, 3},      // top third of 4 (50..67)
    {"Ida", "40.5", "40.5", "81", "81,0", "2", "2-", 12, 2},      // lowest point of 2
};
// Must equal the number of rows above: the loops read kClass[k - 1] up to this number, and a
// larger one would run past the end of the array.
constexpr int kStudents = 9;

// Averages by hand: 34/9 whole grades; with tendencies of 0.3
// (1+1+5.3+5.3+6+6+4+3.7+2.3)/9 = 34.6/9; 64/9 Notenpunkte, which is grade
// (17 - 64/9)/3 = 3.296.
constexpr const char* kWholeAverage = "3,78";
// Kept with a comma, as the slips, the class list and the CSV write it; Dot turns it into the form
// of the screens and of the evaluation printout.
constexpr const char* kTendencyAverage = "3,84";
constexpr const char* kPointsAverage = "7,11";
// Two decimals of 3.296 for the class list and the slips. The distribution screen and the
// evaluation printout give 3.3 for the same average, and the CSV 3,3, so those tests spell it out
// themselves.
constexpr const char* kPointsAverageGrade = "3,30";

// From the title screen: the basic data (two tasks of 50), the scale in the
// system, and the nine students; back at the title screen.
void MakeTest(Harness& h, System system) {
  // NUTZER40.DAT has to be in the temporary folder before the program starts. The lines after this
  // one queue keys, which are read once the test calls h.Run.
  ShipSettings(h);
  testing::EnterBasicData(h, "Mathe", {"50", "50"});
  ChooseItem(h, 2, 1);  // Maßstab / Auswählen
  // The two answers about the tendency come before the choice of the model, because after them the
  // same menu is still open and takes the "1" below.
  if (system == System::Tendency) {
    h.Type("t");
    h.Type("3");  // upper and lower third
    h.Type("2");  // a tendency counts 0.3
  }
  // Whole grades and tendencies both use model 1, so their limits are the same and the tendency
  // merely divides each band. "p" takes the key of the Notenpunkte instead.
  h.Type(system == System::Points ? "p" : "1");
  // Confirms the check window of the scale. A test that wants to look at that window leaves this
  // key out.
  h.Type("j");
  for (const Student& s : kClass) testing::EnterStudent(h, s.name, {s.first, s.second});
}

// The questions of the tendency rule stand inside their boxes.
TEST(GradingSystems, TheTendencyQuestionsFitTheirBoxes) {
  Harness h;
  ShipSettings(h);
  ChooseItem(h, 2, 1);  // Maßstab / Auswählen
  // Answers the first question, the size of the band, and stops there, so the screen left to check
  // holds the second question, the weight.
  h.Type("t3");
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  // The frame must be whole at both edges on each of these rows; a question too long for its box
  // would overwrite the bar in column 74.
  for (int row = 19; row <= 23; ++row) {
    EXPECT_EQ(h.Row(row, 5, 1), "\u2551") << row;
    EXPECT_EQ(h.Row(row, 74, 1), "\u2551") << row << ": " << h.Row(row);
  }
}

// With tendencies the scale view and the slips say where each grade's "+",
// the whole grade and its "-" begin: thirds of the band under the first
// model (92, 81, 67, 50, 30 %) of 100 points; a third of grade 1's 8 points
// is 2.67, so its "-" ends below 94.7 and its "+" starts at 97.4.
TEST(GradingSystems, TheBordersOfTheTendenciesAreShown) {
  Harness h;
  MakeTest(h, System::Tendency);
  ChooseItem(h, 2, 2);  // Maßstab / Betrachten
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  const char* rows[] = {"Note 1:  1+ ab 97.4  1 ab 94.7  1- ab 92 P.", "Note 2:  2+ ab 88.4  2 ab 84.7  2- ab 81 P.",
                        "Note 3:  3+ ab 76.4  3 ab 71.7  3- ab 67 P.", "Note 4:  4+ ab 61.4  4 ab 55.7  4- ab 50 P.",
                        "Note 5:  5+ ab 43.4  5 ab 36.7  5- ab 30 P."};
  for (int g = 1; g <= 5; ++g) EXPECT_EQ(h.Row(g + 9, 14, std::string(rows[g - 1]).size()), rows[g - 1]) << g;
  EXPECT_EQ(h.Row(10, 68, 1), "\u2551");

  const std::vector<SlipData> slips = ResultSlips(h.z.exam, Results(h.z.exam), "");
  ASSERT_FALSE(slips.empty());
  std::string limits;
  for (const std::string& line : SlipLines(slips[0])) limits += line.substr(0, 13) == "Punktgrenzen:" || limits.size() ? line + "|" : "";
  EXPECT_NE(limits.find("1+ ab 97,4; 1 ab 94,7; 1- ab 92;"), std::string::npos) << limits;
  EXPECT_NE(limits.find("5+ ab 43,4; 5 ab 36,7; 5- ab 30"), std::string::npos) << limits;

  // The scale printout says the same, each grade text with one border.
  const std::string job = Cp437ToUtf8(ScaleJob(h.z.exam, Results(h.z.exam)).bytes());
  EXPECT_NE(job.find("     Note 1:  1+ ab  97.4 P.   1 ab  94.7 P.   1- ab  92 P."), std::string::npos) << job;
  EXPECT_NE(job.find("     Note 5:  5+ ab  43.4 P.   5 ab  36.7 P.   5- ab  30 P."), std::string::npos) << job;
}

// A printout's lines (CP437 turned to UTF-8).
std::vector<std::string> JobLines(const Harness& h, size_t job) {
  // A job that was never printed makes at() throw, so a test should check the number of jobs
  // before it asks for one.
  std::vector<std::string> lines = SplitLines(h.printer->jobs().at(job));
  for (std::string& l : lines) l = Cp437ToUtf8(l);
  return lines;
}

// Compares whole lines, blanks at the end included. That is why some expected lines below end in a
// blank, and why a line with anything extra after the figure does not pass.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

// Serves the failure messages: puts the lines back into one text so that a failed check shows the
// whole page.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

// "95,0" -> "95.0" for the screens and printouts with a decimal point.
std::string Dot(std::string text) {
  for (char& c : text)
    if (c == ',') c = '.';
  return text;
}

// A row of the screen without the blanks at its end.
std::string Trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

// Reads the text back from the picture last presented, for the screens drawn in graphics; TRow
// reads the text screen. A test has to use the one that fits its screen.
std::string GRow(const Harness& h, int row) { return Trimmed(GText(h.dev.presented(), row, 1, 80)); }
std::string TRow(const Harness& h, int row) { return Trimmed(h.Row(row)); }

const char* Name(System s) { return s == System::Whole ? "whole" : s == System::Tendency ? "tendency" : "points"; }

// The grade of a student as the card and the check window show it.
std::string ShownGrade(System system, const Student& s) {
  if (system == System::Whole) return s.whole;
  if (system == System::Tendency) return s.tendency;
  // Hugo, with 9 points, gives "9 P. (3)". The printouts spell the points out and build their own
  // text.
  return std::to_string(s.points) + " P. (" + std::to_string(s.gradeOfPoints) + ")";
}

constexpr System kSystems[] = {System::Whole, System::Tendency, System::Points};

TEST(GradingSystems, TheGradeDistributionCountsInTheTestsSystem) {
  for (System system : kSystems) {
    SCOPED_TRACE(Name(system));
    // A fresh Harness for each system keeps the settings, the exam and the printer's jobs of one
    // round out of the next.
    Harness h;
    MakeTest(h, system);
    h.Keys({AltKey('a')});
    h.Type("1");
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    std::vector<std::string> rows;
    // Nine rows compared as one list, so a missing, extra or shifted row fails too. In Notenpunkte
    // the same nine rows hold eight rows of counts in two columns and then the average.
    for (int r = 6; r <= 14; ++r) rows.push_back(GRow(h, r));
    if (system == System::Whole) {
      EXPECT_EQ(rows, (std::vector<std::string>{"", "    Note  1  : 2  x", "    Note  2  : 1  x", "    Note  3  : 0  x",
                                                "    Note  4  : 2  x", "    Note  5  : 2  x", "    Note  6  : 2  x", "",
                                                "    Durchschnitt : " + Dot(kWholeAverage)}));
    } else if (system == System::Tendency) {
      // The first number counts the whole grade with its tendencies, the brackets say how many of
      // those carry a sign. Grade 4 has two students: Hugo with 4+ and Gina with a plain 4. Grade
      // 6 has no tendencies and so no brackets.
      EXPECT_EQ(rows, (std::vector<std::string>{
                          "", "    Note  1  : 2  x (0x+ 0x-)", "    Note  2  : 1  x (0x+ 1x-)",
                          "    Note  3  : 0  x (0x+ 0x-)", "    Note  4  : 2  x (1x+ 0x-)",
                          "    Note  5  : 2  x (0x+ 2x-)", "    Note  6  : 2  x", "",
                          "    Durchschnitt : " + Dot(kTendencyAverage)}));
    } else {
      // 16 counts in two columns; the average in points and the grade.
      EXPECT_EQ(rows, (std::vector<std::string>{
                          "    15 P.: 1 x       7 P.: 0 x", "    14 P.: 1 x       6 P.: 0 x",
                          "    13 P.: 0 x       5 P.: 0 x", "    12 P.: 1 x       4 P.: 0 x",
                          "    11 P.: 0 x       3 P.: 1 x", "    10 P.: 0 x       2 P.: 1 x",
                          "     9 P.: 1 x       1 P.: 1 x", "     8 P.: 1 x       0 P.: 1 x",
                          "    Durchschnitt : " + Dot(kPointsAverage) + " P.= Note 3.3"}));
      EXPECT_NE(GRow(h, 20).find("15     10      5       0"), std::string::npos) << GRow(h, 20);
    }
    // The grades 5 and 6 are the same four students in every system here.
    EXPECT_EQ(GRow(h, 18), "    Anteil 5 und 6 : 44.44 %");
  }
}

TEST(GradingSystems, TheCardAndTheCheckWindowShowEachStudentsGrade) {
  for (System system : kSystems) {
    for (int k = 1; k <= kStudents; ++k) {
      const Student& st = kClass[k - 1];
      SCOPED_TRACE(std::string(Name(system)) + " " + st.name);
      {
        Harness h;
        MakeTest(h, system);
        h.Keys({AltKey('a')});
        // Opens the card at the first student; each "n" below goes one student on, so student k
        // needs k - 1 of them.
        h.Type("6e");
        for (int i = 1; i < k; ++i) h.Type("n");
        ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
        const std::string scale = system == System::Points ? "Notenpunkte" : "IHK-Schlüssel";
        const std::string grade = system == System::Whole ? "Note :  " + std::string(st.whole) + "     [nach "
                                                          : "Note : " + ShownGrade(system, st) + "   [nach ";
        // The width is counted in screen cells, not bytes: the "ü" of "IHK-Schlüssel" is two bytes
        // in UTF-8 but one cell on the screen.
        EXPECT_EQ(h.Row(14, 19, static_cast<int>(testing::Cells(grade + scale + "]"))), grade + scale + "]");
      }
      {
        // The check window of the student's entry.
        Harness h;
        ShipSettings(h);
        testing::EnterBasicData(h, "Mathe", {"50", "50"});
        ChooseItem(h, 2, 1);
        if (system == System::Tendency) h.Type("t32");
        h.Type(system == System::Points ? "pj" : "1j");
        for (int i = 1; i < k; ++i) testing::EnterStudent(h, kClass[i - 1].name, {kClass[i - 1].first, kClass[i - 1].second});
        // The earlier students are entered in full. With false the entry of this one stops at the
        // check window, which is then still on the screen when the keys run out.
        testing::EnterStudent(h, st.name, {st.first, st.second}, false);
        ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
        // The blank after the grade is part of the check: without it an expected "5" would also be
        // found in "5-", and "4" in "4+".
        EXPECT_NE(TRow(h, 10).find("vorläufige Note : " + ShownGrade(system, st) + " "), std::string::npos)
            << TRow(h, 10);
      }
    }
  }
}

TEST(GradingSystems, TheScaleViewShowsThePointLimitsOfEveryGradeOrPoint) {
  for (System system : kSystems) {
    SCOPED_TRACE(Name(system));
    Harness h;
    MakeTest(h, system);
    h.Keys({AltKey('m')});
    h.Type("b");
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    if (system == System::Points) {
      // 15 to 8 on the left, 7 to 1 on the right, of 100 points.
      EXPECT_EQ(TRow(h, 9), "              ║  15 P. ab 95 P.           7 P. ab 55 P.        ║");
      EXPECT_EQ(TRow(h, 15), "              ║   9 P. ab 65 P.           1 P. ab 20 P.        ║");
      EXPECT_EQ(TRow(h, 16), "              ║   8 P. ab 60 P.           0 P. darunter        ║");
    } else if (system == System::Tendency) {
      EXPECT_EQ(TRow(h, 10), "          ║  Note 1:  1+ ab 97.4  1 ab 94.7  1- ab 92 P.           ║");
      EXPECT_EQ(TRow(h, 14), "          ║  Note 5:  5+ ab 43.4  5 ab 36.7  5- ab 30 P.           ║");
    } else {
      EXPECT_EQ(TRow(h, 9), "                      ║  Note 1 ab 92 P.( 92)          ║");
      EXPECT_EQ(TRow(h, 13), "                      ║  Note 5 ab 30 P.( 30)          ║");
    }
  }
}

// The scale view names the whole rule of the tendencies inside its box:
// where + and - begin, and what a tendency weighs; every rule the chooser
// offers.
TEST(GradingSystems, TheScaleViewNamesTheWholeRule) {
  const struct {
    const char* band;
    const char* weight;
    const char* first;
    const char* second;
  } cases[] = {
      {"3", "1", "mit Tendenz: oberes/unteres Drittel der Notenstufe,", "Gewicht 0,25"},
      {"4", "3", "mit Tendenz: oberes/unteres Viertel der Notenstufe,", "Gewicht 1/3"},
      {"1", "2", "mit Tendenz: je 1 Punkt am Rand der Notenstufe,", "Gewicht 0,3"},
      {"2", "1", "mit Tendenz: je 2 Punkte am Rand der Notenstufe,", "Gewicht 0,25"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    Harness h;
    ShipSettings(h);
    testing::EnterBasicData(h, "Mathe", {"50", "50"});
    ChooseItem(h, 2, 1);  // Maßstab / Auswählen
    h.Type("t");
    h.Type(c.band);
    h.Type(c.weight);
    h.Type("1");
    h.Type("j");
    ChooseItem(h, 2, 2);  // Maßstab / Betrachten
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    EXPECT_EQ(TRow(h, 8), "          \u2551  " + std::string(c.first) + std::string(54 - std::string(c.first).size(), ' ') + "\u2551");
    EXPECT_EQ(TRow(h, 9), "          \u2551" + std::string(15, ' ') + c.second +
                              std::string(41 - std::string(c.second).size(), ' ') + "\u2551");
    for (int row = 10; row <= 14; ++row) EXPECT_EQ(h.Row(row, 68, 1), "\u2551") << row;
    EXPECT_EQ(h.Row(15, 11, 1), "\u255a");  // the box's corner below the last grade
  }
}

// From the made test: the scale printout, the evaluation printout, the
// cover sheet, the slips and the class list, in this order.
void PrintEverything(Harness& h) {
  h.Keys({AltKey('m')});
  h.Type("bm");  // Betrachten, Maßstab drucken
  h.Keys({AltKey('a')});
  h.Type("8");
  h.Keys({ui::kKeyEnter});  // no absent students
  h.Type("o");
  h.Keys({AltKey('a')});
  h.Type("9");
  h.Keys({ui::kKeyEsc});
  h.Keys({AltKey('a')});
  h.Type("r");
  h.Type("Mathematik");  // the subject the slips ask for
  h.Keys({ui::kKeyEnter});
  h.Keys({AltKey('a')});
  h.Type("k");
}

// Indexes into the printer's jobs, in the order PrintEverything asks for them. A plain enum, so
// that a value can be passed to JobLines as a number; a printout added in between shifts the ones
// after it.
enum Job { kScaleJob, kEvaluationJob, kCoverJob, kSlipsJob, kClassListJob };

// The slip of student k (0-based) among the job's lines: the lines from its
// "Name:" line to the signature line.
std::vector<std::string> SlipOf(const std::vector<std::string>& lines, const Student& st) {
  // Stays empty when no line names the student, so the callers assert that first. Stopping at the
  // signature line matters because all the slips lie in one list of lines: without it, a figure
  // from the next student's slip could satisfy a check for this one.
  std::vector<std::string> slip;
  bool in = false;
  for (const std::string& l : lines) {
    if (l == std::string("Name: ") + st.name + " X") in = true;
    if (in) slip.push_back(l);
    // The signature line belongs to the slip and is added before the loop ends. Those of earlier
    // slips are passed over because the name has not yet been seen.
    if (in && l.rfind("Datum, Unterschrift", 0) == 0) break;
  }
  return slip;
}

// Every line of every printout fits the paper's 80 columns, in every
// system, with the longest texts the forms take and students who did not
// write; a line that is too long goes on at a blank. The class list counts
// and names those who did not write, as the cover sheet does.
TEST(GradingSystems, EveryPrintedLineFitsTheLine) {
  for (System system : kSystems) {
    SCOPED_TRACE(Name(system));
    Harness h;
    MakeTest(h, system);
    // The longest texts: name and topic of 20, the class of 10.
    ChooseItem(h, 1, 1);  // Grundgrößen
    h.Keys({ui::kKeyHome});
    for (int i = 0; i < 20; ++i) h.Keys({ui::kKeyDel});
    h.Type("Klassenarbeit Nr. 12");
    h.Keys({ui::kKeyEnter, ui::kKeyHome});
    for (int i = 0; i < 20; ++i) h.Keys({ui::kKeyDel});
    h.Type("Lineare Gleichungen");
    h.Keys({ui::kKeyEnter, ui::kKeyEnter, ui::kKeyHome});
    for (int i = 0; i < 10; ++i) h.Keys({ui::kKeyDel});
    h.Type("Klasse 10b");
    h.Keys({ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter});
    h.Type("a");  // "Alles O.K."
    testing::EnterStudent(h, "Zoe", {"", ""}, false);
    h.Type("f");  // Zoe missed the test
    h.Type("b");
    testing::EnterStudent(h, "Yusuf", {"", ""}, false);
    h.Type("b");  // Yusuf has no points yet
    PrintEverything(h);
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    ASSERT_EQ(h.z.exam.TestTopic, "Lineare Gleichungen");
    ASSERT_EQ(h.z.exam.ClassName, "Klasse 10b");
    ASSERT_EQ(h.printer->jobs().size(), 5u);
    for (size_t job = 0; job < 5; ++job)
      for (const std::string& line : SplitLines(h.printer->jobs()[job])) {
        std::string shown;  // tabs to the next stop of eight, as a printer sets them
        for (char c : line)
          if (c == '\t') shown.append(8 - shown.size() % 8, ' ');
          else if (c != '\f') shown += c;
        EXPECT_LE(shown.size(), 80u) << "job " << job << ": " << Cp437ToUtf8(line);
      }
    const std::vector<std::string> list = JobLines(h, kClassListJob);
    ASSERT_GE(list.size(), 2u);
    EXPECT_TRUE(list[0].starts_with("     Klassenliste mit Noten: Klassenarbeit Nr. 12 (Lineare Gleichungen ;"))
        << Joined(list);
    EXPECT_TRUE(list[1].starts_with(std::string(29, ' ')) && list[1][29] != ' ') << list[1];
    EXPECT_TRUE(list[1].ends_with("Klasse 10b)")) << list[1];
    EXPECT_TRUE(HasLine(list, "     Schülerzahl : 9")) << Joined(list);
    EXPECT_TRUE(HasLine(list, "     es fehlten : Z.X")) << Joined(list);
    EXPECT_TRUE(HasLine(list, "     noch ohne Punkte : Y.X")) << Joined(list);
    if (system == System::Points) {
      for (size_t job : {size_t{kScaleJob}, size_t{kCoverJob}}) {
        const std::vector<std::string> lines = JobLines(h, job);
        EXPECT_TRUE(HasLine(lines, "     (15-13 Punkte Note 1, 12-10 Note 2, 9-7 Note 3,")) << Joined(lines);
        EXPECT_TRUE(HasLine(lines, "      6-4 Note 4, 3-1 Note 5, 0 Note 6)")) << Joined(lines);
      }
    }
    if (system == System::Tendency) {
      // Each grade text has one border on the cover sheet: "1 ab" once.
      const std::string cover = Joined(JobLines(h, kCoverJob));
      for (int g = 1; g <= 5; ++g)
        for (const char* tendency : {"+", "", "-"}) {
          const std::string border = " " + std::to_string(g) + tendency + " ab ";
          size_t count = 0;
          for (size_t at = cover.find(border); at != std::string::npos; at = cover.find(border, at + 1)) ++count;
          EXPECT_EQ(count, 1u) << border << "\n" << cover;
        }
    }
  }
}

// In ZEVA.PRN the slips end their last sheet: the class list printed next
// starts on a sheet of its own, with an odd number of slips (the last sheet
// half full) and an even one alike.
TEST(ResultSlips, TheNextPrintoutInTheFileStartsOnASheetOfItsOwn) {
  for (const int students : {3, 4}) {
    SCOPED_TRACE(students);
    Harness h;
    ShipSettings(h);
    h.z.SetPrinter(std::make_unique<printer::FilePrinter>(h.tmp.path()));
    testing::EnterBasicData(h, "Mathe", {"10", "10"});
    for (int k = 0; k < students; ++k) testing::EnterStudent(h, std::string(1, static_cast<char>('A' + k)) + "na", {"5", "7"});
    h.Keys({AltKey('a')});
    h.Type("r");
    h.Type("Physik");
    h.Keys({ui::kKeyEnter});
    h.Keys({AltKey('a')});
    h.Type("k");
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    const std::vector<printer::Page> pages = printer::LayOut(ReadFileBytes(h.tmp.path() / "ZEVA.PRN"));
    size_t slipPages = 0, listPages = 0;
    for (const printer::Page& page : pages) {
      bool slip = false, list = false;
      for (const std::string& line : page) {
        slip = slip || line.starts_with("Name: ");
        list = list || line.find("Klassenliste mit Noten") != std::string::npos;
      }
      EXPECT_FALSE(slip && list) << Joined(page);
      slipPages += slip ? 1 : 0;
      listPages += list ? 1 : 0;
    }
    EXPECT_EQ(slipPages, static_cast<size_t>((students + 1) / 2));
    EXPECT_EQ(listPages, 1u);
  }
}

// The slips name the subject: asked for at the first slips of a test that
// has none, kept with the test (its file holds it), never asked again, and
// the cover sheet's "Welches Fach" is the same. A student with bonus points
// reads that the sum holds them.
TEST(ResultSlips, TheSubjectIsAskedOnceAndKeptWithTheTest) {
  Harness h;
  ShipSettings(h);
  testing::EnterBasicData(h, "Mathe", {"10", "10"}, 2);  // and a bonus task of 2
  testing::EnterStudent(h, "Anna", {"10", "9", "1,5"});  // 20,5 of 20
  testing::EnterStudent(h, "Ben", {"5", "5", "0"});
  ChooseItem(h, 3, 10);  // R) Rückmeldungen drucken
  h.Type("Physik");
  h.Keys({ui::kKeyEnter});
  ChooseItem(h, 3, 10);  // again: no question
  ChooseItem(h, 4, 2);   // Abspeichern
  h.Type("physik");
  h.Keys({ui::kKeyEnter, ui::kKeyEnter});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  ASSERT_EQ(h.printer->jobs().size(), 2u);
  for (size_t job = 0; job < 2; ++job) {
    const std::vector<std::string> lines = JobLines(h, job);
    size_t subjects = 0;
    for (const std::string& l : lines) subjects += l.find("   Fach: Physik   Datum:") != std::string::npos ? 1 : 0;
    EXPECT_EQ(subjects, 2u) << Joined(lines);
    const std::vector<std::string> anna = SlipOf(lines, kClass[0]);
    ASSERT_FALSE(anna.empty()) << Joined(lines);
    EXPECT_TRUE(HasLine(anna, "Gesamt: 20,5 von 20 Punkten = 102,5 %      Note: 1")) << Joined(anna);
    EXPECT_TRUE(HasLine(anna, "In der Summe sind 1,5 Zusatzpunkte der Zusatzaufgabe enthalten.")) << Joined(anna);
    const std::vector<std::string> ben = SlipOf(lines, kClass[1]);
    ASSERT_FALSE(ben.empty()) << Joined(lines);
    EXPECT_EQ(Joined(ben).find("Zusatzpunkt"), std::string::npos) << Joined(ben);
  }
  const std::string file = ReadFileBytes(h.tmp.path() / "physik.seq");
  EXPECT_TRUE(file.ends_with("\r\nZEVA-Zusatzdaten 1\r\nfach Physik\r\n")) << file;

  // Opened again: the slips ask nothing and name it, so does the cover sheet.
  Harness again;
  ShipSettings(again);
  std::filesystem::copy_file(h.tmp.path() / "physik.seq", again.tmp.path() / "physik.seq");
  again.Keys({ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyEnter, ui::kKeyEnter});  // Einlesen, the file
  ChooseItem(again, 3, 10);
  ChooseItem(again, 3, 9);  // 9) Deckblatt: its form
  ASSERT_TRUE(again.Run([&] { RunZeva(again.z); }));
  EXPECT_EQ(again.Row(6, 34, 6), "Physik") << again.Row(6);
  ASSERT_EQ(again.printer->jobs().size(), 1u);
  EXPECT_NE(Joined(JobLines(again, 0)).find("   Fach: Physik   Datum:"), std::string::npos);
}

TEST(GradingSystems, EveryPrintoutShowsTheSameFigures) {
  for (System system : kSystems) {
    SCOPED_TRACE(Name(system));
    Harness h;
    MakeTest(h, system);
    PrintEverything(h);
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    ASSERT_EQ(h.printer->jobs().size(), 5u);

    const std::vector<std::string> scale = JobLines(h, kScaleJob);
    const std::vector<std::string> evaluation = JobLines(h, kEvaluationJob);
    const std::vector<std::string> cover = JobLines(h, kCoverJob);
    const std::vector<std::string> slips = JobLines(h, kSlipsJob);
    const std::vector<std::string> list = JobLines(h, kClassListJob);

    // The point limits.
    if (system == System::Points) {
      EXPECT_TRUE(HasLine(scale, "     15 Punkte ab  95 P.")) << Joined(scale);
      EXPECT_TRUE(HasLine(scale, "      3 Punkte ab  33 P.")) << Joined(scale);
      EXPECT_TRUE(HasLine(scale, "      1 Punkt  ab  20 P.")) << Joined(scale);
      EXPECT_TRUE(HasLine(cover, "      1 Punkt  ab  20 P.")) << Joined(cover);
    } else {
      EXPECT_TRUE(HasLine(scale, system == System::Tendency ? "     Note 5:  5+ ab  43.4 P.   5 ab  36.7 P.   5- ab  30 P."
                                                            : "     Note 5 ab  30 P."))
          << Joined(scale);
      EXPECT_EQ(HasLine(scale, "     Tendenz: oberes/unteres Drittel der Notenstufe, Gewicht 0,3"),
                system == System::Tendency);
    }

    // The mirror and the average.
    if (system == System::Whole) {
      EXPECT_TRUE(HasLine(evaluation, "     Anteil 5 und 6 : 44 %   Durchschnitt : " + Dot(kWholeAverage) + " "))
          << Joined(evaluation);
      EXPECT_TRUE(HasLine(cover, "                              2       1       0       2       2       2 ")) << Joined(cover);
    } else if (system == System::Tendency) {
      const std::string labels = "1+  1 1- 2+  2 2- 3+  3 3- 4+  4 4- 5+  5 5-  6";
      const std::string counts = " 0  2  0  0  0  1  0  0  0  1  1  0  0  0  2  2";
      EXPECT_TRUE(HasLine(evaluation, "     mit Tendenz : " + labels)) << Joined(evaluation);
      EXPECT_TRUE(HasLine(evaluation, "     Anzahl      : " + counts)) << Joined(evaluation);
      EXPECT_TRUE(HasLine(evaluation, "     Anteil 5 und 6 : 44 %   Durchschnitt : " + Dot(kTendencyAverage) + " "));
      EXPECT_TRUE(HasLine(cover, std::string(27, ' ') + labels)) << Joined(cover);
      EXPECT_TRUE(HasLine(cover, std::string(27, ' ') + counts)) << Joined(cover);
      // The class list gives each column four characters: "1" and "1-" two
      // blanks apart, as "1+" and "1".
      EXPECT_TRUE(HasLine(list, "     Note   :  1+   1  1-  2+   2  2-  3+   3  3-  4+   4  4-  5+   5  5-   6"))
          << Joined(list);
      EXPECT_TRUE(HasLine(list, "     Anzahl :   0   2   0   0   0   1   0   0   0   1   1   0   0   0   2   2"))
          << Joined(list);
    } else {
      const std::string labels = "15 14 13 12 11 10  9  8  7  6  5  4  3  2  1  0";
      const std::string counts = " 1  1  0  1  0  0  1  1  0  0  0  0  1  1  1  1";
      EXPECT_TRUE(HasLine(evaluation, "     Notenpunkte : " + labels)) << Joined(evaluation);
      EXPECT_TRUE(HasLine(evaluation, "     Anzahl      : " + counts)) << Joined(evaluation);
      EXPECT_TRUE(HasLine(evaluation, "     Anteil 5 und 6 : 44 %   Durchschnitt : " + Dot(kPointsAverage) +
                                          " P.= Note 3.3 "))
          << Joined(evaluation);
      EXPECT_TRUE(HasLine(cover, std::string(27, ' ') + labels)) << Joined(cover);
      EXPECT_TRUE(HasLine(cover, std::string(27, ' ') + counts)) << Joined(cover);
      EXPECT_TRUE(HasLine(list, "     Notenpunkte : " + labels)) << Joined(list);
      EXPECT_TRUE(HasLine(list, "     Anzahl      : " + counts)) << Joined(list);
    }

    const std::string average = system == System::Whole      ? kWholeAverage
                                : system == System::Tendency ? kTendencyAverage
                                                             : std::string(kPointsAverage) + " Punkte (Note " +
                                                                   kPointsAverageGrade + ")";
    EXPECT_TRUE(HasLine(list, "     Durchschnitt : " + average)) << Joined(list);

    // Each student: the slip and the line of the class list.
    for (int k = 1; k <= kStudents; ++k) {
      const Student& st = kClass[k - 1];
      SCOPED_TRACE(st.name);
      const std::string grade = system == System::Whole      ? st.whole
                                : system == System::Tendency ? st.tendency
                                                             : std::to_string(st.points) + (st.points == 1 ? " Punkt (Note " : " Punkte (Note ") +
                                                                   std::to_string(st.gradeOfPoints) + ")";
      std::string share = st.share;
      if (share.size() > 2 && share.substr(share.size() - 2) == ",0") share.resize(share.size() - 2);
      const std::vector<std::string> slip = SlipOf(slips, st);
      ASSERT_FALSE(slip.empty()) << Joined(slips);
      EXPECT_TRUE(HasLine(slip, std::string("Gesamt: ") + st.sum + " von 100 Punkten = " + share +
                                    " %      Note: " + grade))
          << Joined(slip);
      EXPECT_TRUE(HasLine(slip, "Durchschnitt der Klasse: " + average)) << Joined(slip);
      std::string number = std::to_string(k) + ".";
      std::string row = "     " + std::string(4 - number.size() - 1, ' ') + number + " X, " + st.name;
      bool listed = false;
      for (const std::string& l : list)
        if (l.rfind(row + " ", 0) == 0) {
          listed = true;
          const std::string listGrade = system == System::Points
                                            ? (st.points < 10 ? " " : "") + std::to_string(st.points) +
                                                  " (Note " + std::to_string(st.gradeOfPoints) + ")"
                                            : grade;
          EXPECT_EQ(Trimmed(l.substr(l.size() - listGrade.size())), Trimmed(listGrade)) << l;
          EXPECT_NE(l.find(std::string(" ") + st.sum + " "), std::string::npos) << l;
          EXPECT_NE(l.find(" " + share + " %"), std::string::npos) << l;
        }
      EXPECT_TRUE(listed) << row << "\n" << Joined(list);
    }
  }
}

TEST(GradingSystems, TheCsvHoldsTheGradesOfTheTestsSystem) {
  for (System system : kSystems) {
    SCOPED_TRACE(Name(system));
    Harness h;
    MakeTest(h, system);
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    const std::vector<std::string> csv = SplitLines(CsvExportBytes(h.z.exam));
    for (int k = 1; k <= kStudents; ++k) {
      const Student& st = kClass[k - 1];
      std::string share = st.share;
      if (share.size() > 2 && share.substr(share.size() - 2) == ",0") share.resize(share.size() - 2);
      std::string row = std::to_string(k) + ";X;" + st.name + ";" + std::string(st.first) + ";" + st.second + ";" +
                        st.sum + ";" + share + ";";
      for (char& c : row)
        if (c == '.') c = ',';
      if (system == System::Whole) row += st.whole;
      // A grade with a tendency is the formula of its text, which a
      // spreadsheet shows as that text ("2-" would be read as -2).
      if (system == System::Tendency) row += "\"=\"\"" + std::string(st.tendency) + "\"\"\"";
      if (system == System::Points) row += std::to_string(st.points) + ";" + std::to_string(st.gradeOfPoints);
      EXPECT_TRUE(HasLine(csv, row)) << row << "\n" << Joined(csv);
    }
    if (system == System::Whole) {
      EXPECT_TRUE(HasLine(csv, std::string("Durchschnitt;") + kWholeAverage));
      EXPECT_TRUE(HasLine(csv, "Nr.;Nachname;Vorname;Aufgabe 1;Aufgabe 2;Punktsumme;Anteil in %;Note"));
    } else if (system == System::Tendency) {
      EXPECT_TRUE(HasLine(csv, std::string("Durchschnitt;") + kTendencyAverage));
      EXPECT_TRUE(HasLine(csv, "\"=\"\"5-\"\"\";2"));
      EXPECT_TRUE(HasLine(csv, "\"=\"\"4+\"\"\";1"));
    } else {
      EXPECT_TRUE(HasLine(csv, "Nr.;Nachname;Vorname;Aufgabe 1;Aufgabe 2;Punktsumme;Anteil in %;Notenpunkte;Note"));
      EXPECT_TRUE(HasLine(csv, std::string("Durchschnitt;") + kPointsAverage));
      EXPECT_TRUE(HasLine(csv, "entspricht Note;3,3"));  // a spreadsheet's number, no trailing 0
      EXPECT_TRUE(HasLine(csv, "3 Punkte ab %;33"));
      EXPECT_TRUE(HasLine(csv, "1 Punkt ab %;20"));
      EXPECT_TRUE(HasLine(csv, "15;1"));
    }
  }
}

TEST(GradingSystems, TheSystemIsStoredWithTheTestAndGivesTheSameGradesWhenRead) {
  for (System system : kSystems) {
    SCOPED_TRACE(Name(system));
    Harness h;
    MakeTest(h, system);
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    const std::string bytes = ExamFileBytes(h.z.exam);
    const size_t block = bytes.find("ZEVA-Zusatzdaten 1\r\n");
    if (system == System::Whole) {
      EXPECT_EQ(block, std::string::npos) << "a test in whole grades is stored as ever";
    } else {
      ASSERT_NE(block, std::string::npos);
      // Compared up to the end of the file, so nothing may follow the block. It holds the rule as
      // chosen by keys in MakeTest: parts of a third, and the weight 0.3 stored as 300
      // thousandths.
      EXPECT_EQ(bytes.substr(block), system == System::Points
                                         ? "ZEVA-Zusatzdaten 1\r\nnotensystem punkte\r\nnotenpunkte 95 90 85 80 75 "
                                           "70 65 60 55 50 45 40 33 27 20\r\n"
                                         : "ZEVA-Zusatzdaten 1\r\nnotensystem tendenz\r\ntendenz anteil 3 gewicht 300\r\n");
    }
    const Exam read = ParseExamFile(bytes);
    // The results are worked out anew from the exam read back, so a rule or key lost in the file
    // would show up as a different grade or average.
    const Results before(h.z.exam), after(read);
    for (int k = 1; k <= kStudents; ++k) EXPECT_EQ(after.GradeLongText(k), before.GradeLongText(k));
    EXPECT_EQ(SystemAverage(after), SystemAverage(before));
  }
}

TEST(GradingSystems, TheAnalysisNamesTheGroupsInTheTestsSystem) {
  for (System system : {System::Whole, System::Points}) {
    SCOPED_TRACE(Name(system));
    Harness h;
    MakeTest(h, system);
    h.Keys({AltKey('a')});
    h.Type("7");
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    // 10 points give (17 - 10)/3 = 2.33, grade 2, so 15 to 10 points name the same grades as "Note
    // 1 und 2".
    const std::string title = system == System::Points ? "Auswertung der Schüler mit 15 bis 10 Punkten !"
                                                       : "Auswertung der Schüler mit Note 1 und 2 !";
    EXPECT_NE(GRow(h, 2).find(title), std::string::npos) << GRow(h, 2);
  }
}

TEST(GradingSystems, TheCheckOfTheScaleShowsTheSystem) {
  for (System system : {System::Tendency, System::Points}) {
    SCOPED_TRACE(Name(system));
    Harness h;
    ShipSettings(h);
    ChooseItem(h, 2, 1);
    if (system == System::Tendency) h.Type("t32");
    // No "j" follows, so the check window of the scale stays on the screen. No test has been
    // entered here, and the limits are given in per cent.
    h.Type(system == System::Points ? "p" : "1");
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    if (system == System::Tendency) {
      EXPECT_EQ(h.Row(12, 18, 25), "mit Tendenz: Drittel, 0,3");
    } else {
      EXPECT_EQ(h.Row(6, 18, 17), "15 Punkte ab 95 %");
      // In the right column the points are 13 less the row: 3 points on row 10, 1 on row 12 and 0
      // on row 13.
      EXPECT_EQ(h.Row(10, 38, 17), " 3 Punkte ab 33 %");
      EXPECT_EQ(h.Row(12, 38, 17), " 1 Punkt  ab 20 %");
      EXPECT_EQ(h.Row(13, 38, 20), " 0 Punkte unter 20 %");
    }
  }
}

TEST(GradingSystems, TheTendencyRuleIsKeptInTheSettingsAfterTheirLines) {
  Harness h;
  ShipSettings(h);
  // Read before the run, as the program writes its choice into this same file.
  const std::string shipped = ReadFileBytes(h.tmp.path() / "NUTZER40.DAT");
  ChooseItem(h, 2, 1);
  h.Type("t42");  // the upper and lower quarter, 0.3
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_NE(h.Row(24).find("Noten mit Tendenz: Viertel, 0,3"), std::string::npos) << h.Row(24);
  const std::string now = ReadFileBytes(h.tmp.path() / "NUTZER40.DAT");
  // The 22 described lines as they were, the block after them.
  ASSERT_EQ(now.substr(0, shipped.size()), shipped);
  // The check before this one must stop the test: if the file had become shorter than the shipped
  // one, substr would throw here. The block carries the name and the key of the Notenpunkte as
  // well, though just the tendency was changed.
  EXPECT_EQ(now.substr(shipped.size()),
            "ZEVA-Zusatzdaten 1\r\nnotenpunkte-name Notenpunkte\r\nnotenpunkte 95 90 85 80 75 70 65 60 55 50 45 40 33 "
            "27 20\r\ntendenz anteil 4 gewicht 300\r\n");
  Settings read;
  ReadSettings(read, h.tmp.path());
  // Read from the file into fresh settings, not taken from the running program. The third number
  // of the rule has no place in the stored line of a part, yet the rule read back must still have
  // it.
  EXPECT_EQ(read.Extras.Tendency, (TendencyRule{TendencyRule::Band::Part, 4, 10, 300}));
}

TEST(GradingSystems, TheNotenpunkteModelIsEditedLikeTheOthers) {
  Harness h;
  ShipSettings(h);
  testing::EnterBasicData(h, "Mathe", {"50", "50"});
  ChooseItem(h, 2, 1);
  h.Type("ep");
  // The name and the fourteen limits from 15 down to 2 points make fifteen fields passed
  // unchanged; one Enter more or less would put the 25 into a different field.
  for (int i = 0; i < 15; ++i) h.Keys({ui::kKeyEnter});  // the name, then 15 .. 2 points
  h.Type("25");                                           // the limit of 1 point
  h.Keys({ui::kKeyEnter});                                // the last field ends the form
  h.Type("pj");
  testing::EnterStudent(h, "Ella", {"10", "10"}, false);  // 20 %: now below 1 point
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_NE(TRow(h, 10).find("vorläufige Note : 0 P. (6) "), std::string::npos) << TRow(h, 10);
  // The edited limit has to arrive in two places: in the key of the test and, below, in the
  // settings file.
  EXPECT_EQ(h.z.exam.Key, (PointsKey{95, 90, 85, 80, 75, 70, 65, 60, 55, 50, 45, 40, 33, 27, 25}));
  const std::string file = ReadFileBytes(h.tmp.path() / "NUTZER40.DAT");
  EXPECT_NE(file.find("\r\nnotenpunkte 95 90 85 80 75 70 65 60 55 50 45 40 33 27 25\r\n"), std::string::npos)
      << file;
}

// A key that does not fall from 15 to 1 points is refused in the editor,
// naming where, and the form comes again as typed; corrected, it is taken.
TEST(GradingSystems, ANotenpunkteKeyMustFall) {
  const struct {
    const char* name;
    std::vector<std::string> limits;  // typed into the fields of 15 .. 1 points, "" keeps the value
    const char* said;
  } kCases[] = {
      {"reversed", {"20", "27", "33", "40", "45", "50", "55", "60", "65", "70", "75", "80", "85", "90", "95"},
       " 14 P. ab 27 % nicht unter 15 P. ab 20 % ! "},
      {"two alike", {"", "", "", "", "", "", "", "", "", "", "", "", "", "33", ""},
       " 2 P. ab 33 % nicht unter 3 P. ab 33 % ! "},
      {"one too high", {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "30"},
       " 1 P. ab 30 % nicht unter 2 P. ab 27 % ! "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Harness h;
    ShipSettings(h);
    const std::string before = ReadFileBytes(h.tmp.path() / "NUTZER40.DAT");
    ChooseItem(h, 2, 1);
    h.Type("ep");
    h.Keys({ui::kKeyEnter});  // the name
    for (size_t k = 0; k < 15; ++k) {
      if (!c.limits[k].empty()) h.Type(c.limits[k]);
      if (k < 14) h.Keys({ui::kKeyEnter});
    }
    h.Keys({ui::kKeyEnter});  // the last field ends the form
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    EXPECT_GE(h.dev.beeps(), 1);
    std::string screen;
    for (int r = 1; r <= 25; ++r) screen += h.Row(r) + "\n";
    EXPECT_NE(screen.find(" Die Grenzen müssen von 15 bis 1 Punkt fallen: "), std::string::npos) << screen;
    EXPECT_NE(screen.find(c.said), std::string::npos) << screen;
    EXPECT_EQ(ReadFileBytes(h.tmp.path() / "NUTZER40.DAT"), before) << "nothing written";
    EXPECT_EQ(h.z.settings.Extras.PointsLimits, kStandardPointsKey);
  }
  // After the notice the form shows what was typed; the key set right is taken.
  Harness h;
  ShipSettings(h);
  ChooseItem(h, 2, 1);
  h.Type("ep");
  for (int i = 0; i < 15; ++i) h.Keys({ui::kKeyEnter});
  h.Type("30");  // 1 point from 30 %: above 27 % for 2 points
  h.Keys({ui::kKeyEnter});
  h.Keys({ui::kKeyEnter});  // the notice
  for (int i = 0; i < 15; ++i) h.Keys({ui::kKeyEnter});
  h.Type("25");
  h.Keys({ui::kKeyEnter});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_EQ(h.z.settings.Extras.PointsLimits,
            (PointsKey{95, 90, 85, 80, 75, 70, 65, 60, 55, 50, 45, 40, 33, 27, 25}));
  EXPECT_NE(ReadFileBytes(h.tmp.path() / "NUTZER40.DAT")
                .find("\r\nnotenpunkte 95 90 85 80 75 70 65 60 55 50 45 40 33 27 25\r\n"),
            std::string::npos);
}

using testing::Shell;

TEST(GradingSystems, TheSlipsFromTheCommandLineAreAPdfOfTheResults) {
  // The shell prints nothing for a program it cannot find, so an empty answer means the tool is
  // missing, and the test is skipped rather than failed.
  if (Shell("command -v pdftotext").empty() || Shell("command -v pdfinfo").empty())
    GTEST_SKIP() << "pdftotext/pdfinfo missing: install poppler-utils";
  for (System system : {System::Tendency, System::Points}) {
    SCOPED_TRACE(Name(system));
    Harness h;
    MakeTest(h, system);
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    const std::filesystem::path dir = h.tmp.path();
    // The school's name from the settings beside the test.
    std::string settings = ReadFileBytes(dir / "NUTZER40.DAT");
    // Puts the name at the very start of the first line. The count of lines equal to this name
    // further down holds because nothing else stands on that line.
    settings.insert(0, "Gesamtschule Nord");
    WriteFileAtomic(dir / "NUTZER40.DAT", settings);
    WriteFileAtomic(dir / "MATHE.seq", ExamFileBytes(h.z.exam));
    const std::string test = (dir / "MATHE.seq").string(), pdf = (dir / "slips.pdf").string();
    const char* args[] = {"--rueckmeldung", test.c_str(), "-o", pdf.c_str()};
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(RunExportCommand(args, out, err), 0);
    std::fclose(out);
    std::fclose(err);

    // Two slips to a page: nine students on five pages.
    const std::string info = Shell("pdfinfo '" + pdf + "' 2>/dev/null");
    const size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    // Skips the six characters of "Pages:"; stoi passes over the blanks after it.
    EXPECT_EQ(std::stoi(info.substr(pages + 6)), 5) << info;
    // The fixed character width makes pdftotext keep the columns and runs of blanks of the page,
    // which the comparison of whole lines needs.
    const std::string text = Shell("pdftotext -layout -fixed 6.0241 -enc UTF-8 '" + pdf + "' - 2>/dev/null");
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
      // pdftotext ends a page with a form feed, which has to end a line too; otherwise it would
      // stick to the first line of the next page.
      if (c == '\n' || c == '\f') {
        // Takes off the nine columns of the left margin, so that "Name:" stands at the start of a
        // line, where SlipOf looks for it. Shorter lines become empty ones.
        lines.push_back(Trimmed(line.size() > 9 ? line.substr(9) : std::string()));
        line.clear();
      } else {
        line += c;
      }
    }
    const std::string average =
        system == System::Tendency ? kTendencyAverage
                                   : std::string(kPointsAverage) + " Punkte (Note " + kPointsAverageGrade + ")";
    int slips = 0;
    for (const std::string& l : lines) slips += l == "Gesamtschule Nord" ? 1 : 0;
    // The school's name heads every slip, so counting it counts the slips.
    EXPECT_EQ(slips, kStudents);
    for (const Student& st : kClass) {
      SCOPED_TRACE(st.name);
      const std::vector<std::string> slip = SlipOf(lines, st);
      ASSERT_FALSE(slip.empty()) << text;
      std::string share = st.share;
      if (share.substr(share.size() - 2) == ",0") share.resize(share.size() - 2);
      const std::string grade = system == System::Tendency
                                    ? st.tendency
                                    : std::to_string(st.points) + (st.points == 1 ? " Punkt (Note " : " Punkte (Note ") + std::to_string(st.gradeOfPoints) + ")";
      EXPECT_TRUE(HasLine(slip, std::string("Gesamt: ") + st.sum + " von 100 Punkten = " + share +
                                    " %      Note: " + grade))
          << Joined(slip);
      EXPECT_TRUE(HasLine(slip, "Durchschnitt der Klasse: " + average)) << Joined(slip);
    }
    if (system == System::Points) {
      // The limits are wrapped on the slip; this is the first of their lines, with six of the
      // fifteen.
      EXPECT_TRUE(HasLine(lines, "Punktgrenzen: 15 ab 95; 14 ab 90; 13 ab 85; 12 ab 80; 11 ab 75; 10 ab 70;"))
          << text;
    }
  }
}

// Runs "zeva --rueckmeldung T.seq -o t.pdf" on the test saved into dir:
// the status and the first line the command wrote (to standard output, or
// to standard error when it failed).
struct SlipsRun {
  int status;
  std::string said;
};
SlipsRun RunSlipsCommand(const Exam& exam, const std::filesystem::path& dir) {
  WriteFileAtomic(dir / "T.seq", ExamFileBytes(exam));
  const std::string test = (dir / "T.seq").string(), pdf = (dir / "t.pdf").string();
  const char* args[] = {"--rueckmeldung", test.c_str(), "-o", pdf.c_str()};
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  // An empty result becomes -1, which is neither the 0 nor the 1 the tests expect.
  SlipsRun run{shell::RunExportCommand(args, out, err).value_or(-1), {}};
  std::FILE* told = run.status == 0 ? out : err;
  // The command has left the stream at its end. Going back to the start is also what C requires
  // between writing to a stream and reading from it.
  std::rewind(told);
  char line[300] = {};
  // fgets keeps the line break, so an expected message ends in "\n"; a line longer than 299 bytes
  // would be cut. If the command wrote nothing, said stays empty.
  if (std::fgets(line, sizeof line, told) != nullptr) run.said = line;
  std::fclose(out);
  std::fclose(err);
  return run;
}

// From the command line: a test of twelve columns with two absent students
// gives a slip for each who wrote, every table row on one line of paper, and
// the command says how many slips it made and who got none.
TEST(SlipsCommand, TwelveColumnsFromTheCommandLine) {
  if (testing::Shell("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext missing: install poppler-utils";
  for (const bool bonus : {false, true}) {
    SCOPED_TRACE(bonus ? "11 tasks and a bonus" : "12 tasks");
    testing::Harness h;
    std::vector<std::vector<double>> points(5, std::vector<double>(12, 9.5));
    // Twelve columns of 10 points each, with 9.5 for all five students; in the second round the
    // last column is the bonus.
    testing::SetTest(h.z, std::vector<int>(12, 10), points, bonus ? 10 : 0);
    // The marks are numbered from 1 like the students. With 2 and 4 absent and 5 without points,
    // students 1 and 3 are left, which gives the "2 Rückmeldungen; 2 fehlten, 1 ohne Punkte"
    // below.
    h.z.exam.Mark[2] = StudentMark::Absent;
    h.z.exam.Mark[4] = StudentMark::Absent;
    h.z.exam.Mark[5] = StudentMark::Unmarked;
    const std::string pdf = (h.tmp.path() / "t.pdf").string();
    const SlipsRun run = RunSlipsCommand(h.z.exam, h.tmp.path());
    ASSERT_EQ(run.status, 0) << run.said;
    EXPECT_EQ(run.said, "zeva: " + pdf + " geschrieben (2 Rückmeldungen; 2 fehlten, 1 ohne Punkte)\n");

    const auto pages = testing::PdfText(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const std::string last = bonus ? "Zus." : "12";
    int tables = 0;
    // Stops two lines before the end because the rows "Punkte" and "von" are read below each
    // heading.
    for (size_t i = 0; i + 2 < pages[0].size(); ++i) {
      const std::string& row = pages[0][i];
      if (row.rfind("Aufgabe", 0) != 0) continue;
      ++tables;
      // The label of the twelfth column must end the same line; a wrapped table would end earlier.
      EXPECT_EQ(row.substr(row.size() - last.size()), last) << row;
      EXPECT_LE(row.size(), 80u) << row;
      EXPECT_EQ(pages[0][i + 1].substr(0, 6), "Punkte");
      EXPECT_EQ(pages[0][i + 1].substr(pages[0][i + 1].size() - 3), "9,5") << pages[0][i + 1];
      EXPECT_EQ(pages[0][i + 2].substr(0, 3), "von");
      EXPECT_EQ(pages[0][i + 2].substr(pages[0][i + 2].size() - 2), "10") << pages[0][i + 2];
    }
    // One table for each of the two slips. The count also makes sure that the checks in the loop
    // ran at all.
    EXPECT_EQ(tables, 2);
  }
}

// Without a student who wrote the command makes no slips, as the menu does.
TEST(SlipsCommand, NobodyWroteIsAFailure) {
  testing::Harness h;
  testing::SetTest(h.z, {10, 10}, {{0, 0}, {0, 0}});
  // The two students stand for the two ways to get no slip: no points entered, and absent.
  h.z.exam.Mark[1] = StudentMark::Unmarked;
  h.z.exam.Mark[2] = StudentMark::Absent;
  const SlipsRun run = RunSlipsCommand(h.z.exam, h.tmp.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.said.find("enthält noch keine Punkte: keine Rückmeldungen"), std::string::npos) << run.said;
  // The failure must also leave no PDF behind.
  EXPECT_FALSE(std::filesystem::exists(h.tmp.path() / "t.pdf"));
}

}  // namespace
}  // namespace zeva
