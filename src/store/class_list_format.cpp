// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/class_list_format.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/cp437.h"
#include "base/error.h"
#include "base/fileio.h"
#include "store/exam_file_format.h"

namespace zeva::store {

namespace {

// Windows-1252 at 0x80..0x9F (0 where the code page leaves a byte unused);
// 0xA0..0xFF are the Latin-1 characters of the same value.
constexpr std::array<char32_t, 32> kWindows1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t FromWindows1252(uint8_t b) {
  if (b < 0x80 || b >= 0xA0) return b;
  const char32_t cp = kWindows1252[b - 0x80];
  return cp == 0 ? char32_t{0xFFFD} : cp;
}

// How much a character looks like a letter of a name: the German umlauts
// and ß most, other Latin letters less, everything else not at all.
int LetterWeight(char32_t cp) {
  switch (cp) {
    case U'ä': case U'ö': case U'ü': case U'Ä': case U'Ö': case U'Ü': case U'ß':
      return 2;
    default:
      break;
  }
  if (cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7) return 1;
  return 0;
}

bool IsValidUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const Utf8Step step = DecodeUtf8(bytes);
    if (step.length == 0) return false;
    if (step.cp == 0xFFFD && step.length == 1) return false;
    bytes.remove_prefix(step.length);
  }
  return true;
}

std::string Utf16ToUtf8(std::string_view bytes, bool little) {
  std::string out;
  auto unit = [&](size_t i) -> char32_t {
    const auto lo = static_cast<uint8_t>(bytes[little ? i : i + 1]);
    const auto hi = static_cast<uint8_t>(bytes[little ? i + 1 : i]);
    return static_cast<char32_t>(hi << 8 | lo);
  };
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t cp = unit(i);
    if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < bytes.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;
    AppendUtf8(out, cp);
  }
  return out;
}

// The whole file as UTF-8, and the encoding it was found in.
std::string Decode(std::string_view bytes, TextEncoding& encoding) {
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    encoding = TextEncoding::Utf8;
    bytes.remove_prefix(3);
    return std::string(bytes);
  }
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    encoding = TextEncoding::Utf16;
    return Utf16ToUtf8(bytes.substr(2), bytes[0] == '\xFF');
  }
  if (IsValidUtf8(bytes)) {
    encoding = TextEncoding::Utf8;
    return std::string(bytes);
  }
  // One byte a character: the code page whose reading gives more letters
  // wins (the umlauts of one are symbols or box lines in the other).
  int cp437 = 0, windows = 0;
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x80) continue;
    cp437 += LetterWeight(Cp437ToUnicode(b));
    windows += LetterWeight(FromWindows1252(b));
  }
  encoding = cp437 > windows ? TextEncoding::Cp437 : TextEncoding::Windows1252;
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x80)
      out += c;  // ASCII, the line ends included, in both
    else
      AppendUtf8(out, encoding == TextEncoding::Cp437 ? Cp437ToUnicode(b) : FromWindows1252(b));
  }
  return out;
}

std::string Trim(std::string_view s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string_view::npos) return {};
  const size_t b = s.find_last_not_of(" \t");
  return std::string(s.substr(a, b - a + 1));
}

// One field of a line as CSV has it, from i up to the separator or the end
// of the line (where it returns), into field unless that is null. A field
// that starts with a quote (after blanks) runs to its closing quote and may
// hold the separator; a doubled quote in it stands for one, and what
// follows the closing quote up to the separator is kept. A quote inside an
// unquoted field is an ordinary character. Without a separator (0) the
// line is one field.
size_t ReadField(std::string_view line, size_t i, char sep, std::string* field) {
  auto keep = [&](char c) {
    if (field != nullptr) *field += c;
  };
  size_t start = i;
  while (start < line.size() && line[start] == ' ') ++start;
  if (start < line.size() && line[start] == '"') {
    for (i = start + 1; i < line.size(); ++i) {
      if (line[i] != '"') {
        keep(line[i]);
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        keep('"');
        ++i;
      } else {
        ++i;
        break;
      }
    }
  }
  for (; i < line.size() && (sep == 0 || line[i] != sep); ++i) keep(line[i]);
  return i;
}

// The fields of a line, each without the blanks around it.
std::vector<std::string> SplitFields(std::string_view line, char sep) {
  std::vector<std::string> fields;
  for (size_t i = 0;; ++i) {  // ++i: past the separator
    std::string field;
    i = ReadField(line, i, sep, &field);
    fields.push_back(Trim(field));
    if (i >= line.size()) return fields;
  }
}

