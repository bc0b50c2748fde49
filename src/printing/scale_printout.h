// The printout of the active scale's point limits for the current test.
#pragma once

#include "core/results.h"
#include "app/zeva.h"
#include "printer/printer.h"

namespace zeva {

// The lines of the printout: the point limits of the results.
ui::PrintJob ScaleJob(const Exam& test, const Results& results);

// Sends the printout to the kit's printer as one job; a printer failure is
// run-time error 25.
void PrintScale(Zeva& z, const Results& results);

}  // namespace zeva
