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

// The separator of a line: ";" before a tab before ",", outside quotes.
char SeparatorOf(std::string_view line) {
  bool quoted = false;
  bool tab = false, comma = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == ';') return ';';
    tab = tab || c == '\t';
    comma = comma || c == ',';
  }
  if (tab) return '\t';
  if (comma) return ',';
  return 0;
}

// The fields of a line as CSV reads them: a field in quotes may hold the
// separator, and a doubled quote stands for one.
std::vector<std::string> SplitFields(std::string_view line, char sep) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false, wasQuoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"' && !wasQuoted && field.find_first_not_of(' ') == std::string::npos) {
      field.clear();
      quoted = wasQuoted = true;
    } else if (sep != 0 && c == sep) {
      fields.push_back(std::move(field));
      field.clear();
      wasQuoted = false;
    } else {
      field += c;
    }
  }
  fields.push_back(std::move(field));
  return fields;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // The capital umlaut of "Schüler" in UTF-8.
  for (size_t p; (p = out.find("\xC3\x9C")) != std::string::npos;) out.replace(p, 2, "\xC3\xBC");
  return out;
}

std::string Trim(std::string_view s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string_view::npos) return {};
  const size_t b = s.find_last_not_of(" \t");
  return std::string(s.substr(a, b - a + 1));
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

enum class Title { None, Last, First, Other };

// Column titles that a class list puts on its first line.
Title TitleOf(std::string_view field) {
  static constexpr std::string_view kLast[] = {"nachname", "familienname", "name", "schüler", "schülerin",
                                               "schueler", "schülername", "zuname"};
  static constexpr std::string_view kFirst[] = {"vorname", "vornamen", "rufname"};
  static constexpr std::string_view kOther[] = {"nr", "nr.", "klasse", "geburtsdatum", "geschlecht", "lfd. nr."};
  const std::string f = Lower(Trim(field));
  for (std::string_view w : kLast)
    if (f == w) return Title::Last;
  for (std::string_view w : kFirst)
    if (f == w) return Title::First;
  for (std::string_view w : kOther)
    if (f == w) return Title::Other;
  return Title::None;
}

bool IsTitleLine(const std::vector<std::string>& fields) {
  for (const std::string& f : fields) {
    if (TitleOf(f) == Title::Last || TitleOf(f) == Title::First) return true;
    for (const std::string& w : Words(f))
      if (TitleOf(w) == Title::Last || TitleOf(w) == Title::First) return true;
  }
  return false;
}

bool IsNumber(std::string_view s) {
  const std::string t = Trim(s);
  return !t.empty() && t.find_first_not_of("0123456789.") == std::string::npos;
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

// "Vorname Nachname": the last word is the last name, with the lower-case
// words before it that belong to it ("van Beethoven").
bool SplitWords(std::string_view text, std::string& first, std::string& last) {
  const std::vector<std::string> words = Words(text);
  if (words.size() < 2) return false;
  size_t start = words.size() - 1;
  while (start > 1 && !words[start - 1].empty() && words[start - 1][0] >= 'a' && words[start - 1][0] <= 'z') --start;
  first.clear();
  last.clear();
  for (size_t i = 0; i < words.size(); ++i) {
    std::string& into = i < start ? first : last;
    if (!into.empty()) into += ' ';
    into += words[i];
  }
  return true;
}

// The fields of a line, each without the blanks around it.
std::vector<std::string> LineFields(std::string_view rawLine) {
  const std::string line = Trim(rawLine);
  std::vector<std::string> fields = SplitFields(line, SeparatorOf(line));
  for (std::string& f : fields) f = Trim(f);
  return fields;
}

bool IsBlank(const std::vector<std::string>& fields) {
  return std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return f.empty(); });
}

// A class list: one name a line, perhaps under a line of column titles.
void ReadListLines(const std::vector<std::string>& lines, ClassList& list) {
  int lastCol = 0, firstCol = 1;  // the columns of a list with separators
  bool mapped = false;           // ... as the column titles say
  bool first = true;
  for (const std::string& rawLine : lines) {
    const std::vector<std::string> fields = LineFields(rawLine);
    if (IsBlank(fields)) continue;

    if (first) {
      first = false;
      if (IsTitleLine(fields)) {
        list.header = true;
        int l = -1, f = -1;
        for (size_t i = 0; i < fields.size(); ++i) {
          const Title t = TitleOf(fields[i]);
          if (t == Title::Last && l < 0) l = static_cast<int>(i);
          if (t == Title::First && f < 0) f = static_cast<int>(i);
        }
        if (l >= 0 && f >= 0) {
          lastCol = l;
          firstCol = f;
          mapped = true;
        }
        continue;
      }
    }

    std::string last, given;
    if (fields.size() >= 2) {
      // A running number in front of the names ("1;Meier;Anna") is not a name.
      size_t shift = 0;
      if (!mapped && fields.size() >= 3 && IsNumber(fields[0])) shift = 1;
      const size_t l = static_cast<size_t>(lastCol) + shift, f = static_cast<size_t>(firstCol) + shift;
      if (l < fields.size()) last = fields[l];
      if (f < fields.size()) given = fields[f];
    } else if (!SplitWords(fields[0], given, last)) {
      ++list.skipped;
      continue;
    }
    last = FormName(last);
    given = FormName(given);
    if (last.empty() || given.empty()) {
      ++list.skipped;
      continue;
    }
    list.names.push_back({last, given});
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
// a spreadsheet would read as a formula.
std::string_view Unguarded(std::string_view field) {
  if (field.size() >= 2 && field[0] == '\'' && std::string_view("=+-@\t\r").find(field[1]) != std::string_view::npos)
    field.remove_prefix(1);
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
  if (list.skipped > static_cast<int>(list.names.size()) && !list.names.empty())
    return Refused(list, ClassListRefusal::NotAList);
  return list;
}

}  // namespace zeva::store
