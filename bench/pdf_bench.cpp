// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation printout of a class of 40 with 12 tasks rendered to a PDF:
// time per printout and the PDF's size.
#include <benchmark/benchmark.h>

#include <string>

#include "printer/pdf_page.h"
#include "core/results.h"
#include "printing/evaluation_printout.h"
#include "app/zeva.h"
#include "ui/device.h"
#include "ui/kit.h"

namespace {

using namespace zeva;  // the folders by name (ui::, core::)
using namespace zeva::printing;

// The exam is filled and turned into a print job once, before the timed loop, so the time covers
// only RenderPdf and freeing its string.
void BM_EvaluationPdf(benchmark::State& state) {
  ui::HeadlessDevice dev;
  ui::Kit kit(dev);
  Zeva z(kit);
  Exam& t = z.exam;
  t.TestName = "Mathe";
  t.TestTopic = "Bruchrechnung";
  t.TestDate = "22.12.26";
  t.ClassName = "7b";
  // \x81 and \x94 are ü and ö in CP437; the letter after each is no hex digit, which would
  // otherwise join the escape.
  t.ScaleName = "IHK-Schl\x81ssel";
  const int limits[] = {92, 81, 67, 50, 30};
  for (int g = 1; g <= 5; ++g) t.GradeLimit(g) = static_cast<int16_t>(limits[g - 1]);
  const int tasks = 12;
  // Equal counts leave no bonus column, so the total is 12 x 10 = 120.
  t.ColumnCount() = tasks;
  t.TaskCount() = tasks;
  for (int c = 1; c <= tasks; ++c) t.MaxPoints(c) = 10;
  t.TotalPoints = 10 * tasks;
  t.StudentCount = 40;
  for (int s = 1; s <= 40; ++s) {
    t.FirstName[s] = "J\x94rg" + std::to_string(s);
    t.LastName[s] = "M\x81ller";
    // Tenths from 45 to 95 in half points, below the maximum of 10: s = 1, c = 1 gives 10 % 11 * 5
    // + 45 = 95, or 9.5 points.
    for (int c = 1; c <= tasks; ++c) t.Points[s][c] = Tenths((s * 7 + c * 3) % 11 * 5 + 45);
  }
  const printer::PrintJob job = EvaluationJob(t, Results(t), "keine");
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string pdf = printer::RenderPdf(job.bytes(), {"Auswertung", "Mathe"});
    bytes = pdf.size();
    benchmark::DoNotOptimize(pdf.data());
  }
  // The size of the last PDF rendered, not a sum over the iterations.
  state.counters["pdf_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EvaluationPdf)->Unit(benchmark::kMillisecond);

}  // namespace
