// SPDX-License-Identifier: GPL-3.0-or-later
// Grade-book files: JSON (UTF-8) with a format name and a version number,
// so that other tools can read them. One object holds the book:
//
//   {"format": "zeva-notenbuch", "version": 1,
//    "klasse": "7b", "fach": "Mathematik", "schuljahr": "2026/27",
//    "lehrkraft": "...", "halbjahr": 1,
//    "lerngruppe": {"id": 302, "kID": 20, "fachID": 3,    (optional: the learning
//                   "schulnummer": 165432, "lehrerID": 7},  group of the school's
//                                     grade file the book was made from)
//    "regel": {"skala": "noten" | "notenpunkte",
//              "tendenz": "aus" | "0,25" | "0,3" | "1/3",
//              "rundung": "besser" | "schlechter" | "lehrkraft",
//              "jahr": "halbjahre" | "alle", "halbjahresgewichte": [1, 2]},
//    "notenkatalog": ["1", ...],            (optional: allowed report grades)
//    "bereiche": [{"name": ..., "gewicht": 1,
//                  "gewichtBeiWenigen": 1, "wenigeBis": 2}],  (the last two optional)
//    "schueler": [{"id": "s1", "externeId": "", "nachname": ..., "vorname": ...,
//                  "abgegangen": false, "abgangAm": "", "zugangAm": "",
//                  "zeugnisnoten": ["", ""],    (first half-year, year)
//                  "testKennungen": ["0123456789abcdef"]}],  (optional: the identities
//                                     her tests gave her, "kennung" of a test file)
//    "noten": [{"id": "m1", "titel": ..., "datum": ..., "bereich": 0,
//               "halbjahr": 1, "gewicht": 1,
//               "quelle": {"datei": ..., "test": ...,    (only for a test's grades)
//                          "stand": ["Müller, Anna: 2-", ...]},  (what the test gave)
//               "eintraege": {"s1": {"note": "2-", "fehlt": false, "bemerkung": ""}}}]}
//
// Members this program does not know are kept, in their order, and written
// back after the known ones of their object.
#pragma once

#include <string>
#include <string_view>

#include "store/layer.h"
#include "core/gradebook.h"

namespace zeva::store {

inline constexpr const char* kGradeBookFormat = "zeva-notenbuch";
inline constexpr int kGradeBookVersion = 1;
inline constexpr const char* kGradeBookExtension = ".notenbuch";

// The bytes of the file for book (texts CP437 in memory, UTF-8 in the file).
std::string GradeBookBytes(const GradeBook& book);

// Reads a grade-book file. A file that is no JSON, not of this format, of a
// later version, or holds a value of the wrong kind is run-time error 13
// with the reason as its detail (CP437).
GradeBook ParseGradeBook(std::string_view bytes);

}  // namespace zeva::store
