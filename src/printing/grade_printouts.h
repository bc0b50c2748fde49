// SPDX-License-Identifier: GPL-3.0-or-later
// The printouts for handing back a test: a result slip for each student and
// the class list with grades for the teacher's grade book.
#pragma once

#include <string>
#include <vector>

#include "printing/layer.h"
#include "app/zeva.h"
#include "core/results.h"
#include "printer/printer.h"
#include "printing/result_slip.h"

namespace zeva::printing {

// The slips of the test's students in the class's order, from the one
// results value; school is the school's name (CP437), the subject the
// test's.
std::vector<SlipData> ResultSlips(const Exam& test, const Results& r, const std::string& school);

// The print job of the slips: two to a sheet, titled "Rückmeldung".
printer::PrintJob SlipsJob(const Exam& test, const Results& r, const std::string& school);

// The class list: every student in the class's order with points, share
// and grade in the test's system, then the mirror and the average.
printer::PrintJob ClassListJob(const Exam& test, const Results& r);

// The menu's printouts: the job to the kit's printer, then the bar. The
// slips ask for the subject first where the test has none yet.
void PrintSlips(Zeva& z, const Results& r);
void PrintClassList(Zeva& z, const Results& r);

}  // namespace zeva::printing
