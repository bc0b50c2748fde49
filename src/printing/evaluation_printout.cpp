// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/evaluation_printout.h"

#include <algorithm>
#include <vector>

#include "base/numtext.h"
#include "base/text_fit.h"
#include "core/point_text.h"
#include "printing/cover_sheet.h"
#include "app/messages.h"
#include "printer/pdf_page.h"
#include "ui/kit.h"

namespace zeva::printing {

using ui::Cp;

namespace {

// About one second for the whole bar.
constexpr int kBarCellMs = 16;

// The names are typed inside their box, up to its column 73; a longer text
// scrolls there.
constexpr int kNamesLastCol = 73;

// The paper's columns.
constexpr size_t kPaper = printer::kColumns;

}  // namespace

// Returns either nothing or a complete block that starts with the number of writers. Callers test
// for empty to leave out the blank line around the block too, so a count must not be returned on
// its own when nobody is absent or unmarked.
std::vector<std::string> WhoDidNotWriteLines(const Exam& test, const Results& r) {
  std::vector<std::string> lines;
  if (r.Absent().empty() && r.Unmarked().empty()) return lines;
  lines.push_back(Cp("     Schülerzahl : ") + std::to_string(r.WriterCount()));
  if (!r.Absent().empty())
    for (std::string& line : WrapAfterLabel("     es fehlten : ", Printable(NamesOf(test, r.Absent())), kPaper))
      lines.push_back(std::move(line));
  if (!r.Unmarked().empty())
    for (std::string& line : WrapAfterLabel("     noch ohne Punkte : ", Printable(NamesOf(test, r.Unmarked())), kPaper))
      lines.push_back(std::move(line));
  return lines;
}

// Clears the whole screen, so it has to run before any other box is drawn. The title takes rows 2
// to 4; the boxes of PrintEvaluation and ProgressBar lie below it, at rows 7, 14 and 20.
void PrintScreen(Zeva& z) {
  ui::Kit& kit = z.kit;
  ui::Screen& s = kit.screen();
  s.SetColor(1, 14);
  s.Clear();
  kit.Box(2, 20, 3, 40, 0x1E, 2, 2, -1);
  kit.PrintAt(3, 28, "Unterprogramm >Druck< !");
}

// The title box stays visible only for the evaluation: the cover sheet opens with CoverForm, which
// clears the screen again.
void PrintEntry(Zeva& z, const Results& results, Printout printout) {
  PrintScreen(z);
  if (printout == Printout::CoverSheet) {
    PrintCoverSheet(z, results);
    return;
  }
  PrintEvaluation(z, results);
}

// Touches neither screen nor printer. The job has no title and no form feed, because
// PrintEvaluation copies its bytes into a titled job and decides what stands before and after
// them.
printer::PrintJob EvaluationJob(const Exam& test, const Results& r, const std::string& absentNames) {
  using printer::Printable;
  printer::PrintJob job;
  job.Line("     Auswertung der " + Printable(test.TestName) + " (" + Printable(test.TestTopic) + " ; " +
           Printable(test.TestDate) + " ; " + Printable(test.ClassName) + ")");
  job.Line();
  job.Line(Cp("     Schülerzahl :") + PrintText(r.WriterCount()) +
           "  Bewertung nach : " + Printable(test.ScaleName));
  job.Line();
  // Prints the text handed in, not r.Absent(), since the teacher may have added names. The number
  // of writers above comes from the results and does not follow such additions.
  for (const std::string& line : WrapAfterLabel(Cp("     fehlende Schüler : "), Printable(absentNames), kPaper))
    job.Line(line);
  job.Line();

  const std::vector<int>& ranking = r.Ranking();
  // Limits the access to the ranking when fewer than six students wrote: with four writers, rows 1
  // to 4 carry a name and rows 5 and 6 only the count.
  const int named = std::min(6, r.WriterCount());
  for (int k = 1; k <= 6; ++k) {
    const std::string count = PrintText(r.GradeCount(k));
    if (k <= named) {
      const int st = ranking[static_cast<size_t>(k - 1)];
      // Two independent lists share the row: on the left how many have grade k, on the right the
      // student at place k of the ranking, who need not have that grade. Append leaves the line
      // open for the second half.
      job.Append("     Note" + PrintText(k) + ":" + count + "\t");
      job.Line(PrintText(k) + ". " + Printable(test.FirstName[st]) + " " + Printable(test.LastName[st]) + " :" +
               TenthsText(r.PointTenths(st), kPrintoutStyle) + " P.");
    } else {
      job.Line("     Note " + std::to_string(k) + " :" + count);
    }
  }
  job.Line();
  if (r.System() == GradingSystem::Whole) {
    // Adding 0.5 before Int rounds half up. The share becomes a whole percent, and the average
    // keeps two decimals: 2.716 gives 272.1, then 272, then 2.72.
    job.Line("     Anteil 5 und 6 :" + PrintText(Int(r.GradeShare(5) + 0.5)) + "%   Durchschnitt :" +
             PrintText(Int(100 * r.Average() + 0.5) / 100));
  } else {
    // The mirror in the test's system, 16 columns of three characters.
    const bool points = r.System() == GradingSystem::Points;
    // All three heads are 18 characters long, so labels and counts stand under each other; 16
    // cells of three end at column 66. A label must not exceed three characters, as the padding is
    // an unsigned difference.
    std::string labels = points ? "     Notenpunkte :" : "     mit Tendenz :";
    std::string counts = "     Anzahl      :";
    for (const auto& [label, count] : GradeMirror(r)) {
      labels += std::string(3 - label.size(), ' ') + label;
      const std::string number = std::to_string(count);
      counts += std::string(3 - std::min<size_t>(3, number.size()), ' ') + number;
    }
    job.Line(labels);
    job.Line(counts);
    job.Line();
    const double average = SystemAverage(r);
    std::string line = "     Anteil 5 und 6 :" + PrintText(Int(r.GradeShare(5) + 0.5)) + "%   Durchschnitt :" +
                       PrintText(Int(100 * average + 0.5) / 100);
    // The grade is converted from the unrounded average, so each figure is rounded only once. An
    // average of 8.42 points is followed by grade 2.86.
    if (points) line += "P.= Note" + PrintText(Int(100 * GradeForAverageNotenpunkte(average) + 0.5) / 100);
    job.Line(line);
  }
  job.Line();
  for (int t = 1; t <= test.ColumnCount(); ++t) {
    // The share in tenths of a percent, rounded half up.
    const double share = Int(100 * static_cast<double>(r.TaskTenths(t)) / r.TaskMaxTotal(t) + 0.5) / 10;
    // The achieved sum is in tenths and the divisor of the share in whole points, hence the factor
    // 100 for tenths of a percent: 455 tenths of 60 points give 758.3, then 758, printed as 75.8.
    job.Append("     Aufgabe " + PrintText(t) + ":" + TenthsText(r.TaskTenths(t), kPrintoutStyle) + "  von " +
               TenthsText(r.TaskMaxTenths(t), kPrintoutStyle) + "  P.=\t");
    job.Line(PrintText(share) + "%");
  }
  job.Line();
  // Hundredths of a percent, again from tenths over whole points: 4213 tenths of 600 points give
  // 7021.7, which is rounded to 7022 and printed as 70.22.
  const double total = 1000 * static_cast<double>(r.GivenTenths()) / r.MaxTotal();
  job.Line("     Gesamtpunktsumme :" + TenthsText(r.GivenTenths(), kPrintoutStyle) + "  = " +
           PrintText(Int(total + 0.5) / 100) + "% ");
  return job;
}

// Purely a display: it blocks for 61 times 16 ms, just under a second, and measures nothing. The
// cells fill columns 9 to 69, one blank inside the frame on either side.
void ProgressBar(Zeva& z) {
  ui::Kit& kit = z.kit;
  ui::Screen& s = kit.screen();
  kit.Box(20, 7, 3, 65, 0x1F, 2, 2, -1);
  for (int i = 1; i <= 61; ++i) {
    s.Locate(21, i + 8);
    s.Print("\xB2");
    kit.Pause(kBarCellMs);
  }
}

// Expects PrintScreen to have drawn the title. Both questions come before any job is built, so
// leaving with >e< prints nothing.
void PrintEvaluation(Zeva& z, const Results& results) {
  ui::Kit& kit = z.kit;
  ui::Screen& s = kit.screen();
  kit.Box(7, 5, 6, 70, 0x1E, 2, 2, -1);
  kit.Beep();
  kit.PrintAt(8, 7, Cp("Geben jetzt Sie bitte die Namen der fehlenden Schüler ein !"));
  kit.PrintAt(9, 7, "Trennen Sie die einzelnen Namen durch Semikolons !");
  s.Locate(11, 7);
  s.Print("Namen : ");
  // The line starts with the students marked absent; the teacher may add
  // to it. A comma is kept like any character.
  std::string marked = NamesOf(z.exam, results.Absent());
  // The separator lets the teacher type the next name straight away; if nothing is added, it is
  // stripped after the input.
  if (!marked.empty()) marked += "; ";
  ui::Kit::LineOptions names;
  names.scrollTo = kAbsentNamesMax;
  names.text = marked;
  std::string absent = kit.LineInput("? ", kNamesLastCol, names);
  while (!absent.empty() && (absent.back() == ' ' || absent.back() == ';')) absent.pop_back();
  // Reached after trailing blanks and semicolons are gone: "A; " has become "A", while a line of
  // nothing but separators is empty and prints as "keine".
  if (absent.empty()) absent = "keine";

  kit.Box(14, 5, 5, 70, 0x1E, 2, 2, -1);
  kit.PrintAt(15, 7, Cp(" Wünschen Sie einen Ausdruck am oberen Blattrand oder in der"));
  kit.PrintAt(16, 7, "                      Blattmitte ?");
  kit.PrintAt(17, 7, Cp("       >o<...oben     >m<...Mitte     >e<...Hauptmenü"));
  std::string place;
  for (;;) {
    // Any other key just asks again, so >e< is the only way out without a printout.
    place = WaitKey(z);
    if (place == "o" || place == "m" || place == "e") break;
  }
  // The typed names are dropped here; they are never written back to the test.
  if (place == "e") return;

  // Has to come before EvaluationJob, which divides by the maximum of each task column.
  results.CheckTaskMaxima();
  printer::PrintJob job({"Auswertung", z.exam.TestName});
  // Thirty empty lines move the text down five inches at 6 lines per inch.
  if (place == "m")
    for (int i = 0; i < 30; ++i) job.Line();
  job.Append(EvaluationJob(z.exam, results, absent).bytes());
  // The sheet ends with two empty lines; the printout goes out as one job,
  // before the bar is shown.
  job.Line();
  job.Line();
  z.printer().Print(job);
  ProgressBar(z);
}

}  // namespace zeva::printing
