// SPDX-License-Identifier: GPL-3.0-or-later
// Small grade books the screen tests start from.
#pragma once

#include <initializer_list>
#include <utility>

#include "every_folder.h"
#include "core/gradebook.h"

namespace zeva::testing {

// 7b Mathematik 2026/27 with the first preset's categories and the
// students named (last name, first name), no marks.
inline GradeBook SmallBook(std::initializer_list<std::pair<const char*, const char*>> names,
                           const char* className = "7b", const char* subject = "Mathematik") {
  GradeBook b;
  b.ClassName = className;
  b.Subject = subject;
  b.SchoolYear = "2026/27";
  b.Categories = CategoryPresets()[0].Categories;
  for (const auto& [last, first] : names) {
    BookStudent s;
    s.Id = NewStudentId(b);
    s.LastName = last;
    s.FirstName = first;
    b.Students.push_back(s);
  }
  return b;
}

// Two students (Adam, Ada; Berg, Bea) and one oral mark of the first
// half-year, no value given yet.
inline GradeBook OralBook(const char* className = "7b", const char* subject = "Mathematik") {
  GradeBook b = SmallBook({{"Adam", "Ada"}, {"Berg", "Bea"}}, className, subject);
  Mark oral;
  oral.Id = "m1";
  oral.Title = "mündlich";
  oral.Date = "01.10.2026";
  oral.CategoryIndex = 1;
  b.Marks.push_back(oral);
  return b;
}

}  // namespace zeva::testing