// The separator of a line: ";" before a tab before ",", outside quoted
// fields; 0 when the line is one field.
char SeparatorOf(std::string_view line) {
  for (char sep : {';', '\t', ','})
    if (ReadField(line, 0, sep, nullptr) < line.size()) return sep;
  return 0;
}

// The separator of a file without column titles: the first of ";", tab and
// "," that any line has.
char SeparatorOfLines(const std::vector<std::string>& lines) {
  constexpr std::string_view kOrder(";\t,");
  size_t best = kOrder.size();
  for (const std::string& line : lines) {
    const char sep = SeparatorOf(line);
    if (sep != 0) best = std::min(best, kOrder.find(sep));
    if (best == 0) break;
  }
  return best < kOrder.size() ? kOrder[best] : 0;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // The capital umlauts in UTF-8 (Ä, Ö, Ü) are 0x20 below the small ones.
  for (size_t i = 0; i + 1 < out.size(); ++i)
    if (out[i] == '\xC3' && (out[i + 1] == '\x84' || out[i + 1] == '\x96' || out[i + 1] == '\x9C'))
      out[i + 1] = static_cast<char>(out[i + 1] + 0x20);
  return out;
}

std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> words;
  std::string word;
  for (char c : s) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// What a column title says the column holds.
enum class Title {
  None,   // a title this reader does not know
  Last,   // last names
  First,  // first names
  Name,   // last names beside a column of first names, whole names without one
  Whole,  // whole names, titled with both ("Nachname, Vorname")
  Other,  // no names: a column a school office exports beside them
};

struct ColumnTitle {
  Title title = Title::None;
  bool lastFirst = false;  // Whole: a name without a comma has its last name first
};

Title WordTitle(std::string_view lowered) {
  static constexpr std::string_view kLast[] = {"nachname", "nachnamen", "familienname", "zuname"};
  static constexpr std::string_view kFirst[] = {"vorname", "vornamen", "rufname"};
  static constexpr std::string_view kName[] = {
      "name",        "schüler",     "schülerin",   "schueler",        "schuelerin",        "schülername",
      "schuelername", "schüler/in", "schüler/-in", "schüler(in)",     "schülerin/schüler", "schüler/schülerin",
      "schüler*in",  "schüler:in",  "schülerinnen"};
  static constexpr std::string_view kOther[] = {
      "nr",         "nr.",           "lfd. nr.",     "lfd.nr.",  "lfd. nr", "lfd nr",     "nummer",
      "klasse",     "kl.",           "jahrgang",     "jahrgangsstufe",      "stufe",      "geschlecht",
      "m/w",        "geburtsdatum",  "geb.-datum",   "geb. datum",          "geb.datum",  "geburtstag",
      "geboren am", "religion",      "konfession",   "straße",   "strasse", "plz",        "wohnort",
      "telefon",    "e-mail",        "email",        "staatsangehörigkeit", "bemerkung",  "bemerkungen",
      "schüler-id", "schülernummer", "eintritt",     "eintrittsdatum"};
  for (std::string_view w : kLast)
    if (lowered == w) return Title::Last;
  for (std::string_view w : kFirst)
    if (lowered == w) return Title::First;
  for (std::string_view w : kName)
    if (lowered == w) return Title::Name;
  for (std::string_view w : kOther)
    if (lowered == w) return Title::Other;
  return Title::None;
}

ColumnTitle TitleOf(std::string_view field) {
  std::string f = Lower(Trim(field));
  const Title t = WordTitle(f);
  if (t != Title::None) return {t};
  // Both names in one title: "Vorname Nachname", "Nachname, Vorname".
  std::replace(f.begin(), f.end(), ',', ' ');
  const std::vector<std::string> words = Words(f);
  if (words.size() != 2) return {};
  const Title a = WordTitle(words[0]), b = WordTitle(words[1]);
  const bool aLast = a == Title::Last || a == Title::Name, bLast = b == Title::Last || b == Title::Name;
  if (a == Title::First && bLast) return {Title::Whole, false};
  if (aLast && b == Title::First) return {Title::Whole, true};
  return {};
}

bool IsNumber(std::string_view s) {
  const std::string t = Trim(s);
  return !t.empty() && t.find_first_not_of("0123456789.") == std::string::npos;
}

// Whether a field looks like a name: at least two letters and more letters
// than digits, which a class ("7b"), a date, a number or a sex ("w") has not.
bool LooksLikeName(std::string_view utf8) {
  int letters = 0, digits = 0;
  for (char c : utf8) {
    const auto b = static_cast<uint8_t>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || b >= 0xC0)  // 0xC0..: a character beyond ASCII
      ++letters;
    else if (c >= '0' && c <= '9')
      ++digits;
  }
  return letters >= 2 && letters > digits;
}

