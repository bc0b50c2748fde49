// SPDX-License-Identifier: GPL-3.0-or-later
// Class lists from the school office: the names of a class taken from a
// text or CSV file into the test.
//
// One student a line, as "Nachname;Vorname" (also with a tab or a comma
// between the fields, quoted as CSV quotes), "Nachname, Vorname" or
// "Vorname Nachname". UTF-8 (with or without byte-order mark), UTF-16 with
// a byte-order mark, Windows-1252 and CP437 are told apart by their bytes.
// A first line of column titles ("Nachname;Vorname", "Name, Vorname", ...)
// is skipped and tells which column holds which name; blank lines are
// skipped. Names are cut to the 20 characters of the entry form; characters
// that CP437 cannot hold become "?".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/zeva.h"

namespace zeva {

enum class TextEncoding { Utf8, Utf16, Windows1252, Cp437 };

struct ClassListName {
  std::string last;   // CP437
  std::string first;  // CP437
};

struct ClassList {
  std::vector<ClassListName> names;
  TextEncoding encoding = TextEncoding::Utf8;
  bool header = false;  // the first line held column titles
  int skipped = 0;      // lines that are not blank but give no two names
};

// Reads the names of a class list file.
ClassList ParseClassList(std::string_view bytes);

// The longest name the entry form takes.
inline constexpr size_t kNameLength = 20;

// "Eingabe / Klassenliste einlesen": picks a ".txt" or ".csv" file of the
// folder and adds its names as students without points. Refuses without
// basic data, with a file without names, and with more names than there is
// room for; asks before adding to students already there.
void ImportClassList(Zeva& z);

}  // namespace zeva
