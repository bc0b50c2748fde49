#include "printing/scale_printout.h"

#include <string>

#include "base/numtext.h"
#include "ui/kit.h"

namespace zeva {

ui::PrintJob ScaleJob(const Exam& test, const Results& r) {
  ui::PrintJob job({ui::Cp("Maßstab"), test.TestName});
  job.Line();
  // The heading only: the scale's name is not printed.
  job.Line(ui::Cp("     Der verwendete Punktemaßstab : "));
  job.Line();
  for (int g = 1; g <= 5; ++g) job.Line("     Note " + std::to_string(g) + " ab " + PrintText(r.PointLimit(g)) + "P.");
  job.Line();
  return job;
}

void PrintScale(Zeva& z, const Results& results) { z.kit.printer().Print(ScaleJob(z.exam, results)); }

}  // namespace zeva
