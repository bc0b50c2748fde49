// SPDX-License-Identifier: GPL-3.0-or-later
// The grade book's file in the program: opening, writing after each change,
// the question when another program changed it, the rescue.
#pragma once

#include <filesystem>
#include <string>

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
// free RETTUNG.notenbuch, RETTUNG2.notenbuch, ... in z.dir. Never throws.
bool RescueBook(Zeva& z) noexcept;

// The title screen's line: "Notenbuch: 7b Mathematik 2026/27 (F2)" (CP437),
// "F2: Notenbuch" while none is open.
std::string OpenBookLine(const Zeva& z);

}  // namespace zeva::gradebook
