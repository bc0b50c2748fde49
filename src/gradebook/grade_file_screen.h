// SPDX-License-Identifier: GPL-3.0-or-later
// NRW's grade file in the grade books: the teacher's learning groups read
// into grade books (matched with the books already in the folder), and the
// teacher's report grades written back into the file after one list of what
// is still open.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gradebook/layer.h"
#include "app/zeva.h"
#include "core/gradebook.h"
#include "store/grade_file_format.h"

namespace zeva::gradebook {

// The school year (2026 for 2026/27) and half-year (1 or 2) of a moment:
// a school year starts on 1 August, its second half on 1 February.
struct SchoolTime {
  int Year = 0;
  int Half = 1;
};
SchoolTime SchoolTimeOf(int year, int month);
SchoolTime SchoolTimeNow();

// The grade book a learning group of the file becomes: class or course,
// subject, school year, half-year, the group (FileGroup), the catalogue as
// the allowed grades, a course of the upper school in Notenpunkte; its
// students with the file's ids, and their grades of the file's half-year
// where the file has them. Where two groups would give one name, the
// screens name them apart (the course's year group, the group's name).
GradeBook BookOfGroup(const store::GradeFile& file, const store::GradeFileGroup& group);

// Brings an existing book up to the group's: students matched by the file's
// id (then by name, for a student typed in by hand), new ones added as
// joined on date (CP437 "04.01.2027"), those the group no longer has marked
// as left. The catalogue, the half-year and the group are the file's.
// Returns the number of students who joined and who left.
struct BookMerge {
  int Joined = 0;
  int Left = 0;
};
BookMerge MergeGroup(GradeBook& book, const GradeBook& fromFile, const std::string& date);

// What a book gives the file for its group: the report grade of each of its
// students the file knows (a Notenpunkte book's points as the catalogue's
// grade), in note, or in noteQuartal in the first and third quarter of a
// file in quarters, and the absences and partial grades the teacher typed.
// Students of the book without any give nothing; what a student who left, or
// whom the file does not have in the group (typed in by hand, or gone from
// the file), would give is not given but named in notWritten, one line each
// (CP437).
std::vector<store::GradeChange> ChangesOfBook(const store::GradeFile& file, const store::GradeFileGroup& group,
                                              const GradeBook& book, std::vector<std::string>* notWritten = nullptr);

// How the lists name a book's group: class or course and subject, "8a
// Deutsch" (UTF-8).
std::string GroupWords(const GradeBook& book);

// The report grades that differ from the proposal, one line each (CP437).
std::vector<std::string> DifferingGrades(const GradeBook& book);

// The screens: choose a grade file in the folder and read its teacher's
// groups into grade books / write the books' report grades into it.
// While encryption is on, reading a plain grade file keeps an encrypted copy
// of it (NAME.json.gz.age in the folder) and offers to delete the plain one;
// writing writes the plain file for the school (from the copy where the
// plain one is gone), brings the copy up to it and offers to delete it.
void ReadGradeFileScreen(Zeva& z);
void WriteGradeFileScreen(Zeva& z);

// The plain grade files of the folder that have an encrypted copy beside
// them, and the screen that deletes one of them (offered while encryption
// is on).
std::vector<std::filesystem::path> PlainGradeFilesWithCopy(Zeva& z);
void DeletePlainGradeFileScreen(Zeva& z);

}  // namespace zeva::gradebook