// A name as the entry form holds it: CP437, no control characters, single
// blanks, at most 20 characters.
std::string FormName(std::string_view utf8) {
  // A no-break space counts as a blank.
  std::string text;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\xC2' && i + 1 < utf8.size() && utf8[i + 1] == '\xA0') {
      text += ' ';
      ++i;
    } else {
      text += utf8[i];
    }
  }
  std::string cp;
  for (char c : Utf8ToCp437(text)) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x20 || b == 0x7F) c = ' ';
    if (c == ' ' && (cp.empty() || cp.back() == ' ')) continue;
    cp += c;
  }
  if (cp.size() > kNameLength) cp.resize(kNameLength);
  while (!cp.empty() && cp.back() == ' ') cp.pop_back();
  return cp;
}

bool StartsLowerCase(const std::string& word) { return !word.empty() && word[0] >= 'a' && word[0] <= 'z'; }

// Words of a name, split into its first and last name: "Vorname Nachname"
// (the last word, with the lower-case words before it that belong to it:
// "Ludwig van Beethoven"), or with lastFirst "Nachname Vorname" (the first
// word, with the lower-case words before it: "van Beethoven Ludwig").
bool SplitWords(std::string_view text, bool lastFirst, std::string& first, std::string& last) {
  const std::vector<std::string> words = Words(text);
  if (words.size() < 2) return false;
  size_t start = words.size() - 1;  // the first word of the second part
  if (lastFirst) {
    start = 0;
    while (start + 2 < words.size() && StartsLowerCase(words[start])) ++start;
    ++start;
  } else {
    while (start > 1 && StartsLowerCase(words[start - 1])) --start;
  }
  std::string front, back;
  for (size_t i = 0; i < words.size(); ++i) {
    std::string& into = i < start ? front : back;
    if (!into.empty()) into += ' ';
    into += words[i];
  }
  first = lastFirst ? back : front;
  last = lastFirst ? front : back;
  return true;
}

// A whole name in one field: "Nachname, Vorname", otherwise its words.
bool SplitWhole(std::string_view text, bool lastFirst, std::string& first, std::string& last) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return SplitWords(text, lastFirst, first, last);
  if (text.find(',', comma + 1) != std::string_view::npos) return false;
  last = Trim(text.substr(0, comma));
  first = Trim(text.substr(comma + 1));
  return true;
}

// The fields of a line, each without the blanks around it, split at the
// line's own separator.
std::vector<std::string> LineFields(std::string_view rawLine) {
  const std::string line = Trim(rawLine);
  return SplitFields(line, SeparatorOf(line));
}

bool IsBlank(const std::vector<std::string>& fields) {
  return std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return f.empty(); });
}

// Where the lines of a list hold the names.
struct NameColumns {
  int last = 0, first = 1;  // a column each ...
  int whole = -1;           // ... or, when set, one column of whole names
  bool lastFirst = false;   // whole names without a comma have the last name first
  bool unknown = false;     // nothing tells which columns hold the names
};

using Rows = std::vector<std::vector<std::string>>;

// The columns whose fields look like names in more than half of the lines
// with more than one field, of the columns that may hold names.
template <typename May>
std::vector<int> NameLikeColumns(const Rows& rows, May may) {
  std::vector<int> like;
  int lines = 0;
  for (const std::vector<std::string>& fields : rows) {
    if (fields.size() < 2) continue;
    ++lines;
    if (like.size() < fields.size()) like.resize(fields.size());
    for (size_t i = 0; i < fields.size(); ++i)
      if (LooksLikeName(fields[i])) ++like[i];
  }
  std::vector<int> columns;
  for (size_t i = 0; i < like.size(); ++i)
    if (like[i] * 2 > lines && may(i)) columns.push_back(static_cast<int>(i));
  return columns;
}

