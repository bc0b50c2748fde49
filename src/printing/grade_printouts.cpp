// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/grade_printouts.h"

#include <algorithm>
#include <string>

#include "core/point_text.h"
#include "base/numtext.h"
#include "base/text_fit.h"
#include "printer/pdf_page.h"
#include "core/grade.h"
#include "core/grading.h"
#include "printing/evaluation_printout.h"
#include "ui/kit.h"

namespace zeva::printing {

using ui::Cp;

namespace {

// "2,71": a value to two decimals, rounded half up, with a decimal comma.
std::string CommaHundredths(double value) {
  // Rounding comes before the split, so a carry reaches the whole part: 2.996 becomes 300 and
  // prints as 3,00.
  const long hundredths = static_cast<long>(RoundHalfUp(100 * value));
  std::string text = std::to_string(hundredths / 100) + ",";
  const long rest = hundredths % 100;
  // Keeps two decimals: 305 leaves a rest of 5 and prints as 3,05.
  if (rest < 10) text += "0";
  return text + std::to_string(rest);
}

// The fewest tenths that reach a limit in percent of the total.
int LimitTenths(double points) { return static_cast<int>(RoundHalfUp(points * 10)); }

// The mean in the test's system in words: "2,71", "8,42 Punkte (Note 2,86)".
std::string AverageWords(const Results& r) {
  const double average = SystemAverage(r);
  // Outside the points system the average is a grade already and needs no conversion.
  if (r.System() != GradingSystem::Points) return CommaHundredths(average);
  return CommaHundredths(average) + " Punkte (Note " + CommaHundredths(GradeForAverageNotenpunkte(average)) + ")";
}

// The grade in words for one student: "2", "2-", "11 Punkte (Note 2)".
std::string GradeWords(const Results& r, int s) {
  // Only exactly one point takes the singular; zero has the plural like the rest.
  if (r.System() == GradingSystem::Points)
    return r.GradeText(s) + (r.Notenpunkte(s) == 1 ? " Punkt (Note " : " Punkte (Note ") + std::to_string(r.Grade(s)) + ")";
  return r.GradeText(s);
}

// The page header of a printout from the school data.
void PrintHeader(printer::PrintJob& job, const Exam& test) {
  using printer::Printable;
  // A long title goes on under its first character, broken at a blank.
  for (const std::string& line :
       WrapAfterLabel("     Klassenliste mit Noten: ", Printable(test.TestName) + " (" + Printable(test.TestTopic) + " ; " +
                                                            Printable(test.TestDate) + " ; " + Printable(test.ClassName) + ")",
                      printer::kColumns))
    job.Line(line);
  job.Line();
  job.Line("     Bewertung nach : " + Printable(test.ScaleName));
  job.Line();
}

// The slips name the subject: asked for where the test has none yet (the
// cover sheet asks for it too), and kept with the test. Enter takes what
// was typed, Esc prints the slips without it.
void AskSubject(Zeva& z) {
  ui::Kit& kit = z.kit;
  std::string subject;
  int row = 8;
  kit.FieldViewMax = 30;
  kit.DlgBegin(row, z.WinCol, 5, 68, Cp("Rückmeldungen"), -1);
  kit.DlgText(2, 2, "Welches Fach", 2, 27, static_cast<int>(kSubjectLength), subject);
  kit.DlgFullNotice(Cp("(höchstens 20 Zeichen)"));
  const ui::Kit::DialogEnd end = kit.RunForm(1);
  if (end.key == ui::kKeyEnter) z.exam.Subject = subject;
}

}  // namespace

std::vector<SlipData> ResultSlips(const Exam& test, const Results& r, const std::string& school) {
  std::vector<SlipData> slips;
  // The class's mirror, average and limits are the same on every slip.
  const std::vector<std::pair<std::string, int>> mirror = GradeMirror(r);
  const std::string average = r.WriterCount() > 0 ? AverageWords(r) : "";
  std::vector<std::pair<std::string, int>> limits;
  if (r.System() == GradingSystem::Points) {
    for (int n = 15; n >= 1; --n) limits.emplace_back(std::to_string(n), LimitTenths(r.NotenpunkteLimit(n)));
  } else {
    for (int g = 1; g <= 5; ++g) {
      // With tendencies each grade's "+", whole grade and "-" begin where
      // the rule puts them.
      if (r.System() == GradingSystem::Tendency) {
        const auto [plus, whole] = r.TendencyBorders(g);
        if (plus >= 0) limits.emplace_back(std::to_string(g) + "+", static_cast<int>(plus));
        if (whole >= 0 && whole != r.BandLowTenths(g)) limits.emplace_back(std::to_string(g), static_cast<int>(whole));
        limits.emplace_back(std::to_string(g) + (whole != r.BandLowTenths(g) ? "-" : ""),
                            static_cast<int>(r.BandLowTenths(g)));
        continue;
      }
      limits.emplace_back(std::to_string(g), LimitTenths(r.PointLimit(g)));
    }
  }
  for (int s = 1; s <= r.StudentCount(); ++s) {
    // A student who did not write the test gets no slip.
    if (!r.Wrote(s)) continue;
    // No byte of the user's data reaches a printer as a control code.
    using printer::Printable;
    SlipData slip;
    slip.School = Printable(school);
    slip.ClassName = Printable(test.ClassName);
    slip.Subject = Printable(test.Subject);
    slip.TestName = Printable(test.TestName);
    slip.TestTopic = Printable(test.TestTopic);
    slip.TestDate = Printable(test.TestDate);
    slip.StudentName = Printable(test.FirstName[s] + " " + test.LastName[s]);
    for (int c = 1; c <= test.ColumnCount(); ++c) {
      slip.Columns.push_back({c > test.TaskCount() ? std::string("Zus.") : std::to_string(c),
                              test.Points[s][c].count(), test.MaxTenths(c)});
      if (c > test.TaskCount()) slip.BonusTenths += test.Points[s][c].count();
    }
    slip.SumTenths = static_cast<int>(r.PointTenths(s));
    slip.TotalTenths = static_cast<int>(r.TotalTenths());
    slip.GradeText = GradeWords(r, s);
    slip.Mirror = mirror;
    slip.AverageText = average;
    slip.Limits = limits;
    slips.push_back(std::move(slip));
  }
  return slips;
}

printer::PrintJob SlipsJob(const Exam& test, const Results& r, const std::string& school) {
  printer::PrintJob job({Cp("Rückmeldung"), test.TestName});
  job.Append(SlipsJobBytes(ResultSlips(test, r, school)));
  return job;
}

printer::PrintJob ClassListJob(const Exam& test, const Results& r) {
  using printer::Printable;
  printer::PrintJob job({"Klassenliste", test.TestName});
  PrintHeader(job, test);
  const bool points = r.System() == GradingSystem::Points;
  job.Line(Cp("     Nr. Name                              Punkte   Anteil  ") + (points ? "Notenpunkte" : "Note"));
  job.Line("     " + std::string(70, '-'));
  for (int s = 1; s <= r.StudentCount(); ++s) {
    std::string name = Printable(test.LastName[s] + ", " + test.FirstName[s]);
    name.resize(32, ' ');
    std::string number = std::to_string(s) + ".";
    number.insert(0, 4 - std::min<size_t>(4, number.size()), ' ');
    if (!r.Wrote(s)) {
      job.Line("    " + number + " " + name + "  " + MarkWord(test.Mark[s]));
      continue;
    }
    const int64_t sumTenths = r.PointTenths(s);
    std::string sum = TenthsText(sumTenths, kClassListStyle);
    sum.insert(0, 6 - std::min<size_t>(6, sum.size()), ' ');
    const int64_t share = r.ShareTenthsOfPercent(s);
    std::string shareText = TenthsText(share, kClassListStyle) + " %";
    shareText.insert(0, 9 - std::min<size_t>(9, shareText.size()), ' ');
    job.Line("    " + number + " " + name + "  " + sum + " " + shareText + "  " +
             (points ? std::string(r.Notenpunkte(s) < 10 ? " " : "") + r.GradeText(s) + " (Note " +
                           std::to_string(r.Grade(s)) + ")"
                     : r.GradeText(s)));
  }
  job.Line("     " + std::string(70, '-'));
  // With tendencies each column is four wide, so that "1" and "1-" stand
  // apart as much as "1+" and "1"; the shorter heads keep the line in 80.
  const bool tendency = r.System() == GradingSystem::Tendency;
  const size_t width = tendency ? 4 : 3;
  std::string labels = points ? "     Notenpunkte :" : tendency ? "     Note   :" : "     Note        :";
  std::string counts = tendency ? "     Anzahl :" : "     Anzahl      :";
  for (const auto& [label, count] : GradeMirror(r)) {
    labels += std::string(width - std::min(width, label.size()), ' ') + label;
    const std::string n = std::to_string(count);
    counts += std::string(width - std::min(width, n.size()), ' ') + n;
  }
  job.Line(labels);
  job.Line(counts);
  job.Line();
  // Who did not write is counted out and named, as on the cover sheet.
  if (const std::vector<std::string> lines = WhoDidNotWriteLines(test, r); !lines.empty()) {
    for (const std::string& line : lines) job.Line(line);
    job.Line();
  }
  if (r.WriterCount() > 0) job.Line("     Durchschnitt : " + AverageWords(r));
  job.Append("\f");
  return job;
}

void PrintSlips(Zeva& z, const Results& r) {
  if (z.exam.Subject.empty()) AskSubject(z);
  PrintScreen(z);
  z.printer().Print(SlipsJob(z.exam, r, z.settings.SchoolName));
  ProgressBar(z);
}

void PrintClassList(Zeva& z, const Results& r) {
  PrintScreen(z);
  z.printer().Print(ClassListJob(z.exam, r));
  ProgressBar(z);
}

}  // namespace zeva::printing
