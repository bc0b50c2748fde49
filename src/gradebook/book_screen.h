// SPDX-License-Identifier: GPL-3.0-or-later
// The grade book's screens: choosing or making a book, its overview of
// students, means, proposals and the teacher's grades, the entry of a
// column of marks, the take-over of the test in memory, the rule.
#pragma once

#include "gradebook/layer.h"
#include "app/zeva.h"

namespace zeva::gradebook {

// F2 on the title screen: the open book, or a choice of the books in the
// folder and a new one.
void GradeBookScreen(Zeva& z);

// Takes the grades of the evaluated test in memory into the open book as
// one mark: matched to the book's students by name; a student not found is
// asked for (taken in as a new student, or named as not taken). Returns
// the number of grades taken.
int TakeOverTest(Zeva& z, int category, int weight);

}  // namespace zeva::gradebook
