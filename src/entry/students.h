// SPDX-License-Identifier: GPL-3.0-or-later
// Entry, change and deletion of students.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/zeva.h"

namespace zeva {

// "Neueingabe eines Schülers": one student after the other.
void NewStudent(Zeva& z);

// "Verändern eines Schülers": pick, look, change or delete.
void ChangeStudent(Zeva& z);

// The form for student z.Current.
void StudentForm(Zeva& z);

// The check window for student z.Current; z.Caption selects what follows.
void StudentCheck(Zeva& z);

// Removes student z.Current and shows the remaining students.
void DeleteStudent(Zeva& z);

}  // namespace zeva
