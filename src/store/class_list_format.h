// SPDX-License-Identifier: GPL-3.0-or-later
// Class lists from the school office: the names of a class read from the
// bytes of a text or CSV file (bytes in, names out).
//
// One student a line, as "Nachname;Vorname" (also with a tab or a comma
// between the fields, quoted as CSV quotes), "Nachname, Vorname" or
// "Vorname Nachname"; a field of a whole name is split at its comma (after
// its quotes are taken off) or else into words. UTF-8 (with or without
// byte-order mark), UTF-16 with a byte-order mark, Windows-1252 and CP437
// are told apart by their bytes. A first line of column titles
// ("Nachname;Vorname", "Name;Klasse", "Nr.;Klasse;Schüler", ...) is skipped
// and tells which columns hold the names; a column titled as something else
// (Klasse, Geburtsdatum, Geschlecht, ...) never does. Without titles, the
// columns whose fields look like names do (a class, a date, a number or a
// sex does not). Blank lines are skipped. Names are cut to the 20
// characters of the entry form; characters that CP437 cannot hold become
// "?".
//
// Two files of the program itself give names too: its CSV export of the
// results (the students of its table, without the apostrophe that keeps a
// spreadsheet from reading a name as a formula) and a test file (".seq").
// A file that holds control bytes, one whose lines mostly give no names,
// one where neither titles nor contents tell which column holds the names,
// a test file that does not load and a file larger than any class list are
// refused: they give no names at all.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "store/layer.h"

namespace zeva::store {

enum class TextEncoding { Utf8, Utf16, Windows1252, Cp437 };

// What the bytes were read as.
enum class ClassListKind { List, ResultsExport, ExamFile };

// Why a file gives no names.
enum class ClassListRefusal {
  None,
  TooLarge,     // more bytes than kMaxClassListBytes
  NotAList,     // control bytes, or more lines without names than with
  BrokenExamFile,  // laid out as a test file, but it does not load
  NoNameColumn,    // neither the column titles nor the contents tell which column holds the names
};

// The most bytes a class list may have: a class of 36 with every column a
// school office exports, in UTF-16, stays far below.
inline constexpr size_t kMaxClassListBytes = size_t{1} << 20;

struct ClassListName {
  std::string last;   // CP437
  std::string first;  // CP437
};

struct ClassList {
  std::vector<ClassListName> names;
  TextEncoding encoding = TextEncoding::Utf8;
  bool header = false;  // the first line held column titles
  int skipped = 0;      // lines (or students) that are not blank but give no names
  ClassListKind kind = ClassListKind::List;
  ClassListRefusal refusal = ClassListRefusal::None;  // when set, names is empty
};

// Reads the names of a class list file. A name of a list line has a last
// and a first name; a student of a test file or of the export has at least
// one of them.
ClassList ParseClassList(std::string_view bytes);

// The longest name the entry form takes.
inline constexpr size_t kNameLength = 20;

}  // namespace zeva::store
