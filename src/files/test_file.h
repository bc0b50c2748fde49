// Test files: a test stored as ".seq" text, one value a line, CP437, CR LF.
//
// Lines: the four texts (name, topic, date, class); task count, bonus
// points, column count, student count; grade limits 1..5; scale name; the
// maximum points of each column; then per student the first and last name
// and the points of each column. Texts are stored as they are, integers and
// point values as number texts followed by one blank. TotalPoints and the
// point sums are not stored; opening rebuilds them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "testdata/test.h"
#include "testdata/zeva.h"

namespace zeva {

// "Abspeichern einer Datei": asks for a name and writes the test.
void SaveTest(Zeva& z);

// "Einlesen einer Datei": replaces the test in memory by the chosen file.
// A file that cannot be read or checked completely leaves the test and the
// active scale as they were.
void OpenTest(Zeva& z);

// "Löschen einer Datei": deletes the chosen file after asking.
void DeleteTest(Zeva& z);

// The file that holds an unsaved test when the program had to end without
// asking (a signal, the window gone, an error that ends the program).
inline constexpr const char* kRescueName = "RETTUNG.seq";

// True when the test in memory holds something that was neither saved nor
// opened: it is compared in its stored form with the test as last saved or
// opened (at start: the empty test), so every screen that changes the test
// counts without marking anything. The active scale is not counted: it is
// a setting of the moment, not something entered.
bool TestChanged(const Zeva& z);

// Takes the test in memory as saved (after a save or an open).
void KeepTest(Zeva& z);

// Writes the test to kRescueName in z.dir when it has unsaved changes.
// Never throws: it runs on the way out. True when the file was written.
bool WriteRescue(Zeva& z) noexcept;

// The bytes of the file for test t.
std::string TestFileBytes(const TestData& t);

// The number of lines TestFileBytes writes for t.
int TestFileLines(const TestData& t);

// Reads a whole file into a new test, with TotalPoints and every PointSum
// rebuilt. Run-time errors: 62 when the file ends before its counts say,
// 9 for a column count outside 0..12 (what the basic data can enter) or a
// student count outside 0..40, 13 for a number line that holds no number
// text, 6 for a number that does not fit, 11 for a column maximum of 0 or a test
// with students whose TotalPoints is 0 (both would divide by zero later).
TestData ParseTestFile(std::string_view bytes);

// Puts a test read from a file in place of the test in memory; the edit
// buffers of the entry forms stay.
void ReplaceTest(Zeva& z, TestData&& loaded);

}  // namespace zeva
