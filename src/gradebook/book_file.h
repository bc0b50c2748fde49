// SPDX-License-Identifier: GPL-3.0-or-later
// The grade book's file in the program: opening, writing after each change,
// the question when another program changed it, the rescue.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "gradebook/layer.h"
#include "app/zeva.h"
#include "core/gradebook.h"

namespace zeva::gradebook {

// A grade-book file is a few hundred kilobytes at most; a larger one is
// refused before it is read.
inline constexpr size_t kMaxBookFileBytes = 16 << 20;

// Reads the book at path (run-time errors as ParseGradeBook, 7 for a file
// too large); nothing in z changes when it fails.
GradeBook ReadBook(const std::filesystem::path& path);

// Makes the book at path the open one.
void OpenBook(Zeva& z, const std::filesystem::path& path);

// No book open any more.
void CloseBook(Zeva& z);

// True when the open book holds a change not yet written.
bool BookChanged(const Zeva& z);

// Writes the open book to its file when it changed. When another program
// changed the file since it was read or written here, asks first; "n"
// keeps the change in memory only (said on the screen). Run-time errors of
// the write go to the error box, the book in memory stays as it is.
void WriteBook(Zeva& z);

// The file name a new book gets from its title: "7b_Mathematik_2026-27.notenbuch".
std::string BookFileName(const GradeBook& book);

// Where the program ends without asking: an unsaved book goes to the first
// free RETTUNG.notenbuch, RETTUNG2.notenbuch, ... in z.dir, with what was
// typed and not taken beside it in words (RETTUNG.notenbuch.txt); written
// also for those words alone. The file written in *written. Never throws.
bool RescueBook(Zeva& z, std::filesystem::path* written = nullptr) noexcept;

// A value typed into a cell of the book and refused, for the words beside
// the book's rescue (UTF-8 lines).
void SetAsideBookWords(std::string words);

// The question before the program ends or another book is opened while
// the open one holds a change not written.
std::string BookNotSavedQuestion(std::string_view doing);

// Lets the open book go (Beenden, another book opened): a change not yet
// written is written now, asking first where another program changed the
// file; one still not written is asked for with BookNotSavedQuestion(doing),
// and "j" keeps it in a rescue file, which is named. False when the
// teacher stays.
bool LetBookGo(Zeva& z, std::string_view doing);

// Whether the grid or the report grades run, and whether a cell there
// holds a value typed and not yet taken, which the end of the program takes
// as Enter would.
bool BookEntryOpen();
bool BookEntryTyped();

// Marks the grid or the report grades while they run; typed is the cell's
// text.
class BookEntry {
 public:
  explicit BookEntry(const std::string& typed);
  ~BookEntry();
  BookEntry(const BookEntry&) = delete;
  BookEntry& operator=(const BookEntry&) = delete;
};

// Whether name (a file name, also with ".age") is one of the names
// RescueBook writes: RETTUNG.notenbuch, RETTUNG2.notenbuch, ...
bool IsBookRescueName(std::string_view name);

// At start: the rescue files of grade books an earlier run left, named.
void BookRescueNotice(Zeva& z);

// The title screen's line: "Notenbuch: 7b Mathematik 2026/27 (F2)" (CP437),
// "F2: Notenbuch" while none is open.
std::string OpenBookLine(const Zeva& z);

}  // namespace zeva::gradebook
