// SPDX-License-Identifier: GPL-3.0-or-later
// The print subprogram of the evaluation menu (items 8 and 9) and its
// evaluation printout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "printing/layer.h"
#include "core/results.h"
#include "app/zeva.h"
#include "printer/printer.h"

namespace zeva::printing {

// The "Unterprogramm >Druck<" box every printing screen begins with.
void PrintScreen(Zeva& z);

// What the print subprogram prints: evaluation items 8 and 9.
enum class Printout : uint8_t { Evaluation, CoverSheet };

// The title box of the print subprogram, then the evaluation printout or
// the cover sheet. Returns to continue at the title screen.
void PrintEntry(Zeva& z, const Results& results, Printout printout);

// Item 8: asks for the absent students and the position on the sheet,
// then prints the evaluation.
void PrintEvaluation(Zeva& z, const Results& results);

// The most characters the names of the absent students may have.
inline constexpr size_t kAbsentNamesMax = 255;

// "Schülerzahl" of those who wrote and the names of the absent and of those
// still without points, each wrapped after its label; nothing when everybody
// wrote.
std::vector<std::string> WhoDidNotWriteLines(const Exam& test, const Results& results);

// The lines of the evaluation, up to the total share, from the results of
// the test and the names of the absent students.
printer::PrintJob EvaluationJob(const Exam& test, const Results& results, const std::string& absentNames);

// The progress bar shown after a printout: 61 cells, a pause after each.
void ProgressBar(Zeva& z);

}  // namespace zeva::printing
