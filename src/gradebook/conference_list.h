// SPDX-License-Identifier: GPL-3.0-or-later
// The conference list (Notenliste) of a grade book: class, subject, teacher,
// each student's means per category, the proposal and the teacher's grade,
// the rule in words; as a printout and as a CSV file; and a student's sheet.
#pragma once

#include <string>

#include "gradebook/layer.h"
#include "core/gradebook.h"
#include "printer/printer.h"

namespace zeva::gradebook {

// The period the book's current half-year reports on: the first half-year,
// or the year in the second.
Period ReportPeriod(const GradeBook& book);

// The printout (CP437, 80 columns).
printer::PrintJob ConferenceListJob(const GradeBook& book, const BookResults& r);

// A student's sheet (for the parents' evening): every mark of her with its
// date, weight and note per half-year and category, the means, the
// proposals and the teacher's grade.
printer::PrintJob StudentSheetJob(const GradeBook& book, const BookResults& r, int student);

// The CSV file: UTF-8 with a byte-order mark, ";" between fields, means as
// numbers with a decimal comma, grades as texts.
std::string ConferenceListCsv(const GradeBook& book, const BookResults& r);

// A student's name as the lists show it: "Meier, Anna" (UTF-8).
std::string StudentName(const BookStudent& s);

}  // namespace zeva::gradebook
