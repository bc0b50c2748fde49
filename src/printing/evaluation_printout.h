// The print subprogram of the evaluation menu (items 8 and 9) and its
// evaluation printout.
#pragma once

#include <string>

#include "testdata/zeva.h"
#include "ui/printer.h"

namespace zeva {

// Items 8 and 9: the title box of the print subprogram, then the
// evaluation printout (8) or the cover sheet (9) as the menu chose. Returns
// to continue at the title screen.
void PrintEntry(Zeva& z, int item);

// Item 8: asks for the absent students and the position on the sheet,
// then prints the evaluation.
void PrintEvaluation(Zeva& z);

// The lines of the evaluation, up to the total share, from the results
// in z (ComputeEvaluation) and the names of the absent students.
ui::PrintJob EvaluationJob(const Zeva& z, const std::string& absentNames);

// Grade counts, average, share of grades 5 and 6, task sums and shares.
void ComputeEvaluation(Zeva& z);

// The progress bar shown after a printout: 61 cells, a pause after each.
void ProgressBar(Zeva& z);

}  // namespace zeva
