// SPDX-License-Identifier: GPL-3.0-or-later
// Deletion on time: the deletion period of the teacher's Land (settings'
// block: loeschfrist), set in "Dateiverwaltung / Fristen zum Löschen"; at
// start the test files (and rescue files) whose school year has passed it
// are named and deleted when she agrees.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "files/layer.h"
#include "app/zeva.h"

namespace zeva::files {

// A file past the period: its name and its school year ("2023/24").
struct ExpiredFile {
  std::filesystem::path path;
  std::string schoolYear;
};

// Deletes each file (gone already counts as deleted); the first failure
// stops with its run-time error, the files before it deleted.
void DeleteFiles(const std::vector<std::filesystem::path>& files);

// The test files of z.dir past the period of the settings, by name; none
// when no period is set. A file that cannot be read is not named.
std::vector<ExpiredFile> ExpiredFiles(Zeva& z);

// At start: names them and deletes them on "j".
void DeletionNotice(Zeva& z);

// The menu item: 1 NRW, 2 Hessen, 3 months to set, 0 none.
void DeletionPeriods(Zeva& z);

// The files of one class and school year in z.dir: its tests and their
// rescues (either form), and the words set aside beside a rescue; its grade
// books and theirs.
struct ClassYear {
  std::string className;  // as the first of its files has it (CP437), trimmed
  int schoolYearEnd = 0;
  std::vector<std::filesystem::path> tests;  // by name
  std::vector<std::filesystem::path> books;  // by name
};

// The classes and school years of the tests and grade books in z.dir (a test
// without a date, a book without a school year has none), by school year and
// class. A file that cannot be read is left out.
std::vector<ClassYear> ClassYears(Zeva& z);

// What deleting a test file removes with it: the words set aside beside a
// rescue, in either form, where they are.
std::vector<std::filesystem::path> FilesWithTest(const std::filesystem::path& test);

// The menu item: a class and school year chosen from the list, its files
// named, and deleted when she agrees.
void DeleteClassYear(Zeva& z);

}  // namespace zeva::files
