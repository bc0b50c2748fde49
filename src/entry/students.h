// SPDX-License-Identifier: GPL-3.0-or-later
// Entry, change and deletion of students.
#pragma once

#include <string>

#include "entry/layer.h"
#include "app/zeva.h"

namespace zeva::entry {

// "Neueingabe eines Schülers": one student after the other.
void NewStudent(Zeva& z);

// "Verändern eines Schülers": pick, look, change or delete.
void ChangeStudent(Zeva& z);

// The form for student s of t with the caption as its title: the names in
// t, the points as the texts of their fields, by task column. With a
// startColumn the form begins on that column's field (a value refused there
// is corrected at once), else on the first name.
void StudentForm(Zeva& z, Exam& t, int s, const std::string& caption, Bounded<std::string, 0, kMaxColumns>& texts,
                 int startColumn = 0);


// Removes student k and shows the remaining students.
void DeleteStudent(Zeva& z, int k);

}  // namespace zeva::entry
