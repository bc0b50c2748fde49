// SPDX-License-Identifier: GPL-3.0-or-later
// Class lists: any bytes give names or a refusal, never both. Every name is
// one the entry form could hold; the encoding found is the one a byte-order
// mark names; the names written back as a list (UTF-8 and UTF-16, quoted)
// read back the same; a test file gives its students, and so does the CSV
// export of that test (without the apostrophes the export put in).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp437.h"
#include "base/error.h"
#include "fuzz_check.h"
#include "store/class_list_format.h"
#include "store/csv_export.h"
#include "store/exam_file_format.h"

using namespace zeva::store;

namespace {

bool SameNames(const ClassList& a, const ClassList& b) {
  if (a.names.size() != b.names.size()) return false;
  for (size_t i = 0; i < a.names.size(); ++i)
    if (a.names[i].last != b.names[i].last || a.names[i].first != b.names[i].first) return false;
  return true;
}

// CP437, no control bytes, no blank at either end, no two blanks in a row,
// at most as long as the entry form's field.
void CheckName(const std::string& name) {
  FUZZ_CHECK(name.size() <= kNameLength);
  if (name.empty()) return;
  FUZZ_CHECK(name.front() != ' ' && name.back() != ' ');
  FUZZ_CHECK(name.find("  ") == std::string::npos);
  for (char c : name) {
    const auto b = static_cast<uint8_t>(c);
    FUZZ_CHECK(b >= 0x20 && b != 0x7F && b != 0xFF);  // 0xFF is the no-break space
  }
}

// A field in quotes, a quotation mark doubled.
std::string Quoted(const std::string& utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string Utf16(std::string_view utf8, bool little) {
  std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
  auto unit = [&](char16_t u) {
    const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    out += little ? lo : hi;
    out += little ? hi : lo;
  };
  while (!utf8.empty()) {
    const Utf8Step step = DecodeUtf8(utf8);
    FUZZ_CHECK(step.length > 0);
    utf8.remove_prefix(step.length);
    if (step.cp >= 0x10000) {
      unit(static_cast<char16_t>(0xD800 + ((step.cp - 0x10000) >> 10)));
      unit(static_cast<char16_t>(0xDC00 + ((step.cp - 0x10000) & 0x3FF)));
    } else {
      unit(static_cast<char16_t>(step.cp));
    }
  }
  return out;
}

// The names of a list written back as a class list with column titles.
void CheckRoundTrip(const ClassList& list) {
  std::string text = "Nachname;Vorname\r\n";
  for (const ClassListName& n : list.names) text += Quoted(Cp437ToUtf8(n.last)) + ";" + Quoted(Cp437ToUtf8(n.first)) + "\r\n";
  const std::string forms[] = {"\xEF\xBB\xBF" + text, text, Utf16(text, true), Utf16(text, false)};
  for (const std::string& bytes : forms) {
    if (bytes.size() > kMaxClassListBytes) continue;
    const ClassList again = ParseClassList(bytes);
    FUZZ_CHECK(again.refusal == ClassListRefusal::None);
    FUZZ_CHECK(again.kind == ClassListKind::List);
    FUZZ_CHECK(again.header);
    FUZZ_CHECK(again.skipped == 0);
    FUZZ_CHECK(SameNames(again, list));
  }
}

// A name that starts with an apostrophe before a character the export
// guards reads back as guarded: the export cannot tell the two apart.
bool Ambiguous(const std::string& name) {
  return name.size() >= 2 && name[0] == '\'' && std::string_view("=+-@").find(name[1]) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const ClassList list = ParseClassList(input);

  FUZZ_CHECK((list.refusal == ClassListRefusal::TooLarge) == (size > kMaxClassListBytes));
  if (list.refusal != ClassListRefusal::None) {
    FUZZ_CHECK(list.names.empty());
    return 0;
  }
  for (const ClassListName& n : list.names) {
    CheckName(n.last);
    CheckName(n.first);
    if (list.kind == ClassListKind::List)
      FUZZ_CHECK(!n.last.empty() && !n.first.empty());
    else
      FUZZ_CHECK(!n.last.empty() || !n.first.empty());
  }
  FUZZ_CHECK(list.skipped >= 0);
  if (list.kind != ClassListKind::ExamFile) {
    if (input.starts_with("\xEF\xBB\xBF")) FUZZ_CHECK(list.encoding == TextEncoding::Utf8);
    if (input.starts_with("\xFF\xFE") || input.starts_with("\xFE\xFF")) FUZZ_CHECK(list.encoding == TextEncoding::Utf16);
  }
  if (list.kind == ClassListKind::List && !list.names.empty()) CheckRoundTrip(list);

  // A test file that loads gives its students; its export gives the same.
  Exam test;
  try {
    test = ParseExamFile(input);
  } catch (const RuntimeError&) {
    return 0;
  }
  FUZZ_CHECK(list.kind == ClassListKind::ExamFile);
  FUZZ_CHECK(static_cast<int>(list.names.size()) + list.skipped == test.StudentCount);
  std::string exported;
  try {
    exported = CsvExportBytes(test);
  } catch (const RuntimeError&) {
    return 0;
  }
  if (exported.size() > kMaxClassListBytes) return 0;
  const ClassList fromExport = ParseClassList(exported);
  FUZZ_CHECK(fromExport.refusal == ClassListRefusal::None);
  FUZZ_CHECK(fromExport.kind == ClassListKind::ResultsExport);
  FUZZ_CHECK(fromExport.names.size() == list.names.size());
  for (size_t i = 0; i < list.names.size(); ++i) {
    const ClassListName &a = list.names[i], &b = fromExport.names[i];
    if (!Ambiguous(a.last)) FUZZ_CHECK(a.last == b.last);
    if (!Ambiguous(a.first)) FUZZ_CHECK(a.first == b.first);
  }
  return 0;
}
