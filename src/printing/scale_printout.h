// SPDX-License-Identifier: GPL-3.0-or-later
// The printout of the active scale's point limits for the current test.
#pragma once

#include <string>
#include <vector>

#include "printing/layer.h"
#include "core/results.h"
#include "app/zeva.h"
#include "printer/printer.h"

namespace zeva::printing {

// The point limits as printed: "     Note 1 ab 28.5P." for each grade; with
// Notenpunkte one line for each point and how the points give grades; with
// tendencies the rule after the grades.
std::vector<std::string> ScaleLimitLines(const Exam& test, const Results& results);

// The lines of the printout: the point limits of the results.
printer::PrintJob ScaleJob(const Exam& test, const Results& results);

// Sends the printout to the kit's printer as one job; a printer failure is
// run-time error 25.
void PrintScale(Zeva& z, const Results& results);

}  // namespace zeva::printing
