// SPDX-License-Identifier: GPL-3.0-or-later
// The screens of the test files: saving, opening, deleting, and what is
// known of unsaved changes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "files/layer.h"
#include "core/exam.h"
#include "app/zeva.h"
#include "store/exam_file_format.h"

namespace zeva::files {

// A test file is a few kilobytes; one larger than this is no test file and
// is refused before it is read.
inline constexpr size_t kMaxExamFileBytes = 1 << 20;
inline constexpr const char* kTooLargeWords = "Datei zu groß für eine Testdatei (über 1 MB)";

// "Abspeichern einer Datei": asks for a name and writes the test.
void SaveTest(Zeva& z);

// "Einlesen einer Datei": replaces the test in memory by the chosen file.
// A file that cannot be read or checked completely leaves the test and the
// active scale as they were.
void OpenTest(Zeva& z);
// Reads the test file path as "Einlesen einer Datei" does with the file
// chosen (a test given on the command line).
void OpenTestFile(Zeva& z, const std::filesystem::path& path);

// "Löschen einer Datei": deletes the chosen file after asking.
void DeleteTest(Zeva& z);

// The file that holds an unsaved test when the program had to end without
// asking (a signal, the window gone, an error that ends the program).
inline constexpr const char* kRescueName = "RETTUNG.seq";

// True when the test in memory holds something that was neither saved nor
// opened: it is compared in its stored form with the test as last saved or
// opened (at start: the empty test), so every screen that changes the test
// counts without marking anything. Before the first save or open a scale
// chosen for an empty test does not count; after it, the scale is part of
// the saved test and a change of it counts.
bool ExamChanged(const Zeva& z);

// "Neue Arbeit": after the question for an unsaved test, an empty test in
// memory; the students' names are kept when the user wants them (as
// students without points yet).
void NewTest(Zeva& z);

// What the title screen says is loaded: "Test: NAME.seq" or "neuer Test",
// with ", geändert" while it is unsaved (CP437).
std::string LoadedTestLine(const Zeva& z);

// Takes the test in memory as saved (after a save or an open).
void KeepExam(Zeva& z);

// The names a rescue file may take: kRescueName, then RETTUNG2.seq up to
// RETTUNG9.seq, so that a rescue never replaces an earlier one.
std::string RescueName(int n);
inline constexpr int kRescueNames = 9;

// The rescue files in dir, in the order of their names (RETTUNG.seq first).
std::vector<std::filesystem::path> Rescues(const std::filesystem::path& dir);

// Writes the test to the first free rescue name in z.dir when it has unsaved
// changes. What forms held that could not go into the test (the drafts set
// aside) is written in words beside it, in the rescue's name with ".txt"
// (UTF-8), and makes a rescue even of a test without changes.
// Never throws: it runs on the way out. True when the file was written.
// When the working folder cannot take the file, it goes to the home folder.
bool WriteRescue(Zeva& z) noexcept;

// The notice of what opening the file `name` did not take as it stands
// (CP437 lines that fit the notice box).
std::vector<std::string> FileNoteLines(const std::string& name, const std::vector<store::FileNote>& notes);

// The file of words beside a rescue file, whether or not it is there.
std::filesystem::path SetAsideFile(const std::filesystem::path& rescue);

// What the program says on standard error when it has ended after a rescue
// that did not go to the working folder (where it went, or why it failed);
// empty otherwise. UTF-8.
const std::string& RescueMessage();

// Where a rescue goes that the working folder cannot take: the user's
// profile (home) folder; empty when there is none.
std::filesystem::path RescueHome();

}  // namespace zeva::files