// The name columns of a list with column titles: those the titles name, or
// else the one untitled column whose fields look like names.
NameColumns ColumnsOfTitles(const std::vector<std::string>& titlesLine, const Rows& rows) {
  std::vector<ColumnTitle> titles;
  for (const std::string& f : titlesLine) titles.push_back(TitleOf(f));
  int last = -1, name = -1, first = -1;
  std::vector<int> named;  // the columns titled with a name
  for (size_t i = 0; i < titles.size(); ++i) {
    const Title t = titles[i].title;
    if (t == Title::None || t == Title::Other) continue;
    named.push_back(static_cast<int>(i));
    int* slot = t == Title::Last ? &last : t == Title::First ? &first : t == Title::Name ? &name : nullptr;
    if (slot != nullptr && *slot < 0) *slot = static_cast<int>(i);
  }
  NameColumns c;
  if (first >= 0 && (last >= 0 || name >= 0)) {
    c.last = last >= 0 ? last : name;
    c.first = first;
    return c;
  }
  std::vector<int> whole = named;
  if (whole.empty())
    whole = NameLikeColumns(rows, [&](size_t i) { return i >= titles.size() || titles[i].title == Title::None; });
  if (whole.size() != 1) {
    c.unknown = true;
    return c;
  }
  c.whole = whole[0];
  if (static_cast<size_t>(c.whole) < titles.size()) c.lastFirst = titles[static_cast<size_t>(c.whole)].lastFirst;
  return c;
}

// The name columns of a list without titles, from what its fields look like:
// two columns are "Nachname;Vorname", one holds whole names, none gives no
// names. A list whose lines are mostly one field each reads its other lines
// as "Nachname;Vorname".
NameColumns ColumnsOfContents(const Rows& rows) {
  NameColumns c;
  const auto split = std::count_if(rows.begin(), rows.end(), [](const auto& fields) { return fields.size() > 1; });
  if (split * 2 <= static_cast<std::ptrdiff_t>(rows.size())) return c;
  const std::vector<int> like = NameLikeColumns(rows, [](size_t) { return true; });
  if (like.size() == 1) {
    c.whole = like[0];
  } else if (like.size() == 2) {
    c.last = like[0];
    c.first = like[1];
  } else if (like.size() > 2) {
    c.unknown = true;
  } else {
    c.last = c.first = -1;  // no column of names: only the lines of one field give any
  }
  return c;
}

// The names of one line: a line of one field is a whole name.
bool NamesOfLine(const std::vector<std::string>& fields, const NameColumns& c, std::string& last,
                 std::string& first) {
  auto field = [&](int i) -> const std::string* {
    return i >= 0 && static_cast<size_t>(i) < fields.size() ? &fields[static_cast<size_t>(i)] : nullptr;
  };
  if (fields.size() == 1) return SplitWhole(fields[0], c.lastFirst, first, last);
  if (c.whole >= 0) return field(c.whole) != nullptr && SplitWhole(*field(c.whole), c.lastFirst, first, last);
  if (field(c.last) != nullptr) last = *field(c.last);
  if (field(c.first) != nullptr) first = *field(c.first);
  return true;
}

// A class list: one name a line, perhaps under a line of column titles.
void ReadListLines(const std::vector<std::string>& allLines, ClassList& list) {
  std::vector<std::string> lines;
  for (const std::string& line : allLines)
    if (!IsBlank(LineFields(line))) lines.push_back(Trim(line));
  if (lines.empty()) return;

  const std::vector<std::string> head = LineFields(lines.front());
  list.header = std::any_of(head.begin(), head.end(), [](const std::string& f) { return TitleOf(f).title != Title::None; });
  // A list with titles has their separator, or none at all when the titles
  // are one field: then a comma is the one between last and first name.
  const char sep = list.header ? SeparatorOf(lines.front()) : SeparatorOfLines(lines);
  Rows rows;
  for (size_t i = list.header ? 1 : 0; i < lines.size(); ++i) rows.push_back(SplitFields(lines[i], sep));
  const NameColumns columns = list.header ? ColumnsOfTitles(head, rows) : ColumnsOfContents(rows);
  if (columns.unknown) {
    list.refusal = ClassListRefusal::NoNameColumn;
    return;
  }

  for (const std::vector<std::string>& fields : rows) {
    std::string last, first;
    if (!NamesOfLine(fields, columns, last, first)) {
      ++list.skipped;
      continue;
    }
    last = FormName(last);
    first = FormName(first);
    if (last.empty() || first.empty()) {
      ++list.skipped;
      continue;
    }
    list.names.push_back({last, first});
  }
}

// A student of one of the program's own files: one of the names may be
// empty, as the entry form allows.
void AddStudent(ClassList& list, std::string_view lastUtf8, std::string_view firstUtf8) {
  std::string last = FormName(lastUtf8), first = FormName(firstUtf8);
  if (last.empty() && first.empty()) {
    ++list.skipped;
    return;
  }
  list.names.push_back({std::move(last), std::move(first)});
}

