// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/exam_extras.h"

#include <algorithm>
#include <string_view>

#include "base/cp437.h"
#include "base/error.h"
#include "core/point_text.h"
#include "store/extras_lines.h"

namespace zeva::store {

namespace {

// In tenths this is 3276.7 points, the largest value an int16_t holds.
constexpr int kMaxTenths = 32767;

// "12" or "12.5": a value in tenths, read exactly.
int TenthsOfWord(std::string_view word) {
  // Exactly one digit must follow the point: in "12.5" it stands at index 2 and 2 + 2 equals the
  // size 4, while "12." and "12.55" are refused as a type mismatch.
  const size_t point = word.find('.');
  if (point == std::string_view::npos) {
    const int whole = ExtrasNumber(word);
    // Checked before the multiplication, so that a huge number ends in the overflow error and not
    // in an overflowing int.
    if (whole > kMaxTenths / 10) Fail(kErrOverflow);
    return whole * 10;
  }
  if (point + 2 != word.size()) Fail(kErrTypeMismatch);
  const int whole = ExtrasNumber(word.substr(0, point));
  const int tenth = ExtrasNumber(word.substr(point + 1));
  if (whole > kMaxTenths / 10) Fail(kErrOverflow);
  const int value = whole * 10 + tenth;
  // The check on the whole part lets 3276 through with any tenth, so the sum needs its own:
  // "3276.7" gives 32767 and passes, "3276.8" gives 32768 and fails.
  if (value > kMaxTenths) Fail(kErrOverflow);
  return value;
}

// Turns a word into a 1-based student or column number. 0 is refused, and with a count of 0 every
// number is.
int Index(std::string_view word, int count) {
  const int index = ExtrasNumber(word);
  if (index < 1 || index > count) Fail(kErrSubscript);
  return index;
}

// An identity: 16 hexadecimal digits, not all 0.
StudentId IdOfWord(std::string_view word) {
  // The length is fixed and only lower-case digits pass, which is the form IdText writes, so an
  // identity has a single spelling in the file.
  if (word.size() != 16) Fail(kErrTypeMismatch);
  StudentId id = 0;
  for (const char ch : word) {
    int digit = 0;
    if (ch >= '0' && ch <= '9') digit = ch - '0';
    else if (ch >= 'a' && ch <= 'f') digit = ch - 'a' + 10;
    else Fail(kErrTypeMismatch);
    // Each digit moves the earlier ones up by four bits: after "1", an "f" gives 1 * 16 + 15 = 31.
    id = id << 4 | static_cast<StudentId>(digit);
  }
  // 0 stands for "no identity" in the test, so it cannot be given as one.
  if (id == 0) Fail(kErrTypeMismatch);
  return id;
}

std::string IdText(StudentId id) {
  std::string text(16, '0');
  // Filled from the last digit backwards, lowest four bits first; places not reached by a small
  // value keep a "0", so the text has 16 digits as IdOfWord demands.
  for (int i = 15; i >= 0; --i, id >>= 4) text[static_cast<size_t>(i)] = "0123456789abcdef"[id & 15];
  return text;
}

}  // namespace

std::string NoteWords(std::string_view utf8) {
  std::string words;
  // The bound includes the size itself, so a text that ends in \n keeps its empty last line, and
  // an empty text passes once and gives an empty result.
  for (size_t from = 0; from <= utf8.size();) {
    const size_t end = std::min(utf8.find('\n', from), utf8.size());
    if (from > 0) words += '\n';
    words += Utf8ToCp437(utf8.substr(from, end - from));
    from = end + 1;
  }
  return words;
}

// 125 tenths give 134 / 10 = 13, while 120 give 129 / 10 = 12: a maximum that is already whole is
// not raised.
int WholeMaximum(int tenths) { return (tenths + 9) / 10; }

std::string ExamExtrasBytes(const ExamExtras& extras) {
  if (extras.Empty()) return {};
  std::string out;
  auto line = [&](const std::string& text) {
    out += text;
    out += "\r\n";
  };
  out += ExtrasMarkerLine();
  for (const auto& [student, mark] : extras.Marks) {
    if (mark == StudentMark::Absent) line("fehlt " + std::to_string(student));
    if (mark == StudentMark::Unmarked) line("ohne-punkte " + std::to_string(student));
  }
  for (const auto& [student, id] : extras.Ids) line("kennung " + std::to_string(student) + " " + IdText(id));
  for (const auto& [column, tenths] : extras.MaxTenths)
    line(std::string("maximum ").append(std::to_string(column)).append(" ").append(TenthsText(tenths, kExtrasStyle)));
  // Whole grades get no line, since the reader starts from them. The same holds for a tendency
  // rule whose line is empty: the reader then keeps the default rule.
  if (extras.System == GradingSystem::Tendency) {
    line("notensystem tendenz");
    if (const std::string rule = TendencyLine(extras.Tendency); !rule.empty()) line(rule);
  }
  if (extras.System == GradingSystem::Points) {
    line("notensystem punkte");
    line(PointsKeyLine(extras.Key));
  }
  if (!extras.Subject.empty()) line("fach " + extras.Subject);
  for (const std::string& unknown : extras.Unknown) line(unknown);
  return out;
}

namespace {

// What a set-aside line of a word leaves in force.
const char* InsteadOf(std::string_view word) {
  if (word == "maximum") return "\nes gilt die ganze Zahl der Zeile davor";
  if (word == "notensystem") return "\nes gelten ganze Noten";
  if (word == "notenpunkte") return "\nes gilt der Standardschl\u00fcssel der Notenpunkte";
  if (word == "tendenz") return "\nes gilt: Tendenz aus";
  return "";
}

const char* WhyRefused(int code) {
  switch (code) {
    case kErrSubscript: return "Nummer au\u00dferhalb des Tests";
    case kErrOverflow: return "Wert au\u00dferhalb des Bereichs";
    default: return "nicht lesbar";
  }
}

// The line of the block at index i, read into extras; run-time errors as
// the words' rules say.
void ReadLine(ExamExtras& extras, const std::string& text, int columns, int students) {
  // The words are views into text, which the "fach" branch relies on when it measures how far its
  // word is from the start of the line.
  const auto words = ExtrasWords(text);
  const std::string_view word = words.empty() ? std::string_view{} : words[0];
  if (word == "fehlt" || word == "ohne-punkte") {
    if (words.size() != 2) Fail(kErrTypeMismatch);
    const int student = Index(words[1], students);
    extras.Marks[student] = word == "fehlt" ? StudentMark::Absent : StudentMark::Unmarked;
  } else if (word == "kennung") {
    if (words.size() != 3) Fail(kErrTypeMismatch);
    const int student = Index(words[1], students);
    const StudentId id = IdOfWord(words[2]);
    // The same identity repeated for the same student passes; only a second student with it is
    // refused, and the student read first keeps it.
    for (const auto& [other, known] : extras.Ids)
      if (known == id && other != student) Fail(kErrTypeMismatch);  // two children are never one
    extras.Ids[student] = id;
  } else if (word == "maximum") {
    if (words.size() != 3) Fail(kErrTypeMismatch);
    const int column = Index(words[1], columns);
    const int tenths = TenthsOfWord(words[2]);
    // "maximum 2 0" is a readable number but outside the range, hence the overflow error and its
    // wording in the note.
    if (tenths < 1) Fail(kErrOverflow);
    extras.MaxTenths[column] = tenths;
  } else if (word == "notensystem") {
    if (words.size() != 2) Fail(kErrTypeMismatch);
    if (words[1] == "tendenz")
      extras.System = GradingSystem::Tendency;
    else if (words[1] == "punkte")
      extras.System = GradingSystem::Points;
    else if (words[1] == "ganze")
      extras.System = GradingSystem::Whole;
    else
      Fail(kErrTypeMismatch);
  } else if (word == "notenpunkte") {
    extras.Key = ParsePointsKeyWords(words);
  } else if (word == "tendenz") {
    extras.Tendency = ParseTendencyWords(words);
  } else if (word == "fach") {
    // The rest of the line after the word and its blanks, as the form
    // takes it: 20 characters at the most.
    std::string_view rest = std::string_view(text).substr(static_cast<size_t>(word.data() - text.data()) + 4);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    // The subject is CP437, one byte a character, so cutting by bytes never splits a character.
    extras.Subject = std::string(rest.substr(0, kSubjectLength));
  } else {
    extras.Unknown.push_back(text);
  }
}

bool Blank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

ExamExtras ParseExamExtras(const std::vector<std::string>& lines, size_t first, int columns, int students,
                           std::vector<FileNote>* notes) {
  ExamExtras extras;
  auto note = [&](size_t i, const std::string& words, bool setAside) {
    if (notes) notes->push_back({static_cast<int>(i + 1), lines[i], NoteWords(words), setAside});
  };
  // Blank lines before the marker do not count: the first line with content decides whether there
  // is a block.
  size_t from = first;
  while (from < lines.size() && Blank(lines[from])) ++from;
  if (from >= lines.size()) return extras;

  const auto marker = ExtrasWords(lines[from]);
  if (marker.empty() || marker[0] != kExtrasMarker) {
    // Another program's lines: passed over, as they always were, but said.
    size_t count = 0;
    // Counts the lines with content from this one on, at least 1. The note quotes the first, so
    // with three such lines it speaks of 2 more.
    for (size_t i = from; i < lines.size(); ++i) count += Blank(lines[i]) ? 0 : 1;
    note(from,
         count == 1 ? "nach dem letzten Sch\u00fcler ohne Kennzeile: nicht gelesen"
                    : "und " + std::to_string(count - 1) + " weitere Zeilen ohne Kennzeile: nicht gelesen",
         true);
    return extras;
  }
  int version = 0;
  // A second word that is no number is treated like a missing one: the version stays 0, and the
  // block is refused below with a note instead of the error leaving this function.
  try {
    if (marker.size() == 2) version = ExtrasNumber(marker[1]);
  } catch (const RuntimeError&) {
    version = 0;
  }
  if (version < 1) {
    note(from, "Kennzeile ohne Fassung: der Block ist nicht gelesen", true);
    return extras;
  }
  if (version > kExtrasVersion)
    note(from, "aus einer sp\u00e4teren Fassung: nur Bekanntes ist gelesen", false);

  for (size_t i = from + 1; i < lines.size(); ++i) {
    if (Blank(lines[i])) continue;
    const size_t unknown = extras.Unknown.size();
    // Each line is read into a copy that replaces extras only on success, so a refused line leaves
    // no trace and the lines before it stay in force.
    ExamExtras read = extras;
    try {
      ReadLine(read, lines[i], columns, students);
    } catch (const RuntimeError& e) {
      // ReadLine fails only in the branches of a known first word, so a line that arrives here has
      // at least that one word.
      const auto words = ExtrasWords(lines[i]);
      note(i, std::string(WhyRefused(e.code())) + ", beiseite gelassen" + InsteadOf(words[0]), true);
      continue;
    }
    extras = std::move(read);
    // A longer list than before the line means that ReadLine kept it as unknown; it is reported
    // but not set aside.
    if (extras.Unknown.size() > unknown) note(i, "unbekannt: bleibt beim Speichern erhalten", false);
  }
  // A key or a rule belongs to its system only: without it, it means
  // nothing and is not written back.
  if (extras.System != GradingSystem::Points) extras.Key = kStandardPointsKey;
  // Done after the last line, so a rule or a key may stand before or after its "notensystem" line.
  if (extras.System != GradingSystem::Tendency) extras.Tendency = TendencyRule{};
  return extras;
}

}  // namespace zeva::store
