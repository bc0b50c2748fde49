// SPDX-License-Identifier: GPL-3.0-or-later
// Test files: a test stored as ".seq" text, one value a line, CP437, CR LF.
//
// Lines: the four texts (name, topic, date, class); task count, bonus
// points, column count, student count; grade limits 1..5; scale name; the
// maximum points of each column; then per student the first and last name
// and the points of each column. Texts are stored as they are, integers and
// point values as number texts followed by one blank. TotalPoints is not
// stored; opening rebuilds it. A test graded with tendencies or in
// Notenpunkte has its system after the last student's lines, in the block
// of store/exam_extras.h; a test in whole grades has no block.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/layer.h"
#include "core/exam.h"
#include "store/exam_extras.h"

namespace zeva::store {

// The bytes of the file for test t.
std::string ExamFileBytes(const Exam& t);

// The number of lines ExamFileBytes writes for t.
int ExamFileLines(const Exam& t);

// Reads a whole file into a new test, with TotalPoints rebuilt; points go
// to the nearest tenth. Run-time errors: 62 when the file ends before its counts say,
// 9 for a column count outside 0..12 (what the basic data can enter) or a
// student count outside 0..40, 13 for a number line that holds no number
// text, 6 for a number that does not fit, 11 for a column maximum of 0 or a test
// with columns and students whose TotalPoints is 0 (both would divide by
// zero later; students without any column are names before the basic data).
// What the block after the students holds that is not understood is set
// aside, not refused; that, a maximum of the block that no longer matches
// its line, and negative points (which no form takes) are said in `notes`.
Exam ParseExamFile(std::string_view bytes, std::vector<FileNote>* notes = nullptr);

}  // namespace zeva::store