// The program's CSV export starts with the name of the test.
bool IsResultsExport(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    const std::vector<std::string> fields = LineFields(line);
    if (!IsBlank(fields)) return fields[0] == "Name der Arbeit";
  }
  return false;
}

// A name of the export without the apostrophe the export puts before a text
// a spreadsheet would read as a formula, and without the formula ="10" it
// writes for a text a spreadsheet would read as a number.
std::string_view Unguarded(std::string_view field) {
  if (field.size() >= 2 && field[0] == '\'' && std::string_view("=+-@\t\r").find(field[1]) != std::string_view::npos)
    field.remove_prefix(1);
  else if (field.size() >= 3 && field.starts_with("=\"") && field.ends_with('"') &&
           field.substr(2, field.size() - 3).find('"') == std::string_view::npos)
    field = field.substr(2, field.size() - 3);
  return field;
}

// The export's table: the row of column titles, the row of the obtainable
// points, then one row per student up to the first blank row.
void ReadExportLines(const std::vector<std::string>& lines, ClassList& list) {
  size_t i = 0;
  for (; i < lines.size(); ++i) {
    const std::vector<std::string> fields = LineFields(lines[i]);
    if (fields.size() >= 3 && fields[0] == "Nr." && fields[1] == "Nachname" && fields[2] == "Vorname") break;
  }
  list.header = i < lines.size();
  for (++i; i < lines.size(); ++i) {
    const std::vector<std::string> fields = LineFields(lines[i]);
    if (IsBlank(fields)) break;
    if (fields.size() >= 2 && fields[0].empty() && fields[1] == "erreichbare Punkte") continue;
    if (fields.size() < 3 || !IsNumber(fields[0])) {
      ++list.skipped;
      continue;
    }
    AddStudent(list, Unguarded(fields[1]), Unguarded(fields[2]));
  }
}

// Lines 5 to 8 of a test file are its counts: whole numbers.
bool LaidOutAsExamFile(std::string_view bytes) {
  const std::vector<std::string> lines = SplitLines(bytes);
  if (lines.size() < 14) return false;
  for (size_t i = 4; i < 8; ++i) {
    std::string n = Trim(lines[i]);
    if (n.starts_with('-')) n.erase(0, 1);
    if (n.empty() || n.find_first_not_of("0123456789") != std::string_view::npos) return false;
  }
  return true;
}

// Control characters other than the tab, the line and page ends and the
// Ctrl-Z that ends old text files: a file of a program, not a text.
bool HasControlCharacters(std::string_view utf8) {
  while (!utf8.empty()) {
    const Utf8Step step = DecodeUtf8(utf8);
    const char32_t cp = step.cp;
    if ((cp < 0x20 && cp != '\t' && cp != '\r' && cp != '\n' && cp != '\f' && cp != 0x1A) ||
        (cp >= 0x7F && cp < 0xA0))
      return true;
    utf8.remove_prefix(step.length > 0 ? step.length : 1);
  }
  return false;
}

ClassList Refused(ClassList list, ClassListRefusal why) {
  list.names.clear();
  list.refusal = why;
  return list;
}

}  // namespace

ClassList ParseClassList(std::string_view bytes) {
  ClassList list;
  if (bytes.size() > kMaxClassListBytes) return Refused(list, ClassListRefusal::TooLarge);

  // A test file: CP437, its students in the order of entry.
  Exam test;
  bool loaded = false;
  try {
    test = ParseExamFile(bytes);
    loaded = true;
  } catch (const RuntimeError&) {
  }
  if (loaded || LaidOutAsExamFile(bytes)) {
    list.kind = ClassListKind::ExamFile;
    list.encoding = TextEncoding::Cp437;
    if (!loaded) return Refused(list, ClassListRefusal::BrokenExamFile);
    for (int s = 1; s <= test.StudentCount; ++s)
      AddStudent(list, Cp437ToUtf8(test.LastName[s]), Cp437ToUtf8(test.FirstName[s]));
    return list;
  }

  const std::string text = Decode(bytes, list.encoding);
  if (HasControlCharacters(text)) return Refused(list, ClassListRefusal::NotAList);
  const std::vector<std::string> lines = SplitLines(text);
  if (IsResultsExport(lines)) {
    list.kind = ClassListKind::ResultsExport;
    ReadExportLines(lines, list);
    return list;
  }
  ReadListLines(lines, list);
  if (list.refusal != ClassListRefusal::None) return Refused(list, list.refusal);
  if (list.skipped > static_cast<int>(list.names.size()) && !list.names.empty())
    return Refused(list, ClassListRefusal::NotAList);
  return list;
}

}  // namespace zeva::store
