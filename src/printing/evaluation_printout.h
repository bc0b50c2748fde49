// The print subprogram of the evaluation menu (items 8 and 9) and its
// evaluation printout.
#pragma once

#include <string>

#include "core/results.h"
#include "app/zeva.h"
#include "printer/printer.h"

namespace zeva {

// Items 8 and 9: the title box of the print subprogram, then the
// evaluation printout (item 8) or the cover sheet (item 9). Returns to
// continue at the title screen.
void PrintEntry(Zeva& z, const Results& results, int item);

// Item 8: asks for the absent students and the position on the sheet,
// then prints the evaluation.
void PrintEvaluation(Zeva& z, const Results& results);

// The lines of the evaluation, up to the total share, from the results of
// the test and the names of the absent students.
ui::PrintJob EvaluationJob(const Exam& test, const Results& results, const std::string& absentNames);

// The progress bar shown after a printout: 61 cells, a pause after each.
void ProgressBar(Zeva& z);

}  // namespace zeva
