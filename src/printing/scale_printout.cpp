// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/scale_printout.h"

#include <string>

#include "base/numtext.h"
#include "core/point_text.h"
#include "ui/kit.h"

namespace zeva::printing {

std::vector<std::string> ScaleLimitLines(const Exam& test, const Results& r) {
  std::vector<std::string> lines;
  if (r.System() == GradingSystem::Points) {
    // Every point of the key, then the grade each band of points gives.
    for (int n = 15; n >= 1; --n)
      lines.push_back(std::string(n < 10 ? "      " : "     ") + std::to_string(n) + (n == 1 ? " Punkt  ab " : " Punkte ab ") +
                      PrintText(r.NotenpunkteLimit(n)) + "P.");
    lines.push_back("      0 Punkte darunter");
    // On two lines: one would be 86 characters, more than the paper holds.
    lines.push_back("     (15-13 Punkte Note 1, 12-10 Note 2, 9-7 Note 3,");
    lines.push_back("      6-4 Note 4, 3-1 Note 5, 0 Note 6)");
    return lines;
  }
  for (int g = 1; g <= 5; ++g) {
    if (r.System() == GradingSystem::Tendency) {
      // Where the grade's "+", the whole grade and its "-" begin, each
      // grade text with one border: "Note 2:  2+ ab  88.4 P.   2 ab ...".
      const auto [plus, whole] = r.TendencyBorders(g);
      const int64_t low = r.BandLowTenths(g);
      std::string line = "     Note " + std::to_string(g) + ":";
      if (plus >= 0) line.append("  ").append(std::to_string(g)).append("+ ab ").append(TenthsText(plus, kPrintoutStyle)).append(" P. ");
      if (whole >= 0 && whole != low)
        line.append("  ").append(std::to_string(g)).append(" ab ").append(TenthsText(whole, kPrintoutStyle)).append(" P. ");
      line.append("  ").append(std::to_string(g)).append(whole != low ? "- ab " : " ab ").append(TenthsText(low, kPrintoutStyle)).append(" P.");
      lines.push_back(line);
      continue;
    }
    lines.push_back("     Note " + std::to_string(g) + " ab " + PrintText(r.PointLimit(g)) + "P.");
  }
  if (r.System() == GradingSystem::Tendency) lines.push_back("     " + TendencyRuleText(test.Tendency));
  return lines;
}

printer::PrintJob ScaleJob(const Exam& test, const Results& r) {
  printer::PrintJob job({ui::Cp("Maßstab"), test.TestName});
  job.Line();
  // The heading only: the scale's name is not printed.
  job.Line(ui::Cp("     Der verwendete Punktemaßstab : "));
  job.Line();
  for (const std::string& line : ScaleLimitLines(test, r)) job.Line(line);
  job.Line();
  return job;
}

void PrintScale(Zeva& z, const Results& results) { z.printer().Print(ScaleJob(z.exam, results)); }

}  // namespace zeva::printing
