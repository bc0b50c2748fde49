#include "printing/evaluation_printout.h"

#include <algorithm>
#include <vector>

#include "base/numtext.h"
#include "printing/cover_sheet.h"
#include "app/messages.h"
#include "ui/kit.h"

namespace zeva {

using ui::Cp;

namespace {

// About one second for the whole bar.
constexpr int kBarCellMs = 16;

}  // namespace

void PrintEntry(Zeva& z, const Results& results, int item) {
  ui::Kit& kit = z.kit;
  ui::Screen& s = kit.screen();
  s.SetColor(1, 14);
  s.Clear();
  kit.Box(2, 20, 3, 40, 0x1E, 2, 2, -1);
  kit.PrintAt(3, 28, "Unterprogramm >Druck< !");
  if (item == 9) {
    PrintCoverSheet(z, results);
    return;
  }
  PrintEvaluation(z, results);
}

ui::PrintJob EvaluationJob(const Exam& test, const Results& r, const std::string& absentNames) {
  ui::PrintJob job;
  job.Line("     Auswertung der " + test.TestName + " (" + test.TestTopic + " ; " + test.TestDate + " ; " +
           test.ClassName + ")");
  job.Line();
  job.Line(Cp("     Schülerzahl :") + PrintText(static_cast<int>(test.StudentCount)) +
           "  Bewertung nach : " + test.ScaleName);
  job.Line();
  job.Line(Cp("     fehlende Schüler : ") + absentNames);
  job.Line();

  const std::vector<int>& ranking = r.Ranking();
  const int named = std::min(6, static_cast<int>(test.StudentCount));
  for (int k = 1; k <= 6; ++k) {
    const std::string count = PrintText(r.GradeCount(k));
    if (k <= named) {
      const int st = ranking[static_cast<size_t>(k - 1)];
      job.Append("     Note" + PrintText(k) + ":" + count + "\t");
      job.Line(PrintText(k) + ". " + test.FirstName[st] + " " + test.LastName[st] + " :" +
               PrintText(test.PointSum[st]) + "P.");
    } else {
      job.Line("     Note " + std::to_string(k) + " :" + count);
    }
  }
  job.Line();
  job.Line("     Anteil 5 und 6 :" + PrintText(Int(r.GradeShare(5) + 0.5)) + "%   Durchschnitt :" +
           PrintText(Int(100 * r.Average() + 0.5) / 100));
  job.Line();
  for (int t = 1; t <= test.ColumnCount(); ++t) {
    // The share in tenths of a percent, rounded half up.
    const double share = Int(1000 * r.TaskSum(t) / r.TaskMaxTotal(t) + 0.5) / 10;
    job.Append("     Aufgabe " + PrintText(t) + ":" + PrintText(r.TaskSum(t)) + " von " +
               PrintText(static_cast<long>(r.TaskMaxTotal(t))) + " P.=\t");
    job.Line(PrintText(share) + "%");
  }
  job.Line();
  const double total = 10000 * r.GivenTotal() / static_cast<double>(r.MaxTotal());
  job.Line("     Gesamtpunktsumme :" + PrintText(r.GivenTotal()) + " = " + PrintText(Int(total + 0.5) / 100) + "% ");
  return job;
}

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

void PrintEvaluation(Zeva& z, const Results& results) {
  ui::Kit& kit = z.kit;
  ui::Screen& s = kit.screen();
  kit.Box(7, 5, 6, 70, 0x1E, 2, 2, -1);
  kit.Beep();
  kit.PrintAt(8, 7, Cp("Geben jetzt Sie bitte die Namen der fehlenden Schüler ein !"));
  kit.PrintAt(9, 7, "Trennen Sie die einzelnen Namen durch Semikolons !");
  s.Locate(11, 7);
  s.Print("Namen : ");
  // The input stays inside the box; a comma is kept like any character.
  std::string absent = kit.LineInput("? ", 73);
  if (absent.empty()) absent = "keine";

  kit.Box(14, 5, 5, 70, 0x1E, 2, 2, -1);
  kit.PrintAt(15, 7, Cp(" Wünschen Sie einen Ausdruck am oberen Blattrand oder in der"));
  kit.PrintAt(16, 7, "                      Blattmitte ?");
  kit.PrintAt(17, 7, Cp("       >o<...oben     >m<...Mitte     >e<...Hauptmenü"));
  for (;;) {
    z.Caption = WaitKey(z);
    if (z.Caption == "o" || z.Caption == "m" || z.Caption == "e") break;
  }
  if (z.Caption == "e") return;

  results.CheckTaskMaxima();
  ui::PrintJob job({"Auswertung", z.exam.TestName});
  if (z.Caption == "m")
    for (int i = 0; i < 30; ++i) job.Line();
  job.Append(EvaluationJob(z.exam, results, absent).bytes());
  // The sheet ends with two empty lines; the printout goes out as one job,
  // before the bar is shown.
  job.Line();
  job.Line();
  kit.printer().Print(job);
  ProgressBar(z);
}

}  // namespace zeva
